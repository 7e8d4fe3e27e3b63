/*
 * Holds a changed key line until take joins it with its tail pieces; set_tail must run before
 * hold, which trims trailing blanks only where a tail exists.
 */
#include "profile/pass/pending_key_line.h"

#include "profile/rules/value_pieces.h"

namespace quill::profile {

void PendingKeyLine::hold(std::string line, bool value_below) {
  if (value_below && !tail_.empty()) line.resize(without_trailing_blanks(line).size());
  key_indent_ = line.substr(0, rules_.view(line, true).depth);
  line_ = std::move(line);
  held_ = true;
}

void PendingKeyLine::learn_indent(std::string_view text) {
  // The first continuation decides; later calls change nothing.
  if (!indent_) indent_ = std::string(text.substr(0, rules_.view(text, true).depth));
}

std::optional<std::string> PendingKeyLine::take(bool value_goes_on) {
  if (!held_) return std::nullopt;
  held_ = false;
  // Without a learned indent, a key line two blanks deep puts its pieces at six.
  std::string indent = indent_ ? *indent_ : key_indent_ + "    ";
  std::string text = std::move(line_);
  std::vector<std::string_view> pieces(tail_.begin(), tail_.end());
  text += continuation_lines(pieces, 0, indent, value_goes_on);
  return text;
}

}  // namespace quill::profile
