/*
 * Collects an entry's lines and builds its value piece by piece; start comes first, since it
 * resets everything, the public flags included.
 */
#include "profile/pass/held_entry.h"

#include "profile/text/line_reader.h"

namespace quill::profile {

void HeldEntry::start(std::string_view first_value) {
  *this = {};
  collecting_ = true;
  value_ = first_value;
}

bool HeldEntry::keep(Role role, std::string_view bytes, std::string_view end,
                     std::string_view text) {
  size_ += bytes.size() + end.size();
  lines_.push_back({role, std::string(bytes), std::string(end), std::string(text)});
  return size_ <= LineReader::held_memory_limit;
}

void HeldEntry::add_piece(std::string_view piece) {
  for (std::size_t i = settled_; i < lines_.size(); ++i)
    if (lines_[i].role == Role::between) lines_[i].role = Role::inside;
  settled_ = lines_.size();
  // One LF ends the piece above and one more stands for each blank line: "a", two blanks, then "b"
  // gives "a\n\n\nb".
  value_.append(blank_pieces_ + 1, '\n');
  blank_pieces_ = 0;
  value_ += piece;
}

}  // namespace quill::profile
