#include "profile/merge_plan.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "profile/line_scanner.h"
#include "profile/rewrite.h"
#include "profile/scanner_rules.h"
#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_ascii(c);
  return out;
}

// Reads the key lines of one section up to the next header or the end and
// adds a write for each key line with a name, in line order, by the reader's
// rules: comment, indented and empty lines are no key lines; a key's name
// runs to its "="; its value starts behind the white space after the "="
// and runs to the line's end, however long (under the trim rules,
// indentation is passed over, and names and values are trimmed). Within the
// section the first line of a name settles its value, as a lookup of the
// name would: a repeated key is written again with that value, and a bare
// key line or an empty value settles it empty, which is not written.
void plan_section(LineScanner& in, const std::string& section, NameRules rules,
                  std::vector<Edit>& writes) {
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> settled;  // by folded key name
  std::string key;
  for (;;) {
    int first = class_byte(in, rules);
    if (first < 0 || first == '[') break;
    if (first == ';' || first == '\0' || is_profile_space(static_cast<char>(first))) {
      in.skip_line();
      continue;
    }
    key.clear();
    bool has_equals = take_name(in, '=', rules, [&](std::string_view run) { key.append(run); });
    if (has_equals && !key.empty()) keys.push_back(key);
    auto [at, fresh] = settled.try_emplace(folded(key));
    if (fresh && has_equals) {
      std::string& value = at->second;
      int next = in.skip_blanks();
      if (next > 0 && next != '\n')
        take_value(in, rules, [&](std::string_view run) { value.append(run); });
    }
    in.skip_line();
  }
  // A header that names nothing writable ("[]") gives no writes.
  if (section.empty()) return;
  for (const std::string& name : keys) {
    const std::string& value = settled.at(folded(name));
    if (!value.empty()) writes.push_back({mode_plain, section, name, value});
  }
}

}  // namespace

MergePlan plan_merge(platform::FileSystem& fs, const char* source, NameRules rules) {
  MergePlan plan;
  if (!source || !*source) return plan;
  LineScanner in(fs);
  if (!in.open(source)) return plan;

  std::size_t headers = 0;
  std::vector<Edit> writes;
  while (next_header(in, rules)) {
    ++headers;
    std::string name;
    take_name(in, ']', rules, [&](std::string_view run) { name.append(run); });
    in.skip_line();
    plan_section(in, name, rules, writes);
  }
  // A source that could not be read to its end gives no plan: a merge of
  // part of it would report success for what it left out.
  if (in.failed()) {
    plan.read_failed = true;
    return plan;
  }
  plan.header_count = headers;
  plan.writes = std::move(writes);
  return plan;
}

}  // namespace quill::profile
