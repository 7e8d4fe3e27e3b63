#include "profile/key_lines.h"

#include "profile/line_scanner.h"
#include "profile/scanner_rules.h"
#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

bool present(const char* text, NameRules rules) { return text && !rules.given_name(text).empty(); }

// Reads up to and including the rest of the first header line that names
// section.
bool enter_section(LineScanner& in, std::string_view section, NameRules rules) {
  std::string_view wanted = rules.given_name(section);
  while (next_header(in, rules)) {
    RunNameMatch match(rules, wanted);
    in.take_until(']', match);
    in.skip_line();
    if (match.matched()) return true;
  }
  return false;
}

// Calls found for every key line of key in the section the scanner is in,
// with the scanner behind the line's "="; found consumes the rest of the
// line and returns whether to go on.
template <typename Found>
void for_each_key_line(LineScanner& in, std::string_view key, NameRules rules, Found&& found) {
  std::string_view wanted = rules.given_name(key);
  for (;;) {
    int first = class_byte(in, rules);
    if (first < 0 || first == '[') return;
    if (first == ';' || first == '\0' || is_profile_space(static_cast<char>(first))) {
      in.skip_line();
      continue;
    }
    RunNameMatch match(rules, wanted);
    bool has_equals = in.take_until('=', match);
    if (has_equals && match.matched()) {
      if (!found()) return;
      continue;
    }
    in.skip_line();
  }
}

}  // namespace

ReadFound stream_all_values(platform::FileSystem& fs, const char* file, const char* section,
                            const char* key, ValueSink& out, NameRules rules) {
  LineScanner in(fs);
  if (!file || !in.open(file) || !present(section, rules) || !present(key, rules)) return {};
  if (!enter_section(in, section, rules)) return {false, in.failed()};
  bool any = false;
  for_each_key_line(in, key, rules, [&] {
    any = true;
    int next = in.skip_blanks();
    if (next > 0 && next != '\n')
      take_value(in, rules, [&](std::string_view run) { out.put_value(run); });
    out.end_value();
    in.skip_line();
    return true;
  });
  return {any, in.failed()};
}

ReadFound find_section_or_key(platform::FileSystem& fs, const char* file, const char* section,
                              const char* key, NameRules rules) {
  LineScanner in(fs);
  if (!file || !in.open(file) || !present(section, rules)) return {};
  if (key && !present(key, rules)) return {false, in.failed()};
  if (!enter_section(in, section, rules)) return {false, in.failed()};
  if (!key) return {true, in.failed()};
  bool any = false;
  for_each_key_line(in, key, rules, [&] {
    any = true;
    return false;
  });
  return {any, in.failed()};
}

}  // namespace quill::profile
