#include "profile/read/key_lines.h"

#include <string>
#include <vector>

#include "profile/rules/line_rules.h"
#include "profile/read/section_body.h"
#include "profile/read/text_lines.h"

namespace quill::profile {

namespace {

bool present(const char* text, NameRules rules) { return text && !rules.given_name(text).empty(); }

// Whether the section body at the reader holds a key line of key: one
// with a delimiter, or (where the rules let a line without one name a key,
// as a lookup takes it) the name alone.
bool has_key_line(TextLines& in, const LineRules& rules, std::string_view key) {
  SectionBody body(in, rules);
  TextLines::Look line;
  while (body.next_key(line)) {
    TextLines::Name name = body.name_is(line, key);
    if (name.matches) return true;
    body.skip_key();
  }
  return false;
}

}  // namespace

ReadFound stream_all_values(platform::FileSystem& fs, const char* file, const char* section,
                            const char* key, ValueSink& out, NameRules names) {
  TextLines in(fs);
  if (!file || !in.open(file) || !present(section, names) || !present(key, names)) return {};
  const LineRules& rules = names.rules();
  const std::string_view wanted = rules.given_name(key);
  bool any = false;
  bool failed = false;
  bool section_seen = false;
  std::vector<std::string> held;  // the default section's values, read before the section
  auto each_value = [&](auto&& value) {
    SectionBody body(in, rules);
    TextLines::Look line;
    while (!failed && body.next_key(line)) {
      // A line of the name alone is a line of the key with no value, as a
      // lookup takes it (where the rules let it name a key at all).
      TextLines::Name name = body.name_is(line, wanted);
      if (name.matches)
        value(body);
      else
        body.skip_key();
    }
  };
  auto give = [&](SectionBody& body) {
    any = true;
    body.take_value([&](std::string_view run) { out.put_value(run); }, failed);
    out.end_value();
  };
  visit_sections(in, rules, rules.given_name(section), [&](Opened which) {
    if (which == Opened::section) {
      section_seen = true;
      each_value(give);
      // A key the section lacks is the default section's.
      if (!any)
        for (const std::string& value : held) {
          any = true;
          out.put_value(value);
          out.end_value();
        }
      return !any && !failed;
    }
    if (section_seen) {
      each_value(give);
      return false;
    }
    each_value([&](SectionBody& body) {
      std::string& value = held.emplace_back();
      body.take_value([&](std::string_view run) { value.append(run); }, failed);
    });
    return !failed;
  });
  return {any, failed || in.failed()};
}

ReadFound find_section_or_key(platform::FileSystem& fs, const char* file, const char* section,
                              const char* key, NameRules names) {
  TextLines in(fs);
  if (!file || !in.open(file) || !present(section, names)) return {};
  if (key && !present(key, names)) return {false, in.failed()};
  const LineRules& rules = names.rules();
  bool section_seen = false;
  bool defaults_seen = false;
  bool in_section = false;
  bool in_defaults = false;
  visit_sections(in, rules, rules.given_name(section), [&](Opened which) {
    bool& seen = which == Opened::section ? section_seen : defaults_seen;
    seen = true;
    if (!key) return !section_seen;
    (which == Opened::section ? in_section : in_defaults) =
        has_key_line(in, rules, rules.given_name(key));
    return !in_section && !(section_seen && defaults_seen);
  });
  return {section_seen && (!key || in_section || in_defaults), in.failed()};
}

}  // namespace quill::profile
