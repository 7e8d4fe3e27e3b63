// How a rule set writes a new entry's value and compares a caller's value
// with an entry's: by the pieces of a value that goes on over lines
// (value_pieces.h) where its entries let values go on.
#include <string>
#include <string_view>
#include <vector>

#include "profile/rules/line_rules.h"
#include "profile/rules/value_pieces.h"

namespace quill::profile {

std::string LineRules::new_entry_lines(std::string_view key, std::string_view value_text) const {
  if (!entries().laid_out_over_lines(value_text)) return key_line(key, value_text);
  // A value holding LF goes on over lines indented deeper than its key
  // line; a key line whose value begins on the next line ends at its
  // delimiter.
  std::vector<std::string_view> pieces = value_pieces(value_text);
  std::string line = key_line(key, pieces.front());
  if (pieces.size() > 1 && !piece_has_text(pieces.front()))
    line.resize(without_trailing_blanks(line).size());
  line += continuation_lines(pieces, 1, "    ", false);
  return line;
}

std::string LineRules::value_as_compared(std::string_view value) const {
  if (entries().laid_out_over_lines(value)) return value_as_read(value, *this);
  return std::string(given_value(value));
}

}  // namespace quill::profile
