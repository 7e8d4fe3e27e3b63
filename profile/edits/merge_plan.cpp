#include "profile/edits/merge_plan.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "profile/read/section_body.h"
#include "profile/text/text_conventions.h"
#include "profile/read/text_lines.h"
#include "profile/write_mode.h"

namespace quill::profile {

namespace {

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_ascii(c);
  return out;
}

// Reads the key lines of one section up to the next header or the end and
// adds a write for each key line with a name, in line order, as the reader
// does: lines that hold no key are passed over; a key's name runs to its
// "="; its value starts behind the white space after the "=" and runs to
// the line's end, however long, as the rules keep it (with the lines that
// continue it, where the rules' values span lines). Within the section
// the first line of a name settles its value, as a lookup of the name
// would: a repeated key is written again with that value, and a bare key
// line or an empty value settles it empty, which is not written. False
// when a value could not be read again.
bool plan_section(TextLines& in, const std::string& section, const LineRules& rules,
                  std::vector<Edit>& writes) {
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> settled;  // by folded key name
  std::string key;
  SectionBody body(in, rules);
  bool failed = false;
  TextLines::Look line;
  while (body.next_key(line)) {
    key.clear();
    bool has_equals = body.take_name(line, [&](std::string_view run) { key.append(run); });
    if (has_equals && !key.empty()) keys.push_back(key);
    auto [at, fresh] = settled.try_emplace(folded(key));
    if (fresh && has_equals) {
      std::string& value = at->second;
      body.take_value([&](std::string_view run) { value.append(run); }, failed);
    } else {
      body.skip_key();
    }
  }
  // A header that names nothing writable ("[]") gives no writes.
  if (section.empty()) return !failed;
  for (const std::string& name : keys) {
    const std::string& value = settled.at(folded(name));
    if (!value.empty()) writes.push_back({mode_plain, section, name, value});
  }
  return !failed;
}

}  // namespace

MergePlan plan_merge(platform::FileSystem& fs, const char* source, NameRules rules) {
  MergePlan plan;
  if (!source || !*source) return plan;
  TextLines in(fs);
  if (!in.open(source)) return plan;

  std::size_t headers = 0;
  std::vector<Edit> writes;
  std::vector<Edit> repeated;  // the writes of a later section of a name, dropped
  std::unordered_set<std::string> planned;  // the sections merged, by section_key
  bool reread_failed = false;
  TextLines::Look line;
  while (in.next_header(rules.rules(), line)) {
    ++headers;
    std::string name;
    in.take_name(rules.rules(), line, [&](std::string_view run) { name.append(run); });
    in.skip_line();
    bool first = planned.insert(rules.rules().section_key(name)).second;
    repeated.clear();
    if (!plan_section(in, name, rules.rules(), first ? writes : repeated)) reread_failed = true;
  }
  // A source that could not be read to its end gives no plan: a merge of
  // part of it would report success for what it left out.
  if (in.failed() || reread_failed) {
    plan.read_failed = true;
    return plan;
  }
  plan.header_count = headers;
  plan.writes = std::move(writes);
  return plan;
}

}  // namespace quill::profile
