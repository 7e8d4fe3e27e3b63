// Every write mode over arbitrary profile bytes with fuzzed section, key and
// value, through the entry points that the commands call, under the exact
// rules or, as the input chooses, the trim or the config rules. Checked:
//  - a write that reports failure leaves the file byte for byte as it was,
//    and no write leaves anything beside the file;
//  - lines outside the target section come out unchanged;
//  - after a write of a valid non-empty value the key reads back as the mode
//    says; after a delete the key reads as its next line, or not at all;
//    after a comment it does not read; a deleted section is one header less;
//  - text in UTF-16 is changed as the same text in UTF-8 is, in UTF-16
//    (broken UTF-16, and a text UTF-16 cannot hold, refused); text in
//    UTF-32 is refused and left byte for byte;
//  - with the host's copies of unchanged text made to copy nothing or fewer
//    bytes than asked for, the write gives what it gives without the fault;
//    made to fail, it gives that or is refused with the file as it was.
// The checks of lines outside the section and of what reads back after a
// write are the exact rules'; under the config rules, a written key reads
// back (as an independent model of the Python parser's reading gives it,
// see config_model.h) with the value written, and a commented one reads as
// the DEFAULT section's or not at all. The rest holds under every rule set.
// Line ends are compared with CRs taken off (see plain_text).
//
// Input: optionally the byte 0xFF and a rules byte (its value modulo 4
// chooses the exact, trim, config or php rules; without them the exact rules
// through the 16-bit interface), then mode and fault (1 byte: the mode is
// its value modulo 11; the rest of the division chooses the fault, 0 for
// none), choice (1 byte: bit 0
// takes the section from the body, bit 1 the key, bit 2 leaves the section
// absent, bit 3 the key, bit 4 the value, bits 5 to 7 which name of the
// body), section, key and value (each a length byte and bytes), then the
// body with runs (see fuzz_input.h).
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/body_names.h"
#include "fuzz/config_model.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/profile_text.h"
#include "fuzz/scratch_file.h"
#include "platform/file_system.h"
#include "profile/rules/name_rules.h"
#include "profile/profile.h"
#include "profile/edits/writer.h"
#include "tests/support/forwarding_file_system.h"

namespace {

using namespace quill::fuzz;
using quill::profile::NameRules;

constexpr std::size_t body_limit = 1u << 20;
constexpr std::size_t read_size = 8192;
// Lines from this length on reach the reader in several pieces today, so the
// read-back checks keep to files without them.
constexpr std::size_t piece_length = 8191;
constexpr const char* absent_marker = "\n";

enum Mode : std::uint8_t {
  plain, insert, append, quoted, blind, pair, comment_key, delete_key, delete_pair,
  comment_pair, delete_section, mode_count
};

bool is_adding(Mode mode) { return mode < comment_key; }

const char* text_or_null(const std::string& text, bool absent) {
  return absent ? nullptr : text.c_str();
}

std::int16_t run_write_through(quill::platform::FileSystem& fs, Mode mode, const char* section,
                               const char* key, const char* value, const char* file,
                               NameRules rules);

// The write of mode: under the exact rules through the 16-bit entry point,
// under the others through the engine as the commands call it.
std::int16_t run_write(Mode mode, const char* section, const char* key, const char* value,
                       const char* file, NameRules rules) {
  if (!(rules == NameRules::exact()))
    return run_write_through(quill::platform::host_file_system(), mode, section, key, value, file,
                             rules);
  switch (mode) {
    case plain: return profile_write(section, key, value, file);
    case insert: return profile_insert(section, key, value, file);
    case append: return profile_append(section, key, value, file);
    case quoted: return profile_write_quoted(section, key, value, file);
    case blind: return profile_write_blind(section, key, value, file);
    case pair: return profile_write_pair(section, key, value, file);
    case comment_key: return profile_comment_key(section, key, file);
    case delete_key: return profile_delete_key(section, key, file);
    case delete_pair: return profile_delete_pair(section, key, value, file);
    case comment_pair: return profile_comment_pair(section, key, value, file);
    default: return profile_delete_section(section, file);
  }
}

// The host's copies inside itself, made to stop early or fail: from the
// fault byte, what a struck copy does and whether the copies after it are
// struck too (six kinds), and the number of the first copy struck.
class CopyFaults final : public quill::test::ForwardingFileSystem {
 public:
  enum class Kind { nothing, fewer, failure };

  explicit CopyFaults(unsigned fault)
      : kind_(static_cast<Kind>(fault % 3)), from_then_on_(fault / 3 % 2 == 1),
        first_(static_cast<int>(fault / 6) + 1) {}

  Kind kind() const { return kind_; }

  quill::platform::CopyResult copy_range(const quill::platform::FileHandle& from, long long offset,
                                         const quill::platform::FileHandle& to,
                                         std::size_t size) override {
    ++calls_;
    if (calls_ != first_ && !(from_then_on_ && calls_ > first_))
      return ForwardingFileSystem::copy_range(from, offset, to, size);
    quill::platform::CopyResult struck;
    switch (kind_) {
      case Kind::nothing:
        return struck;
      case Kind::fewer:
        return ForwardingFileSystem::copy_range(from, offset, to, size / 3);
      case Kind::failure:
        struck.error = quill::platform::HostError::other;
        return struck;
    }
    return struck;
  }

 private:
  Kind kind_;
  bool from_then_on_;
  int first_;
  int calls_ = 0;
};

// The write the entry point of mode makes, through fs.
std::int16_t run_write_through(quill::platform::FileSystem& fs, Mode mode, const char* section,
                               const char* key, const char* value, const char* file,
                               NameRules rules) {
  namespace profile = quill::profile;
  // The modes here are the engine's, in its order.
  const profile::Mode engine_mode = static_cast<profile::Mode>(mode);
  switch (mode) {
    case comment_key:
      return profile::write_profile(fs, engine_mode, section, key, nullptr, file, rules,
                                    quill::profile::file_replacer())
                     .count != 0
                 ? 1
                 : 0;
    case delete_key:
      return profile::write_profile(fs, profile::mode_plain, section, key, nullptr, file, rules,
                                    quill::profile::file_replacer())
          .count;
    case delete_section:
      return profile::write_profile(fs, profile::mode_plain, section, nullptr, nullptr, file, rules,
                                    quill::profile::file_replacer())
          .count;
    default:
      return profile::write_profile(fs, engine_mode, section, key, value, file, rules,
                                    quill::profile::file_replacer())
          .count;
  }
}

bool uses_value(Mode mode) {
  return mode != comment_key && mode != delete_key && mode != delete_section;
}

// What the reader gives for key: the value, or nothing.
struct Reading {
  bool found = false;
  std::string value;
};

Reading read_key(const std::string& section, const std::string& key, const char* file) {
  std::string buffer(read_size, '\0');
  profile_get_string(section.c_str(), key.c_str(), absent_marker, buffer.data(),
                     static_cast<std::int16_t>(read_size), file);
  std::string text(buffer.c_str());
  if (text == absent_marker) return {};
  return {true, text};
}

std::int16_t count_sections(const char* file) {
  char buffer[2];
  return profile_list_sections(buffer, sizeof buffer, file);
}

// Names that read back: one line each, matched by the reader as written.
bool valid_section(std::string_view s) {
  return !s.empty() && s.find_first_of("]\r\n") == std::string_view::npos;
}
bool valid_key(std::string_view k) {
  return !k.empty() && k.find_first_of("=\r\n") == std::string_view::npos && k[0] != ';' &&
         k[0] != '[' && !is_white(k[0]);
}
bool valid_value(std::string_view v) {
  return !v.empty() && v.find_first_of("\r\n") == std::string_view::npos && !is_white(v[0]);
}

bool same_lines(const std::vector<std::string>& a, std::size_t a_from,
                const std::vector<std::string>& b, std::size_t b_from, std::size_t n) {
  if (a.size() < a_from + n || b.size() < b_from + n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a[a_from + i] != b[b_from + i]) return false;
  return true;
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

std::string without_crs(std::string_view text) {
  std::string plain;
  for (char c : text)
    if (c != '\r') plain.push_back(c);
  return plain;
}

// The mode a write works in: a plain write or a key delete without a key
// deletes the section, a plain write without a value deletes the key.
Mode effective_mode(Mode mode, bool key_absent, bool value_absent) {
  if ((mode == plain || mode == delete_key) && key_absent) return delete_section;
  if (mode == plain && value_absent) return delete_key;
  return mode;
}

void check_outside_lines(Mode mode, const std::string& before, const std::string& after,
                         const std::string& section, const std::string& key,
                         const std::string& value) {
  const std::string in_text = plain_text(before);
  const std::string out_text = plain_text(after, before);
  const std::vector<std::string> in = lines_of(in_text);
  const std::vector<std::string> out = lines_of(out_text);
  // A byte-order mark before a header of the section on the first line:
  // whether that header counts is the reader's business, so nothing is
  // assumed about it.
  if (in_text.substr(0, 3) == byte_order_mark && !in.empty() &&
      names_section(std::string_view(in[0]).substr(3), section))
    return;
  const std::size_t target = find_header(in, section);
  if (target == in.size()) {
    std::string expected = in_text;
    if (is_adding(mode)) {
      // A last line without a line end gets one before the new section;
      // otherwise it stays as it was.
      if (!expected.empty() && expected.back() != '\n') expected += '\n';
      expected += joined({"\n[", without_crs(section), "]\n", without_crs(key),
                          mode == quoted ? "=\"" : "=", without_crs(value),
                          mode == quoted ? "\"\n" : "\n"});
    }
    check(out_text == expected, "without the section, the text is kept and the section added");
    return;
  }
  const std::size_t kept_head = mode == delete_section ? target : target + 1;
  check(same_lines(in, 0, out, 0, kept_head), "lines before the target section are unchanged");
  const std::size_t next = next_header(in, target);
  const std::size_t tail = in.size() - next;
  check(out.size() >= kept_head + tail && same_lines(in, next, out, out.size() - tail, tail),
        "lines after the target section are unchanged");
}

// The lines of file bytes but those that a rewrite holds back as blank:
// empty, or begun by a space, a tab or a NUL.
std::vector<std::string> without_blank_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::string& line : lines_of(plain_text(bytes)))
    if (!line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '\0')
      lines.push_back(std::move(line));
  return lines;
}

// The value the key reads as once its first line in the section is gone.
Reading next_reading(const std::vector<std::string>& lines, const std::string& section,
                     const std::string& key) {
  const std::size_t target = find_header(lines, section);
  if (target == lines.size()) return {};
  const std::size_t end = next_header(lines, target);
  bool first_seen = false;
  for (std::size_t i = target + 1; i < end; ++i) {
    const std::string& line = lines[i];
    if (line.empty() || line[0] == ';' || is_white(line[0]) || !holds_key(line, key)) continue;
    if (!first_seen) {
      first_seen = true;
      continue;
    }
    std::string_view value = value_of(line);
    if (line_text(line).find('=') == std::string_view::npos || value.empty()) return {};
    return {true, std::string(value)};
  }
  return {};
}

void check_read_back(Mode mode, const std::string& before, const std::string& after,
                     const Reading& old, const std::string& section, const std::string& key,
                     const std::string& value, const char* file) {
  const Reading now = read_key(section, key, file);
  const auto limited = [](std::string text) { return text.substr(0, read_size - 1); };
  switch (mode) {
    case plain:
    case blind:
      check(now.found && now.value == value, "a written value reads back");
      return;
    case quoted:
      check(now.found && now.value == joined({"\"", value, "\""}), "a quoted value reads back in quotes");
      return;
    case insert:
      if (old.value.size() + value.size() + key.size() + 8 >= piece_length) return;
      check(now.found && now.value == limited(value + old.value),
            "an inserted value reads in front of the old one");
      return;
    case append:
      if (old.value.size() + value.size() + key.size() + 8 >= piece_length) return;
      check(now.found && now.value == limited(old.value + value),
            "an appended value reads behind the old one");
      return;
    case pair:
      // Blank lines held in the section may still move behind a comment, so
      // the lines are compared without them.
      if (old.found && equal_ignoring_case(old.value, value))
        check(without_blank_lines(after) == without_blank_lines(before),
              "a pair already there changes nothing");
      return;
    case comment_key:
      check(!now.found, "a commented key no longer reads");
      return;
    case delete_key: {
      const Reading expected = next_reading(lines_of(plain_text(before)), section, key);
      check(now.found == expected.found && now.value == expected.value,
            "a deleted key reads as its next line, or not at all");
      return;
    }
    default:
      return;
  }
}

bool is_config_white(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

// Names and values that read back under the config rules: one line each,
// with nothing the parser strips at their ends; a key without a delimiter
// that could begin a header or a comment.
bool config_section(std::string_view s) {
  return !s.empty() && s.find_first_of("\r\n") == std::string_view::npos;
}
bool config_key(std::string_view k) {
  return !k.empty() && k.find_first_of("=:\r\n") == std::string_view::npos &&
         std::string_view("[#;").find(k[0]) == std::string_view::npos &&
         !is_config_white(k.front()) && !is_config_white(k.back());
}
bool config_value_text(std::string_view v) {
  return !v.empty() && v.find_first_of("\r\n") == std::string_view::npos &&
         !is_config_white(v.front()) && !is_config_white(v.back());
}

// Under the config rules, what the model reads after a write: the value
// written, or for a commented key the DEFAULT section's value or nothing.
void check_config_read_back(Mode mode, const std::string& after, const std::string& section,
                            const std::string& key, const std::string& value) {
  const std::string text = plain_text(after);
  const std::optional<std::string> now = config_value(text, section, key);
  switch (mode) {
    case plain:
    case blind:
      check(now == value, "a written value reads back under the config rules");
      return;
    case quoted:
      check(now == joined({"\"", value, "\""}),
            "a quoted value reads back in quotes under the config rules");
      return;
    case comment_key: {
      std::optional<std::string> inherited;
      if (section != "DEFAULT" && config_has_section(text, section))
        inherited = config_value(text, "DEFAULT", key);
      check(now == inherited,
            "a commented key reads as the DEFAULT section's or not at all under the config rules");
      return;
    }
    default:
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile file("rewrite");
  FuzzInput input(data, size);
  std::uint8_t mode_and_fault = input.take_byte();
  NameRules rules = NameRules::exact();
  bool config = false;
  if (mode_and_fault == 0xFF) {
    const unsigned choice_of_rules = input.take_byte() % 4u;
    config = choice_of_rules == 2;
    if (choice_of_rules == 1) rules = NameRules::trim();
    if (config) rules = NameRules::config();
    if (choice_of_rules == 3) rules = NameRules::php();
    mode_and_fault = input.take_byte();
  }
  const bool exact = rules == NameRules::exact();
  const auto mode = static_cast<Mode>(mode_and_fault % mode_count);
  const unsigned fault = mode_and_fault / mode_count;
  const std::uint8_t choice = input.take_byte();
  std::string section = input.take_text();
  std::string key = input.take_text();
  std::string value = input.take_text();
  const std::string before = expand_runs(input.take_rest(), body_limit);
  if (choice & 1) section = (config ? nth_config_section : nth_section)(before, choice >> 5);
  if (choice & 2) key = (config ? nth_config_key : nth_key)(before, choice >> 5);
  const bool section_absent = choice & 4, key_absent = choice & 8, value_absent = choice & 16;
  const Mode effective = effective_mode(mode, key_absent, value_absent);
  file.write(before);

  const bool readable = longest_line(plain_text(before)) < piece_length &&
                        before.substr(0, 3) != byte_order_mark && !section_absent &&
                        valid_section(section) && section.size() + 2 < piece_length &&
                        (effective == delete_section || (!key_absent && valid_key(key))) &&
                        (!uses_value(effective) || (!value_absent && valid_value(value))) &&
                        key.size() + value.size() + 4 < piece_length;
  // The same write with faulty copies first, on the same bytes.
  std::int16_t faulty_result = 0;
  std::string faulty_after;
  std::optional<CopyFaults> faults;
  if (fault > 0) {
    faults.emplace(fault - 1);
    faulty_result = run_write_through(*faults, mode, text_or_null(section, section_absent),
                                      text_or_null(key, key_absent),
                                      text_or_null(value, value_absent), file.path(), rules);
    faulty_after = file.read();
    check(file.directory_holds_only_the_file(),
          "a write with faulty copies leaves nothing beside the file");
    file.write(before);
  }

  Reading old;
  std::int16_t sections_before = 0;
  if (readable && exact) {
    if (effective != delete_section) old = read_key(section, key, file.path());
    sections_before = count_sections(file.path());
  }

  const std::int16_t result =
      run_write(mode, text_or_null(section, section_absent), text_or_null(key, key_absent),
                text_or_null(value, value_absent), file.path(), rules);
  const std::string after = file.read();
  check(file.directory_holds_only_the_file(), "a write leaves nothing beside the file");
  if (faults) {
    const bool same = faulty_result == result && faulty_after == after;
    if (faults->kind() == CopyFaults::Kind::failure)
      check(same || (faulty_result == 0 && faulty_after == before),
            "a failing copy gives the faultless result or a refusal that leaves the file");
    else
      check(same, "a copy that stops early gives the faultless result");
  }
  const WideText wide = wide_text_of(before);
  if (wide == WideText::utf32) {
    check(result == 0 && after == before, "text in UTF-32 is refused and left as it was");
    return 0;
  }
  if (wide != WideText::none) {
    if (before.size() % 2 != 0) {
      check(result == 0 && after == before, "broken UTF-16 is refused and left as it was");
      return 0;
    }
    // The same write on the same text in UTF-8: UTF-16 gives its result,
    // or refuses a text it cannot hold.
    static ScratchFile twin("rewrite-utf8");
    const bool big_endian = wide == WideText::utf16_be;
    twin.write(utf8_of_utf16(before, big_endian));
    const std::int16_t twin_result =
        run_write(mode, text_or_null(section, section_absent), text_or_null(key, key_absent),
                  text_or_null(value, value_absent), twin.path(), rules);
    std::string expected;
    if (utf16_of_utf8(twin.read(), big_endian, expected))
      check(result == twin_result && after == expected,
            "UTF-16 text is written as the same text in UTF-8 is, in UTF-16");
    else
      check(result == 0 && after == before, "a character UTF-16 cannot hold is refused");
    return 0;
  }

  // An empty value reports its length, 0, even when written; any other 0 is
  // a failure, and a failed write leaves the file as it was.
  const bool zero_is_failure = !uses_value(mode) || value_absent || !value.empty();
  if (result == 0) {
    if (zero_is_failure) check(after == before, "a failed write leaves the file untouched");
    return 0;
  }
  // The windows and php rules reach the keys in front of the first header
  // by the empty section name; the exact and config rules refuse it.
  const bool empty_section_named = rules == NameRules::trim() || rules == NameRules::php();
  check(!section_absent && (empty_section_named || !section.empty()),
        "a write without a section fails");
  if (config) {
    if (!section_absent && config_section(section) && !key_absent && config_key(key) &&
        (!uses_value(effective) || (!value_absent && config_value_text(value))) &&
        cr_line_ends(after) == cr_line_ends(before) &&
        plain_text(before).substr(0, 3) != byte_order_mark &&
        host_reads_as_model({section, key, value}))
      check_config_read_back(effective, after, section, key, value);
    return 0;
  }
  if (!exact) return 0;
  check_outside_lines(effective, before, after, section, key_absent ? "" : key,
                      value_absent ? "" : value);
  if (!readable) return 0;
  // A stray CR that the change made the new text's first line end makes
  // its lines end in CR: the reads of the two texts then split otherwise.
  if (cr_line_ends(after) != cr_line_ends(before)) return 0;
  if (effective == delete_section) {
    const bool had_section = find_header(lines_of(plain_text(before)), section) !=
                             lines_of(plain_text(before)).size();
    check(count_sections(file.path()) == static_cast<std::int16_t>(sections_before - had_section),
          "a deleted section is one header line less");
    return 0;
  }
  check_read_back(effective, before, after, old, section, key, value, file.path());
  return 0;
}
