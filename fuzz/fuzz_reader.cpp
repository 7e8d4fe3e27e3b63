// The reader over arbitrary file bytes, lines of a megabyte included: a value
// read at a fuzzed buffer size, a key list, a section list and a number read,
// under a rule set the input chooses. Besides memory safety it checks what
// each result promises about the buffer, that text in UTF-32 gives no value,
// key or section, and that text in UTF-16 reads as the same text in UTF-8
// does; under the config rules a value is the one an independent model of
// the Python configuration parser's reading gives (config_model.h).
//
// Input: buffer size (2 bytes; bit 15 set: a rules byte follows, its value
// modulo 4 choosing the exact, trim, config or php rules; bit 15 clear: the exact
// rules through the 16-bit interface), choice (1 byte: bit 0 takes the
// section from the body, bit 1 the key, bits 2 to 7 which one and, for a
// body over 64 KiB, which check runs), section, key and default (each a
// length byte and bytes), then the body with runs (see fuzz_input.h).
// The number read is the 16-bit interface's, so it runs under the exact
// rules alone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/body_names.h"
#include "fuzz/config_model.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/profile_text.h"
#include "fuzz/scratch_file.h"
#include "platform/file_system.h"
#include "profile/text/line_reader.h"
#include "profile/rules/name_rules.h"
#include "profile/profile.h"
#include "profile/read/reader.h"
#include "profile/text/text_conventions.h"

namespace {

using namespace quill::fuzz;
using quill::profile::NameRules;

constexpr std::size_t body_limit = 2u << 20;
constexpr std::size_t large_body = 64u << 10;
constexpr std::int16_t largest_size = 32767;
constexpr char untouched = static_cast<char>(0xA5);
// A default no value can equal: values never hold a line end, and one that
// spans lines never ends in one.
constexpr const char* absent_marker = "\n";

enum class RuleSet { exact, trim, config, php };

// The three reads under the chosen rules, with the 16-bit interface's
// results: the exact rules through that interface itself, the others
// through the reader under them.
class Reads {
 public:
  explicit Reads(RuleSet set) : set_(set) {}

  RuleSet set() const { return set_; }
  NameRules rules() const {
    switch (set_) {
      case RuleSet::trim: return NameRules::trim();
      case RuleSet::config: return NameRules::config();
      case RuleSet::php: return NameRules::php();
      default: return NameRules::exact();
    }
  }

  std::int16_t value(const char* section, const char* key, const char* default_value,
                     char* buffer, std::int16_t size, const char* file) const {
    if (set_ == RuleSet::exact)
      return profile_get_string(section, key, default_value, buffer, size, file);
    return quill::profile::saturated_count(quill::profile::get_string(
        fs(), section, key, default_value, buffer, widen(size), file, rules()));
  }
  std::int16_t keys(const char* section, char* buffer, std::int16_t size, const char* file) const {
    if (set_ == RuleSet::exact) return profile_list_keys(section, buffer, size, file);
    return quill::profile::saturated_count(
        quill::profile::list_keys(fs(), section, buffer, widen(size), file, rules()));
  }
  std::int16_t sections(char* buffer, std::int16_t size, const char* file) const {
    if (set_ == RuleSet::exact) return profile_list_sections(buffer, size, file);
    return quill::profile::saturated_count(
        quill::profile::list_sections(fs(), buffer, widen(size), file, rules()));
  }

 private:
  static quill::platform::FileSystem& fs() { return quill::platform::host_file_system(); }
  static std::size_t widen(std::int16_t size) {
    return size > 0 ? static_cast<std::size_t>(size) : 0;
  }
  RuleSet set_;
};

bool is_trim_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a line of a plain text is a header under the rules: begun by "[",
// under the trim rules behind white space, under the php rules behind
// blanks and tabs (as PHP's scanner passes them over).
bool is_header(std::string_view line, RuleSet set) {
  line = line_text(line);
  if (set == RuleSet::trim)
    while (!line.empty() && is_trim_white(line.front())) line.remove_prefix(1);
  if (set == RuleSet::php)
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return !line.empty() && line[0] == '[';
}


// Whether the body holds a header line that a read names otherwise than the
// model, as the config rules' reads are known to: one longer than a read's
// first look whose name holds "]" (the read cuts it at its first "]").
bool has_long_bracketed_header(std::string_view body) {
  // The byte that ends lines, and the one that is no text inside them.
  const bool cr = cr_line_ends(body);
  const char end = cr ? '\r' : '\n', dropped = cr ? '\n' : '\r';
  for (std::string_view rest = body; !rest.empty();) {
    const std::size_t at = rest.find(end);
    const std::string_view raw = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    if (raw.size() + 1 < quill::profile::LineReader::read_look) continue;
    std::string text(raw);
    std::erase(text, dropped);
    const std::string_view line = line_text(text);
    if (!line.empty() && line[0] == '[' && line.find(']') != line.rfind(']')) return true;
  }
  return false;
}

// The config rules' value as the model reads it; with a byte-order mark
// in front, either as hiding the first line's first byte or not.
bool model_agrees(std::string_view body, const char* section, const char* key, bool found,
                  std::string_view got, std::size_t room) {
  std::string text = plain_text(body);
  auto agrees = [&](std::string_view readable) {
    const std::optional<std::string> wanted = config_value(readable, section, key);
    // An empty value reads as none.
    if (!wanted || wanted->empty()) return !found;
    return found && got == std::string_view(*wanted).substr(0, room);
  };
  if (agrees(text)) return true;
  if (text.substr(0, 3) == byte_order_mark && agrees(std::string_view(text).substr(3)))
    return true;
  // Both answers, for the report of the finding.
  const std::optional<std::string> wanted = config_value(text, section, key);
  std::fprintf(stderr, "section %s, key %s: read %s, model %s\n",
               escaped(section).c_str(), escaped(key).c_str(),
               found ? escaped(got).c_str() : "nothing",
               wanted && !wanted->empty() ? escaped(*wanted).c_str() : "nothing");
  return false;
}

// A buffer of exactly size bytes, so that any write past it is caught.
struct Buffer {
  explicit Buffer(std::int16_t n) : size(n), bytes(new char[static_cast<std::size_t>(n)]) {
    std::memset(bytes.get(), untouched, static_cast<std::size_t>(n));
  }
  std::string_view view() const { return {bytes.get(), static_cast<std::size_t>(size)}; }
  std::int16_t size;
  std::unique_ptr<char[]> bytes;
};

std::string cut(std::string_view text, std::size_t n) { return std::string(text.substr(0, n)); }

void check_value(const Reads& reads, const char* section, const char* key,
                 const std::string& default_value, std::int16_t size, const char* file,
                 std::string_view body) {
  const WideText encoding = wide_text_of(body);
  const bool wide = encoding == WideText::utf32;
  Buffer whole(largest_size);
  std::int16_t whole_result =
      reads.value(section, key, absent_marker, whole.bytes.get(), whole.size, file);
  std::string_view whole_text(whole.bytes.get());
  const bool found = whole_text != absent_marker;
  // (A read that fails for its arguments gives an empty buffer instead.)
  if (wide)
    check(!found || (whole_result == 0 && whole_text.empty()), "text in UTF-32 holds no value");
  if (found) {
    check(whole_result == static_cast<std::int16_t>(whole_text.size()),
          "a value's result is its length");
    // Under the config rules a value joins its lines with LF, and begins
    // with one where its key line holds none of it.
    const bool spans = reads.set() == RuleSet::config;
    check(whole_text.find_first_of(spans ? "\r" : "\r\n") == std::string_view::npos,
          "a value holds no line end but the LFs that join its lines");
    // (Inside a pair of quotes the rules drop, white space is the value's.)
    const bool unquoted = !reads.rules().rules().runs().quotes.empty();
    check(whole_text.empty() || !is_white(whole_text[0]) || (spans && whole_text[0] == '\n') ||
              unquoted,
          "a value has no leading white space");
  }
  if (reads.set() == RuleSet::config && encoding == WideText::none && section[0] != '\0' &&
      host_reads_as_model({body}) && !has_long_bracketed_header(body))
    check(model_agrees(body, section, key, found, whole_text,
                       static_cast<std::size_t>(largest_size - 1)),
          "a config value is the one the parser's model reads");

  Buffer small(size);
  std::int16_t result =
      reads.value(section, key, default_value.c_str(), small.bytes.get(), size, file);
  std::string_view text(small.bytes.get(), strnlen(small.bytes.get(), small.view().size()));
  check(text.size() < small.view().size(), "the value is terminated inside the buffer");
  const auto room = static_cast<std::size_t>(size - 1);
  if (found && size > 1) {
    check(text == cut(whole_text, room), "a value cut to the buffer is the value's start");
    check(result == static_cast<std::int16_t>(text.size()), "a cut value's result is its length");
  } else if (whole_result == 0 && whole_text.empty()) {
    // The file, section or default made the read fail: an empty buffer.
    check(result == 0 && text.empty(), "a failed read gives an empty buffer and 0");
  } else {
    check(text == cut(default_value, room), "a missing value gives the default, cut");
    check(result == static_cast<std::int16_t>(default_value.size()),
          "a missing value's result is the default's length");
  }
}

void check_key_list(const Reads& reads, const char* section, std::int16_t size, const char* file,
                    bool wide) {
  Buffer whole(largest_size);
  std::int16_t whole_result = reads.keys(section, whole.bytes.get(), whole.size, file);
  if (wide) check(whole_result == 0, "text in UTF-32 holds no key");
  Buffer small(size);
  std::int16_t result = reads.keys(section, small.bytes.get(), size, file);
  check(result >= 0 && result <= size, "a key list's count fits its buffer");
  std::string_view bytes = small.view();
  if (result == 0) return;  // nothing stored, or a single NUL on failure
  check(result <= whole_result, "a smaller buffer lists no more");
  if (result < size) {
    check(bytes.substr(0, static_cast<std::size_t>(result)) ==
              whole.view().substr(0, static_cast<std::size_t>(result)),
          "a key list in a smaller buffer is the start of the whole list");
    check(bytes[static_cast<std::size_t>(result)] == '\0' &&
              bytes[static_cast<std::size_t>(result) - 1] == '\0',
          "a key list ends in a name's NUL and the closing NUL");
    check(bytes.substr(static_cast<std::size_t>(result) + 1).find_first_not_of(untouched) ==
              std::string_view::npos,
          "nothing is written behind the closing NUL");
  } else {
    const auto last = static_cast<std::size_t>(size) - 1;
    check(bytes.substr(0, last) == whole.view().substr(0, last),
          "a filled key list is the start of the whole list");
    check(bytes[last] == '\0', "a filled key list ends in a NUL on its last byte");
  }
  check(bytes.substr(0, static_cast<std::size_t>(result)).find_first_of("\r\n") ==
            std::string_view::npos,
        "key names hold no line end");
}

void check_section_list(const Reads& reads, std::int16_t size, const char* file,
                        std::string_view body) {
  std::unique_ptr<Buffer> small = size > 0 ? std::make_unique<Buffer>(size) : nullptr;
  char none = 0;
  std::int16_t count = reads.sections(small ? small->bytes.get() : &none, size, file);
  if (size == 0) {
    check(count == 0, "a section list into no room gives 0");
    return;
  }
  std::string_view bytes = small->view();
  check(bytes.find('\0') != std::string_view::npos, "a section list is terminated");
  // Lines that hold a second piece are counted as the reader counts them
  // today; the count is exact for lines of one piece.
  if (wide_text_of(body) == WideText::utf32) {
    check(count == 0, "text in UTF-32 holds no section");
    return;
  }
  if (wide_text_of(body) != WideText::none) return;  // compared with its UTF-8 below
  std::string text = plain_text(body);
  if (longest_line(text) < 8191 && text.substr(0, 3) != byte_order_mark) {
    std::size_t headers = 0;
    for (const std::string& line : lines_of(text))
      if (is_header(line, reads.set())) ++headers;
    check(count == static_cast<std::int16_t>(headers), "every header line is counted");
  }
}

void check_number(const char* section, const char* key, std::int16_t fallback, const char* file) {
  Buffer text(8192);
  std::int16_t length = profile_get_string(section, key, "", text.bytes.get(), text.size, file);
  std::int16_t number = profile_get_int(section, key, fallback, file);
  if (length == 0) {
    check(number == fallback, "no text gives the number's default");
    return;
  }
  const char* p = text.bytes.get();
  while (is_white(*p)) ++p;
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::uint16_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<std::uint16_t>(value * 10 + (*p - '0'));
  if (negative) value = static_cast<std::uint16_t>(-value);
  check(number == static_cast<std::int16_t>(value), "the number is the text's decimal digits");
}

// Text in UTF-16 reads as the same text in UTF-8 (an odd last byte as
// U+FFFD): the same value, key list and section list.
void check_as_utf8(const Reads& reads, const char* section, const char* key, std::int16_t size,
                   const char* file, std::string_view body) {
  static ScratchFile twin("reader-utf8");
  std::string text = utf8_of_utf16(body, wide_text_of(body) == WideText::utf16_be);
  if (body.size() % 2 != 0) text += "\xEF\xBF\xBD";
  twin.write(text);
  Buffer got(size), wanted(size);
  check(reads.value(section, key, absent_marker, got.bytes.get(), size, file) ==
                reads.value(section, key, absent_marker, wanted.bytes.get(), size, twin.path()) &&
            got.view() == wanted.view(),
        "a value of UTF-16 text is that of the same text in UTF-8");
  Buffer got_keys(size), wanted_keys(size);
  check(reads.keys(section, got_keys.bytes.get(), size, file) ==
                reads.keys(section, wanted_keys.bytes.get(), size, twin.path()) &&
            got_keys.view() == wanted_keys.view(),
        "a key list of UTF-16 text is that of the same text in UTF-8");
  Buffer got_sections(size), wanted_sections(size);
  check(reads.sections(got_sections.bytes.get(), size, file) ==
                reads.sections(wanted_sections.bytes.get(), size, twin.path()) &&
            got_sections.view() == wanted_sections.view(),
        "a section list of UTF-16 text is that of the same text in UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile file("reader");
  FuzzInput input(data, size);
  const std::uint16_t size_word = input.take_word();
  const auto buffer_size = static_cast<std::int16_t>(size_word & 0x7FFF);
  const Reads reads(size_word & 0x8000 ? static_cast<RuleSet>(input.take_byte() % 4)
                                       : RuleSet::exact);
  const std::uint8_t choice = input.take_byte();
  std::string section = input.take_text();
  std::string key = input.take_text();
  std::string default_value = input.take_text();
  const std::string body = expand_runs(input.take_rest(), body_limit);
  const bool config = reads.set() == RuleSet::config;
  if (choice & 1) section = (config ? nth_config_section : nth_section)(body, choice >> 2);
  if (choice & 2) key = (config ? nth_config_key : nth_key)(body, choice >> 2);
  file.write(body);

  const std::int16_t value_size = buffer_size == 0 ? 1 : buffer_size;
  // Every read of a large body costs a pass over it, so such a body gets one
  // of the checks, chosen by the input; a small one gets them all.
  const bool large = body.size() > large_body;
  const bool wide = wide_text_of(body) == WideText::utf32;
  const unsigned pick = (choice >> 2) % 4;
  // An empty key (as the rules read names) asks for the key list, which has
  // checks of its own.
  if ((!large || pick == 0) && !reads.rules().given_name(key).empty())
    check_value(reads, section.c_str(), key.c_str(), default_value, value_size, file.path(), body);
  if (!large || pick == 1) check_key_list(reads, section.c_str(), value_size, file.path(), wide);
  if (!large || pick == 2) check_section_list(reads, buffer_size, file.path(), body);
  if ((!large || pick == 3) && reads.set() == RuleSet::exact)
    check_number(section.c_str(), key.c_str(), static_cast<std::int16_t>(buffer_size - 16384),
                 file.path());
  if (!wide && wide_text_of(body) != WideText::none)
    check_as_utf8(reads, section.c_str(), key.c_str(), value_size, file.path(), body);
  return 0;
}
