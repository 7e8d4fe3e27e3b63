// The one walk of a profile's text that every write makes, whatever it does
// to the lines it meets: it reads the text source (a text whose lines end
// in CR is shown with LF and handed back with CR), carries the byte-order
// mark over, copies in bulk the lines up to a header that may open the
// section a write is about, holds the blank lines whose place the lines
// below them settle, and ends the new text so that it reads back as the
// lines written. What a command does to the lines it meets is an editor's
// (line_editor.h), which the pass's walk hands each line; the pass is what
// they share, and the walk is the one loop over a text's lines for writes.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/text_output.h"
#include "profile/pass/current_line.h"
#include "profile/pass/held_blanks.h"
#include "profile/pass/line_editor.h"
#include "profile/rules/line_rules.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

class SectionPass {
 public:
  // Begins the walk of in into out: out gets the text's own line ends back
  // and, where the text has one, its byte-order mark. Each line is looked
  // at as far as look_size bytes first, under rules.
  SectionPass(PhysicalLines& in, platform::TextOutput& out, const LineRules& rules,
              std::size_t look_size);
  SectionPass(const SectionPass&) = delete;
  SectionPass& operator=(const SectionPass&) = delete;

  PhysicalLines& in() { return in_; }
  platform::TextOutput& out() { return out_; }
  // The line the walk shows.
  CurrentLine& line() { return line_; }

  // Walks the text, each line it comes to handed to editor, until the text
  // or the editor ends it. (Taken by its own type, so that the calls of an
  // editor's final class are made directly, line after line.)
  template <std::derived_from<LineEditor> Editor>
  void walk(Editor& editor) {
    while (editor.reach_line(*this)) {
      if (!line_.next(editor.detail())) return;
      if (!editor.line(*this)) return;
    }
  }
  // The blank lines held back (held_blanks.h).
  HeldBlanks& held() { return held_; }

  // Copies the lines as they lie up to the next header (begun as start
  // says) whose bytes behind the mark may_open does not rule out; true
  // when such a header is next, false at the end of the text.
  bool copy_to_header(const HeaderStart& start,
                      const std::function<bool(std::string_view)>& may_open) {
    return copy_to_header(out_, start, may_open);
  }
  // As copy_to_header, the lines copied to into (a part of the new text
  // held apart, such as a section lifted out).
  bool copy_to_header(platform::TextOutput& into, const HeaderStart& start,
                      const std::function<bool(std::string_view)>& may_open);
  // As copy_to_header, the header one that may name section under rules.
  // Where the rules know no header by its first byte, nothing is copied and
  // the lines are to be looked at one by one: true.
  bool copy_to_section(const LineRules& rules, std::string_view section);
  // After copy_to_header reached the end: its last line had no line end.
  bool ended_open_line() const { return in_.copied_open_line(); }
  // Copies the rest of the text as it lies.
  void copy_rest() { in_.copy_rest(out_); }
  // Ends the new text: a last byte 0x1A that is text stays text.
  void end_text() { PhysicalLines::end_text(out_); }

 private:
  PhysicalLines& in_;
  platform::TextOutput& out_;
  HeldBlanks held_;
  CurrentLine line_;
};

}  // namespace quill::profile
