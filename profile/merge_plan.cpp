#include "profile/merge_plan.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text_input.h"
#include "profile/rewrite.h"
#include "profile/text_conventions.h"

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
  std::string name;       // as the section list gives it
  std::size_t content;    // the first section of that name
};

}  // namespace

MergePlan plan_merge(platform::FileSystem& fs, const char* source) {
  MergePlan plan;
  if (!source || !*source) return plan;
  platform::TextInput in(fs);
  if (!in.open(source)) return plan;

  // The reader's own line model: pieces of at most line_limit bytes, their
  // text up to the first NUL, classified by their first byte.
  auto piece = std::make_unique<char[]>(line_buffer_size);
  std::vector<Header> headers;
  std::vector<SectionContent> contents;
  std::unordered_map<std::string, std::size_t> first_of_name;  // by folded name
  SectionContent* current = nullptr;  // null outside a first occurrence
  std::size_t length = 0;
  while (in.read_piece(piece.get(), line_buffer_size, length)) {
    std::string_view text(piece.get());
    char first = text.empty() ? '\0' : text[0];
    if (first == '[') {
      std::string_view name = text.substr(1);
      name = name.substr(0, name.find(']'));
      auto [at, added] = first_of_name.try_emplace(folded(name), contents.size());
      if (added) contents.emplace_back();
      current = added ? &contents.back() : nullptr;
      headers.push_back({std::string(name), at->second});
      continue;
    }
    if (!current || first == ';' || is_profile_space(first)) continue;
    std::size_t equals = text.find('=');
    std::string_view span = text.substr(0, equals);
    if (equals != std::string_view::npos) current->keys.emplace_back(span);
    current->settled.try_emplace(folded(span), std::string(value_of(text)));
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
