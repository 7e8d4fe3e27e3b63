#include "profile/pass/comment_forms.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

LineView CommentForms::behind_mark(const LineView& v, std::string_view commented,
                                   bool whole) const {
  LineView behind = rules_.view(commented, whole);
  behind.depth += v.depth;
  return behind;
}

bool CommentForms::marks_continuation(std::string_view commented, std::size_t depth) {
  return depth > 0 && !sets_words_apart(commented, depth);
}

bool CommentForms::sets_words_apart(std::string_view commented, std::size_t depth) {
  return depth == 1 && commented.starts_with(' ');
}

std::optional<ChangedLine> CommentForms::key_line_again(const LineView& v,
                                                        std::string_view text) const {
  std::optional<ChangedLine> change = rules_.uncommented(v, text);
  std::string_view commented = text.substr(v.marker_end);
  if (!change) return change;
  std::size_t depth = rules_.view(commented, true).depth;
  if (!indentation_joins(depth) || !sets_words_apart(commented, depth)) return change;
  std::string closer(text.substr(0, v.marker_end));
  closer += commented.substr(1);
  change = rules_.uncommented(rules_.view(closer, true), closer);
  if (!change) return change;
  return ChangedLine{0, applied_to(*change, closer, rules_.runs()), npos, false};
}

LineView CommentForms::view_of_change(const ChangedLine& change, std::string_view text) const {
  return rules_.view(applied_to(change, text, rules_.runs()), true);
}

bool CommentForms::commented_behind_blank(const LineView& v, std::string_view text) const {
  return indentation_joins(v.depth) && sets_words_apart(text, v.depth);
}

std::string CommentForms::continuation_comment_mark(const LineView& v,
                                                    std::string_view text) const {
  std::string mark(rules_.comment_mark());
  if (sets_words_apart(text, v.depth)) mark += ' ';
  return mark;
}

}  // namespace quill::profile
