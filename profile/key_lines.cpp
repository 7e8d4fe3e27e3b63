#include "profile/key_lines.h"

#include "profile/line_rules.h"
#include "profile/text_lines.h"

namespace quill::profile {

namespace {

// A null name, or one the rules reduce to nothing, counts as not given.
bool present(const char* text, NameRules rules) { return text && !rules.given_name(text).empty(); }

// Reads up to and including the first header line that names section.
bool enter_section(TextLines& in, std::string_view section, const LineRules& rules) {
  if (!in.find_header(rules, rules.given_name(section))) return false;
  in.skip_line();
  return true;
}

// Calls found for every key line of key in the section the reader is in,
// with the reader behind the line's "="; found consumes the rest of the
// line and returns whether to go on. Lines that hold no key (comment,
// indented and empty lines) and lines without "=" are passed over.
template <typename Found>
void for_each_key_line(TextLines& in, std::string_view key, const LineRules& rules,
                       Found&& found) {
  std::string_view wanted = rules.given_name(key);
  TextLines::Look line;
  for (;;) {
    if (!in.look(rules, line) || line.view.kind == LineKind::header) return;
    if (line.view.kind == LineKind::key) {
      TextLines::Name name = in.name_is(rules, line, wanted);
      if (name.matches && name.delimited) {
        if (!found()) return;
        continue;
      }
    }
    in.skip_line();
  }
}

}  // namespace

ReadFound stream_all_values(platform::FileSystem& fs, const char* file, const char* section,
                            const char* key, ValueSink& out, NameRules names) {
  TextLines in(fs);
  if (!file || !in.open(file) || !present(section, names) || !present(key, names)) return {};
  const LineRules& rules = names.rules();
  if (!enter_section(in, section, rules)) return {false, in.failed()};
  bool any = false;
  bool reread_failed = false;
  for_each_key_line(in, key, rules, [&] {
    any = true;
    TextLines::ValueSpan span;
    if (in.value_follows(rules))
      in.take_value(rules, [&](std::string_view run) { out.put_value(run); }, &span);
    out.end_value();
    in.skip_line();
    // A read error ends the reading here, as it does anywhere else.
    reread_failed = span.failed;
    return !reread_failed;
  });
  return {any, reread_failed || in.failed()};
}

ReadFound find_section_or_key(platform::FileSystem& fs, const char* file, const char* section,
                              const char* key, NameRules names) {
  TextLines in(fs);
  if (!file || !in.open(file) || !present(section, names)) return {};
  if (key && !present(key, names)) return {false, in.failed()};
  const LineRules& rules = names.rules();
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
