/*
 * Writes the current line copied, changed or commented out, and new lines around it. Whatever
 * writes a whole line settles first, so that a copied last line without a line end can't run into
 * the text behind it. Bytes come from memory where the line was taken, otherwise straight from the
 * input, which consumes the line.
 */
#include "profile/pass/line_output.h"

namespace quill::profile {

void LineOutput::settle() {
  if (!open_line_) return;
  end_changed_line();
  open_line_ = false;
}

void LineOutput::write_text(std::string_view text) {
  if (in_.first_line_end() == "\n")
    out_.write_raw(text);
  else
    out_.write_text(text);
}

void LineOutput::copy_line_from(std::size_t from) {
  settle();
  if (line_.taken() && from == 0)
    in_.copy_taken_line(out_, line_.raw());
  else if (line_.taken())
    out_.write_raw(line_.raw().substr(from));
  else
    in_.copy_content(out_, from);
}

void LineOutput::copy_line() {
  copy_line_from(0);
  in_.copy_line_end(out_);
  // An empty line end is only remembered here: if nothing follows, the text still ends without
  // one.
  open_line_ = in_.line_end().empty();
}

void LineOutput::skip_line() {
  if (!line_.taken()) in_.skip_line();
}

void LineOutput::copy_value_from(std::size_t from) {
  bool in_value = false;
  in_.consume_line(
      [&](std::string_view piece) {
        if (!in_value) {
          std::size_t i = 0;
          while (i < piece.size() && runs_.white.has(piece[i])) ++i;
          // A piece of white space alone is passed; the value may begin in a later piece.
          if (i == piece.size()) return;
          in_value = true;
          piece.remove_prefix(i);
        }
        out_.write_raw(piece);
      },
      from);
}

void LineOutput::write_changed(const ChangedLine& change) {
  settle();
  bool consumed = false;
  // The whole old line stays in front of the new text; copying has consumed it, so it must not be
  // skipped again below.
  if (change.keep_before == npos) {
    copy_line_from(0);
    consumed = true;
  } else if (change.keep_before > 0) {
    in_.copy_leading_crs(out_);
    out_.write_raw(line_.raw().substr(0, line_.raw_index(change.keep_before)));
  }
  write_text(change.text);
  if (change.keep_from == npos) {
    if (!consumed) skip_line();
    return end_changed_line();
  }
  std::size_t from = change.keep_from;
  std::string_view text = line_.text();
  if (change.skip_white) {
    while (from < text.size() && runs_.white.has(text[from])) ++from;
    if (from == text.size() && !line_.whole()) {
      // The white space goes on past the bytes shown: passed as it is read.
      copy_value_from(line_.raw_index(change.keep_from));
      return end_changed_line();
    }
  }
  copy_line_from(line_.raw_index(from));
  end_changed_line();
}

void LineOutput::write_commented(std::string_view mark) {
  settle();
  out_.write_raw(mark);
  copy_line_from(0);
  end_changed_line();
}

void LineOutput::write_new_line(std::string_view text) {
  settle();
  write_text(text);
  end_changed_line();
}

void LineOutput::write_header(std::string_view header_line) {
  settle();
  // This makes the empty line only because settle has already ended an open line; otherwise it
  // would merely end that one.
  out_.write_raw(in_.first_line_end());
  write_new_line(header_line);
}

}  // namespace quill::profile
