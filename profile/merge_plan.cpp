#include "profile/merge_plan.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "profile/text_conventions.h"
#include "profile/text_lines.h"
#include "profile/write_mode.h"

namespace quill::profile {

namespace {

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = fold_ascii(c);
  return out;
}

// What the reader finds in the first section of a name: the keys it lists
// and, for each key name, the value the first line of that key settles on
// (empty for a bare key line or an empty value, which the merge skips).
struct SectionContent {
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> settled;  // by folded key name
};

struct Header {
  std::string name;     // as the section list gives it
  std::size_t content;  // the first section of that name
};

// Reads the key lines of a section up to the next header or the end, as
// the reader does: lines that hold no key are passed over; a key's name
// runs to its "="; its value starts behind the white space after the "="
// and runs to the line's end, however long, as the rules keep it.
void read_section_content(TextLines& in, SectionContent& content, const LineRules& rules) {
  std::string key;
  TextLines::Look line;
  while (in.look(rules, line)) {
    if (line.view.kind == LineKind::header) return;
    if (line.view.kind != LineKind::key) {
      in.skip_line();
      continue;
    }
    key.clear();
    bool has_equals = in.take_name(rules, line, [&](std::string_view run) { key.append(run); });
    if (has_equals) content.keys.push_back(key);
    auto [settled, fresh] = content.settled.try_emplace(folded(key));
    if (fresh && has_equals && in.value_follows(rules)) {
      std::string& value = settled->second;
      in.take_value(rules, [&](std::string_view run) { value.append(run); });
    }
    in.skip_line();
  }
}

}  // namespace

MergePlan plan_merge(platform::FileSystem& fs, const char* source, NameRules rules) {
  MergePlan plan;
  if (!source || !*source) return plan;
  TextLines in(fs);
  if (!in.open(source)) return plan;

  std::vector<Header> headers;
  std::vector<SectionContent> contents;
  std::unordered_map<std::string, std::size_t> first_of_name;  // by folded name
  TextLines::Look line;
  while (in.next_header(rules.rules(), line)) {
    std::string name;
    in.take_name(rules.rules(), line, [&](std::string_view run) { name.append(run); });
    in.skip_line();
    auto [at, added] = first_of_name.try_emplace(folded(name), contents.size());
    headers.push_back({name, at->second});
    // Only a name's first section is read; later ones are passed over.
    if (!added) continue;
    contents.emplace_back();
    read_section_content(in, contents.back(), rules.rules());
  }
  // A source that could not be read to its end gives no plan: a merge of
  // part of it would report success for what it left out.
  if (in.failed()) return plan;
  plan.header_count = headers.size();

  for (const Header& header : headers) {
    if (header.name.empty()) continue;  // names nothing that can be written
    const SectionContent& content = contents[header.content];
    for (const std::string& key : content.keys) {
      if (key.empty()) continue;
      const std::string& value = content.settled.at(folded(key));
      if (value.empty()) continue;
      plan.writes.push_back({mode_plain, header.name, key, value});
    }
  }
  return plan;
}

}  // namespace quill::profile
