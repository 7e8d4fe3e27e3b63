// Windows code pages, converted through the host: to UTF-16 with
// MultiByteToWideChar and back with WideCharToMultiByte, never with a
// best-fit or default character standing in for one the code page lacks.
#include <windows.h>

#include <climits>
#include <memory>
#include <string>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

namespace quill::platform {

namespace {

bool all_ascii(std::string_view bytes) {
  for (char b : bytes)
    if (static_cast<unsigned char>(b) >= 0x80) return false;
  return true;
}

// Bytes of code page to UTF-16; false where they hold a sequence the page
// does not define (then units hold the host's stand-ins).
bool to_units(UINT page, std::string_view bytes, std::wstring& units) {
  units.clear();
  if (bytes.empty()) return true;
  if (bytes.size() > INT_MAX) return false;
  const int size = static_cast<int>(bytes.size());
  bool exact = true;
  int count = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  DWORD flags = MB_ERR_INVALID_CHARS;
  if (count <= 0) {
    exact = false;
    flags = 0;
    count = MultiByteToWideChar(page, 0, bytes.data(), size, nullptr, 0);
    if (count <= 0) return false;
  }
  units.resize(static_cast<std::size_t>(count));
  MultiByteToWideChar(page, flags, bytes.data(), size, units.data(), count);
  return exact;
}

// UTF-16 to bytes of code page; false when a unit has no byte form there.
bool from_units(UINT page, std::wstring_view units, std::string& bytes) {
  if (units.empty()) return true;
  if (units.size() > INT_MAX) return false;
  const int size = static_cast<int>(units.size());
  BOOL used_default = FALSE;
  int count = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, units.data(), size, nullptr, 0,
                                  nullptr, &used_default);
  if (count <= 0 || used_default) return false;
  std::size_t at = bytes.size();
  bytes.resize(at + static_cast<std::size_t>(count));
  count = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, units.data(), size, bytes.data() + at,
                              count, nullptr, &used_default);
  if (count <= 0 || used_default) {
    bytes.resize(at);
    return false;
  }
  bytes.resize(at + static_cast<std::size_t>(count));
  return true;
}

std::u16string_view as_u16(const std::wstring& units) {
  return {reinterpret_cast<const char16_t*>(units.data()), units.size()};
}
std::wstring_view as_wide(const std::u16string& units) {
  return {reinterpret_cast<const wchar_t*>(units.data()), units.size()};
}

class CodePageDecoder final : public TextDecoder {
 public:
  CodePageDecoder(UINT page, bool double_byte, bool keeps_ascii)
      : page_(page), double_byte_(double_byte), keeps_ascii_(keeps_ascii) {}

  void decode(std::string_view bytes, std::string& text) override {
    if (pending_.empty() && keeps_ascii_ && all_ascii(bytes)) {
      text.append(bytes);
      return;
    }
    pending_.append(bytes);
    std::size_t whole = whole_characters(pending_);
    convert(std::string_view(pending_).substr(0, whole), text);
    pending_.erase(0, whole);
  }

  void finish(std::string& text) override {
    if (pending_.empty()) return;
    note_broken();  // a lead byte without its trail byte
    convert(pending_, text);
    pending_.clear();
  }

 private:
  // How many of the first bytes form whole characters: all but a lead byte
  // of a double-byte page that ends them.
  std::size_t whole_characters(std::string_view bytes) const {
    if (!double_byte_) return bytes.size();
    std::size_t at = 0;
    while (at < bytes.size()) {
      if (IsDBCSLeadByteEx(page_, static_cast<BYTE>(bytes[at]))) {
        if (at + 1 == bytes.size()) return at;
        at += 2;
      } else {
        ++at;
      }
    }
    return bytes.size();
  }

  void convert(std::string_view bytes, std::string& text) {
    if (!to_units(page_, bytes, units_)) note_broken();
    // Bytes that do not come back from their characters are no text the
    // page holds either.
    back_.clear();
    if (!from_units(page_, units_, back_) || back_ != bytes) note_broken();
    append_utf8(as_u16(units_), text);
  }

  UINT page_;
  bool double_byte_;
  bool keeps_ascii_;
  std::string pending_;
  std::wstring units_;
  std::string back_;
};

class CodePageEncoder final : public TextEncoder {
 public:
  CodePageEncoder(UINT page, bool keeps_ascii) : page_(page), keeps_ascii_(keeps_ascii) {}

  bool encode(std::string_view text, std::string& bytes) override {
    if (converter_.finish() && keeps_ascii_ && all_ascii(text)) {
      bytes.append(text);
      return true;
    }
    units_.clear();
    bool whole = converter_.add(text, units_);
    return from_units(page_, as_wide(units_), bytes) && whole;
  }

  bool finish() override { return converter_.finish(); }

 private:
  UINT page_;
  bool keeps_ascii_;
  Utf8ToUtf16 converter_;
  std::u16string units_;
};

class CodePage final : public TextCodec {
 public:
  explicit CodePage(UINT page) : page_(page) {
    CPINFO info{};
    double_byte_ = GetCPInfo(page, &info) && info.MaxCharSize == 2;
    // ASCII is its own encoding where every byte below 0x80 is its character.
    std::string ascii;
    for (int b = 1; b < 0x80; ++b) ascii += static_cast<char>(b);
    std::wstring units;
    keeps_ascii_ = to_units(page, ascii, units) && units.size() == ascii.size();
    for (std::size_t i = 0; keeps_ascii_ && i < units.size(); ++i)
      keeps_ascii_ = units[i] == static_cast<wchar_t>(ascii[i]);
  }
  std::string name() const override { return "code page " + std::to_string(page_); }
  bool keeps_ascii() const override { return keeps_ascii_; }
  std::unique_ptr<TextDecoder> decoder() const override {
    return std::make_unique<CodePageDecoder>(page_, double_byte_, keeps_ascii_);
  }
  std::unique_ptr<TextEncoder> encoder() const override {
    return std::make_unique<CodePageEncoder>(page_, keeps_ascii_);
  }

 private:
  UINT page_;
  bool double_byte_ = false;
  bool keeps_ascii_ = false;
};

// UTF-8 is taken as it lies: no code page stands between.
const TextCodec* unless_utf8(const CodePage& page, UINT number) {
  return number == CP_UTF8 ? nullptr : &page;
}

UINT console_page_number() {
  UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetOEMCP();
}

}  // namespace

const TextCodec* file_code_page() {
  static const UINT number = GetACP();
  static const CodePage page(number);
  return unless_utf8(page, number);
}

const TextCodec* console_code_page() {
  static const UINT number = console_page_number();
  static const CodePage page(number);
  return unless_utf8(page, number);
}

}  // namespace quill::platform
