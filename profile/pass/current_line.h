// The line the rewrite engine decides on, and all it knows of it: the
// line's first bytes as they lie (or, where those don't settle what to do,
// the whole line, taken into memory), its text for matching (CRs dropped,
// up to a NUL) and the rules' view of that text. Everything here lasts one
// line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

class CurrentLine {
 public:
  CurrentLine(PhysicalLines& in, const LineRules& rules, std::size_t look_size)
      : in_(in), rules_(rules), look_size_(look_size) {}

  // Looks at the next line, as far as its class where that is enough, or
  // only at its first bytes as they lie (raw() and complete(), no text or
  // view: for a walk that decides by bytes alone); false at the end of the
  // input.
  enum class Detail { head, class_only, all };
  bool next(Detail detail) {
    taken_whole_ = false;
    detail_ = detail;
    if (!in_.peek_line(look_size_, head_)) return false;
    if (detail != Detail::head) set_text();
    return true;
  }
  // Takes the rest of the line into memory and looks at all of it.
  void take_whole();

  // The bytes shown (the head, or the whole line), without the line end.
  std::string_view raw() const { return head_.bytes; }
  std::string_view text() const { return text_; }
  const LineView& view() const { return view_; }
  // The text is all there is to decide on: the line is whole, or a NUL
  // ends its text among the bytes shown.
  bool whole() const { return head_.complete || has_nul_; }
  bool has_nul() const { return has_nul_; }
  bool taken() const { return taken_whole_; }
  // The bytes shown are all of the line.
  bool complete() const { return head_.complete; }
  // The index into raw() of text byte text_offset.
  std::size_t raw_index(std::size_t text_offset) const;

 private:
  void set_text();

  PhysicalLines& in_;
  const LineRules& rules_;
  std::size_t look_size_;
  // The bytes shown, as the input shows them: the head, or the whole line
  // once taken. The walk reads them here, where the input put them, and
  // copies them nowhere, as it does this for every line of a text.
  PhysicalLines::Head head_;
  std::string_view text_;
  std::string stripped_;  // the text without CRs, when the line holds any
  std::string taken_;     // the line, when taken whole
  bool has_nul_ = false;
  bool taken_whole_ = false;
  Detail detail_ = Detail::all;
  LineView view_;
};

}  // namespace quill::profile
