#include "profile/edits/counting_line.h"

namespace quill::profile {

bool needs_counting_line(const Editor& editor, NameRules rules) {
  return editor.changes_counting_line &&
         (rules.rules().counting_line() != RepeatedKey::first ||
          rules.rules().repeated_sections() != RepeatedSection::first_counts);
}

CountingLine counting_line_in(std::string_view text, const char* section, const char* key,
                              NameRules rules) {
  const LineRules& lines = rules.rules();
  const std::string_view wanted_section = rules.given_name(section ? section : "");
  const std::string_view wanted_key = rules.given_name(key ? key : "");
  const bool last_part = lines.repeated_sections() == RepeatedSection::last_replaces;
  const bool last_line = lines.counting_line() == RepeatedKey::last;
  const EntryGrouping& entries = lines.entries();
  CountingLine counting;
  std::size_t parts = 0;
  std::size_t lines_here = 0;
  bool in_part = lines.keys_in_front_of_headers(wanted_section);
  if (in_part) parts = 1;
  auto settle_part = [&] {
    if (!in_part) return;
    counting.earlier_parts = last_part ? parts - 1 : 0;
    counting.earlier_lines = last_line && lines_here > 0 ? lines_here - 1 : 0;
  };
  std::string line;
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    std::string_view raw = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    line.clear();
    for (char c : raw)
      if (c != '\r') line += c;
    std::string_view shown = std::string_view(line).substr(0, line.find('\0'));
    LineView v = lines.view(shown, true);
    if (v.kind == LineKind::header) {
      settle_part();
      if (in_part && (!last_part || lines.keys_in_front_of_headers(wanted_section))) break;
      in_part = name_match(v, shown, wanted_section) == Match::yes;
      if (in_part) {
        ++parts;
        lines_here = 0;
      }
      continue;
    }
    if (in_part && v.kind == LineKind::key && entries.names_entry(v.delimiter_at != npos) &&
        v.delimiter_at != npos && name_match(v, shown, wanted_key) == Match::yes)
      ++lines_here;
  }
  settle_part();
  return counting;
}

std::string all_bytes_of(ByteSource& source) {
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    long n = source.read(buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace quill::profile
