// The model keeps, for each section in file order, the keys its key lines
// name (lowercased) and their values, then looks a read up in them.
#include "fuzz/config_model.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "fuzz/profile_text.h"
#include "platform/code_page.h"

namespace quill::fuzz {

namespace {

// What the parser strips: ASCII white space and the four separator
// controls its text counts as white.
bool is_config_white(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

std::string_view stripped(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_config_white(text[begin])) ++begin;
  while (end > begin && is_config_white(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::size_t indentation(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && is_config_white(line[n])) ++n;
  return n;
}

std::string lowercased(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

struct Entry {
  std::string name;  // lowercased
  std::vector<std::string> pieces;
};

struct Section {
  std::string name;
  std::vector<Entry> entries;
};

// The sections of text; keys in front of the first header go to a section
// no read can name (index 0, never looked up).
std::vector<Section> sections_of(std::string_view text) {
  std::vector<Section> sections(1);
  Entry* current = nullptr;  // the key whose value further lines may continue
  std::size_t key_indent = 0;
  for (const std::string& whole_line : lines_of(text)) {
    const std::string_view line = line_text(whole_line);
    const std::string_view content = stripped(line);
    if (content.empty()) {
      if (current) current->pieces.emplace_back();
      continue;
    }
    if (content[0] == '#' || content[0] == ';') continue;
    const std::size_t indent = indentation(line);
    if (current && indent > key_indent) {
      current->pieces.emplace_back(content);
      continue;
    }
    current = nullptr;
    if (line[0] == '[') {
      const std::size_t close = line.rfind(']');
      const std::size_t end = close == std::string_view::npos ? line.size() : close;
      sections.push_back({std::string(line.substr(1, end - 1)), {}});
      continue;
    }
    const std::size_t delimiter = content.find_first_of("=:");
    if (delimiter == std::string_view::npos) continue;  // no key line
    Entry& entry = sections.back().entries.emplace_back();
    entry.name = lowercased(stripped(content.substr(0, delimiter)));
    entry.pieces.emplace_back(stripped(content.substr(delimiter + 1)));
    current = &entry;
    key_indent = indent;
  }
  return sections;
}

const Section* first_named(const std::vector<Section>& sections, std::string_view name) {
  for (std::size_t i = 1; i < sections.size(); ++i)
    if (sections[i].name == name) return &sections[i];
  return nullptr;
}

const Entry* first_entry(const Section& section, std::string_view key) {
  const std::string wanted = lowercased(key);
  for (const Entry& entry : section.entries)
    if (entry.name == wanted) return &entry;
  return nullptr;
}

std::string joined(const Entry& entry) {
  std::string value;
  for (std::size_t i = 0; i < entry.pieces.size(); ++i) {
    if (i > 0) value += '\n';
    value += entry.pieces[i];
  }
  // Trailing empty pieces go; the pieces themselves are stripped.
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

}  // namespace

std::optional<std::string> config_value(std::string_view text, std::string_view section,
                                        std::string_view key) {
  const std::vector<Section> sections = sections_of(text);
  const Section* own = first_named(sections, section);
  if (!own) return std::nullopt;
  if (const Entry* entry = first_entry(*own, key)) return joined(*entry);
  if (const Section* defaults = first_named(sections, "DEFAULT"))
    if (const Entry* entry = first_entry(*defaults, key)) return joined(*entry);
  return std::nullopt;
}

bool config_has_section(std::string_view text, std::string_view section) {
  return first_named(sections_of(text), section) != nullptr;
}

bool host_reads_as_model(std::initializer_list<std::string_view> texts) {
  if (platform::file_code_page() == nullptr) return true;
  return std::all_of(texts.begin(), texts.end(), [](std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  });
}

}  // namespace quill::fuzz
