// Standard output and error on Windows. The program's UTF-8 text reaches a
// console as UTF-16 (WriteConsoleW), so every character shows whatever the
// console's code page; a pipe, a file or a redirection gets it in the
// console's output code page (the OEM code page without a console), the
// bytes that `for /f` and `set /p` decode, with a '?' for a character that
// page lacks. Every LF goes out as CR LF, the line end of every other
// console program.
#include <windows.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/console.h"

namespace quill::platform {

namespace {

int output_error = 0;  // the first failure of standard output, as an errno value

int errno_of(DWORD code) {
  switch (code) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    default:
      return EIO;
  }
}

// How many of the first bytes of text form whole UTF-8 sequences: all but
// a sequence cut at its end, which waits for the rest.
std::size_t whole_sequences(std::string_view text) {
  std::size_t back = 0;
  while (back < 3 && back < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[text.size() - 1 - back]);
    if ((b & 0xC0) != 0x80) {
      std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      return length > back + 1 ? text.size() - 1 - back : text.size();
    }
    ++back;
  }
  return text.size();
}

// Bytes that are no UTF-8 become U+FFFD.
std::wstring wide_text(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (count <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), count);
  return wide;
}

// The bytes of wide in code page page, '?' for a character it lacks.
std::string page_bytes(UINT page, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  const char* stand_in = "?";
  int count = WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, stand_in, nullptr);
  if (count <= 0 && GetLastError() == ERROR_INVALID_PARAMETER) {
    // Pages such as UTF-7 take neither the flag nor a stand-in.
    flags = 0;
    stand_in = nullptr;
    count = WideCharToMultiByte(page, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  }
  if (count <= 0) return {};
  std::string bytes(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(page, flags, wide.data(), size, bytes.data(), count, stand_in, nullptr);
  return bytes;
}

template <typename Text>
Text with_crlf(const Text& text) {
  Text out;
  out.reserve(text.size() + text.size() / 16);
  for (auto c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class Stream {
 public:
  explicit Stream(DWORD which) : which_(which) {}

  // Text waits here until it is flushed or there is much of it; false
  // when that made a write, which failed.
  bool add(std::string_view text) {
    pending_.append(text);
    return pending_.size() < 64 * 1024 || flush(false);
  }

  // Writes out what is pending; a sequence cut at its end waits unless the
  // text is complete. False when a write failed.
  bool flush(bool complete) {
    std::size_t whole = complete ? pending_.size() : whole_sequences(pending_);
    std::string_view text(pending_.data(), whole);
    bool ok = text.empty() || put(text);
    pending_.erase(0, whole);
    return ok;
  }

 private:
  bool put(std::string_view text) {
    HANDLE handle = GetStdHandle(which_);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) return put_on_console(handle, with_crlf(wide_text(text)));
    UINT page = GetConsoleOutputCP();
    if (page == 0) page = GetOEMCP();
    std::string bytes =
        page == CP_UTF8 ? with_crlf(std::string(text)) : with_crlf(page_bytes(page, wide_text(text)));
    return put_bytes(handle, bytes);
  }

  static bool put_on_console(HANDLE console, const std::wstring& wide) {
    for (std::size_t at = 0; at < wide.size();) {
      DWORD want = static_cast<DWORD>(wide.size() - at < 8192 ? wide.size() - at : 8192);
      DWORD put = 0;
      if (!WriteConsoleW(console, wide.data() + at, want, &put, nullptr) || put == 0)
        return false;
      at += put;
    }
    return true;
  }

  static bool put_bytes(HANDLE file, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      DWORD want = static_cast<DWORD>(bytes.size() - at < (1u << 20) ? bytes.size() - at : (1u << 20));
      DWORD put = 0;
      if (!WriteFile(file, bytes.data() + at, want, &put, nullptr) || put == 0) return false;
      at += put;
    }
    return true;
  }

  DWORD which_;
  std::string pending_;
};

Stream& output() {
  static Stream stream(STD_OUTPUT_HANDLE);
  return stream;
}

void note_output(bool ok) {
  if (!ok && output_error == 0) output_error = errno_of(GetLastError());
}

}  // namespace

void write_output(std::string_view text) {
  if (text.empty() || output_error != 0) return;
  note_output(output().add(text));
}

void write_error(std::string_view text) {
  if (output_error == 0) note_output(output().flush(false));
  static Stream error(STD_ERROR_HANDLE);
  error.add(text);
  error.flush(true);
}

bool flush_output() {
  if (output_error == 0) note_output(output().flush(true));
  return output_error == 0;
}

std::string output_failure() { return output_error != 0 ? std::strerror(output_error) : ""; }

}  // namespace quill::platform
