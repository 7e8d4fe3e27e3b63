// How the rewrite engine writes: the current line copied as it lies (its
// own line end included), new and changed lines made of text and of parts
// of the old line, each ended like the file's first line, and the line
// end that a copied last line without one gets once more follows it.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/text_output.h"
#include "profile/pass/current_line.h"
#include "profile/rules/line_rules.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

class LineOutput {
 public:
  LineOutput(PhysicalLines& in, platform::TextOutput& out, const CurrentLine& line,
             const RunRules& runs)
      : in_(in), out_(out), line_(line), runs_(runs) {}

  platform::TextOutput& out() { return out_; }

  // The current line as it lies, its own line end included.
  void copy_line();
  // Consumes the current line without writing it.
  void skip_line();
  // The current line's bytes from raw byte from on, without line end, and
  // consumes it.
  void copy_line_from(std::size_t from);
  // The current line made a changed line, ended like the file's first.
  void write_changed(const ChangedLine& change);
  // mark and the current line as it lies, ended like the file's first.
  void write_commented(std::string_view mark);
  // A new line of text, ended like the file's first line.
  void write_new_line(std::string_view text);
  // A new header line, behind an empty line.
  void write_header(std::string_view header_line);

  // Caller's text; an LF in it ends a line like the file's lines end.
  void write_text(std::string_view text);
  void end_changed_line() { out_.write_raw(in_.first_line_end()); }
  // A copied last line without a line end gets one once more follows it.
  void settle();
  void set_open_line(bool open) { open_line_ = open; }

 private:
  // Writes the current line's value, its white space in front passed, from
  // raw byte from on, and consumes the line.
  void copy_value_from(std::size_t from);

  PhysicalLines& in_;
  platform::TextOutput& out_;
  const CurrentLine& line_;
  const RunRules& runs_;
  bool open_line_ = false;  // the last line written had no line end of its own
};

}  // namespace quill::profile
