#include "profile/rules/value_pieces.h"

#include <algorithm>

#include "profile/rules/line_rules.h"

namespace quill::profile {

std::vector<std::string_view> value_pieces(std::string_view value) {
  std::vector<std::string_view> pieces;
  for (;;) {
    std::size_t lf = value.find('\n');
    pieces.push_back(value.substr(0, lf));
    if (lf == std::string_view::npos) return pieces;
    value.remove_prefix(lf + 1);
  }
}

std::string_view without_trailing_blanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool piece_has_text(std::string_view piece) {
  return std::any_of(piece.begin(), piece.end(), [](char c) {
    return !(c == ' ' || c == '\t' || c == '\v' || c == '\f' || (c >= '\x1c' && c <= '\x1f'));
  });
}

std::string continuation_lines(const std::vector<std::string_view>& pieces, std::size_t first,
                               std::string_view indent, bool value_goes_on) {
  std::size_t end = pieces.size();
  if (!value_goes_on)
    while (end > first && !piece_has_text(pieces[end - 1])) --end;
  std::string lines;
  for (std::size_t i = first; i < end; ++i) {
    lines += '\n';
    if (!piece_has_text(pieces[i])) continue;
    lines += indent;
    lines += pieces[i];
  }
  return lines;
}

std::string value_as_read(std::string_view value, const LineRules& rules) {
  std::string out;
  std::size_t pending_lines = 0;
  bool first = true;
  for (std::string_view piece : value_pieces(value)) {
    std::string_view text = rules.given_value(piece);
    if (first) {
      out = text;
      first = false;
      continue;
    }
    ++pending_lines;
    if (text.empty()) continue;
    out.append(pending_lines, '\n');
    pending_lines = 0;
    out += text;
  }
  return out;
}

}  // namespace quill::profile
