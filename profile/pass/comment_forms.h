// How the rules' comments take lines in and give them back: what lies behind
// a comment's mark, how deep it stands, which mark comments out a line that
// continues a key, and which key line a commented-out one becomes again.
// Where indentation joins a value's lines, the one blank that sets a
// comment's words apart ("# port = 1") is no indentation of the line behind
// it, and these answers say so.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"

namespace quill::profile {

class CommentForms {
 public:
  explicit CommentForms(const LineRules& rules) : rules_(rules) {}

  // The text behind a comment line's mark (v: the comment line's view), as
  // deep as the line it would be without the mark: the comment's own
  // indentation and the text's together.
  LineView behind_mark(const LineView& v, std::string_view commented, bool whole) const;

  // Whether text behind a comment's mark, indented depth deep, is marked as
  // a line that continues a value: the mark stands in front of its
  // indentation (white space other than the one blank that sets a
  // comment's words off).
  static bool marks_continuation(std::string_view commented, std::size_t depth);

  // Whether text behind a comment's mark, indented depth deep, begins with
  // the one blank alone that sets a comment's words off ("# port = 1").
  static bool sets_words_apart(std::string_view commented, std::size_t depth);

  // The key line a commented-out key line (v: the comment's view, text its
  // text) becomes again, as a change of the whole line; none where the
  // bytes looked at don't settle it. Where indentation joins values it
  // would make the line go on a value, so the one blank that sets a
  // comment's words apart goes with the mark.
  std::optional<ChangedLine> key_line_again(const LineView& v, std::string_view text) const;

  // The view of the line a change makes of text.
  LineView view_of_change(const ChangedLine& change, std::string_view text) const;

  // Whether a key line (v: its view) is commented out behind its
  // indentation: one indented by one blank alone, where indentation joins
  // values. In front of the mark that blank would read as the one that sets
  // a comment's words apart, which an uncomment takes with the mark
  // (key_line_again); the lines below that were not the key's would then go
  // on its value.
  bool commented_behind_blank(const LineView& v, std::string_view text) const;

  // What comments out a line that continues a key: the comment mark, and a
  // blank more where the line is indented by one blank alone, which behind
  // the mark alone would read as a comment's words (marks_continuation), so
  // that an uncomment takes it back with the key.
  std::string continuation_comment_mark(const LineView& v, std::string_view text) const;

 private:
  bool indentation_joins(std::size_t depth) const {
    return rules_.entries().indentation_joins(depth);
  }

  const LineRules& rules_;
};

}  // namespace quill::profile
