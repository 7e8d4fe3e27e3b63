/*
 * Tracks the held run as input offsets, plus a copy of its bytes where the input is not seekable;
 * begin_line must come first, as hold_line and drop_line work from the start it notes.
 */
#include "profile/pass/held_blanks.h"

namespace quill::profile {

void HeldBlanks::begin_line() {
  line_start_ = in_.line_offset();
  line_memory_start_ = memory_.size();
}

void HeldBlanks::keep(std::string_view bytes) {
  if (!in_.seekable()) memory_ += bytes;
}

void HeldBlanks::hold_line() {
  if (from_ < 0) from_ = line_start_;
  to_ = in_.position();
}

void HeldBlanks::drop_line() {
  if (from_ < 0) from_ = line_start_;
  to_ = line_start_;
  // Cuts back only to where this line began, so lines held earlier keep their bytes.
  memory_.resize(line_memory_start_);
}

void HeldBlanks::drop() {
  from_ = -1;
  memory_.clear();
}

bool HeldBlanks::write(platform::TextOutput& out) {
  if (from_ < 0) return true;
  bool copied = true;
  if (in_.seekable())
    copied = in_.copy_again(out, from_, to_);
  else
    out.write_raw(memory_);
  from_ = -1;
  memory_.clear();
  return copied;
}

}  // namespace quill::profile
