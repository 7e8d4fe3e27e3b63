// The comment editors: comment out the lines of a key, and take back the
// commented-out lines of one (of a pair), as a read would read them.
#include "profile/pass/section_rewrite.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

// Every line of the key becomes a comment: the key line, and the lines
// that continue it as they come.
bool SectionRewrite::comment_key_line() {
  const LineView& v = line_.view();
  write_held();
  if (forms_.commented_behind_blank(v, line_.text()))
    out_.write_changed(ChangedLine{1, std::string(rules_.comment_mark()), 1, false});
  else
    out_.write_commented(rules_.comment_mark());
  add_to_result(1);
  following_ = Following::comment;
  return true;
}

bool SectionRewrite::comment_line() {
  if (editor_.takes_back_comments) {
    const LineView& v = line_.view();
    std::string_view commented = line_.text().substr(v.marker_end);
    const LineView behind = forms_.behind_mark(v, commented, line_.whole());
    const bool below_uncommented = following_ == Following::uncomment && below_key_;
    if (below_uncommented) {
      // A commented-out line that went on the value of the line made a
      // key line again loses its mark with it, whatever it names.
      if (!behind.continues_known) return false;
      if (comments_out_continuation(v, commented, behind)) {
        std::optional<ChangedLine> change = rules_.uncommented(v, line_.text());
        if (!change) return false;
        write_held();
        out_.write_changed(*change);
        return true;
      }
    }
    Match comments_out = comments_out_key(behind, commented);
    if (comments_out == Match::undecided) return false;
    std::optional<ChangedLine> change;
    std::size_t made_depth = behind.depth;
    if (comments_out == Match::yes) {
      change = forms_.key_line_again(v, line_.text());
      if (!change) return false;
      LineView made = forms_.view_of_change(*change, line_.text());
      made_depth = made.depth;
      if (!stands_as_key(made)) comments_out = Match::no;
    }
    // Where values span lines the key line and the lines of its value are
    // held until the value ends: only then is it known whether the line
    // behind them would go on it.
    if (comments_out == Match::yes && value_may_go_on(behind)) {
      write_held();
      start_pair();
      pair_.uncomment = true;
      key_indent_ = made_depth;
      return true;
    }
    if (comments_out == Match::yes) {
      // The line becomes a key line again, so it takes its place after the
      // blank lines held before it, as any key line does.
      write_held();
      out_.write_changed(*change);
      add_to_result(1);
      following_ = Following::uncomment;
      below_key_ = true;
      key_indent_ = made_depth;
      return true;
    }
    // Inside a value that spans lines a comment is left as it is, and the
    // value goes on below it; a commented-out key line of its own ends
    // what is taken back.
    if (below_uncommented && lies_inside(LineKind::comment) && !comments_out_own_key(behind)) {
      write_held();
      out_.copy_line();
      return true;
    }
  }
  // A comment inside a value that spans lines leaves what becomes of the
  // value's lines as it was.
  if (!lies_inside(LineKind::comment) || following_ == Following::uncomment)
    following_ = Following::none;
  write_held();
  out_.copy_line();
  return true;
}

Match SectionRewrite::comments_out_key(const LineView& v, std::string_view text) const {
  if (v.kind != LineKind::key) return Match::no;
  Match name = name_match(v, text, key_);
  if (name != Match::yes) return name;
  if (v.delimiter_at == npos) return Match::no;
  // Where values span lines the whole value is compared, once its lines
  // have been seen.
  if (!editor_.compares_values || value_may_go_on(v)) return Match::yes;
  return value_match(v, text, wanted_value_);
}

bool SectionRewrite::stands_as_key(const LineView& made) const {
  return !below_key_ || entries_.joins_value(made, key_indent_) != Match::yes;
}

bool SectionRewrite::comments_out_continuation(const LineView& v, std::string_view commented,
                                               const LineView& behind) const {
  // Where values span lines, a comment whose mark is indented deeper than
  // the key line lies inside the value as a comment, whatever it holds.
  if (lies_inside(LineKind::comment) && v.depth > key_indent_) return false;
  return continues_key(behind) && forms_.marks_continuation(commented, behind.depth - v.depth);
}

bool SectionRewrite::comments_out_own_key(const LineView& behind) const {
  return behind.kind == LineKind::key && behind.delimiter_at != npos && behind.depth <= key_indent_;
}

void SectionRewrite::resolve_uncomment() {
  pair_.uncomment = false;
  bool equal =
      (!editor_.compares_values || equal_ignoring_ascii_case(pair_.value(), wanted_value_)) &&
      !pair_.captures_next;
  for (const PairLine& line : pair_.lines()) {
    bool of_value = line.of_value();
    if (!equal || !of_value) {
      write_as_it_lies(line);
      continue;
    }
    LineView v = rules_.view(line.text, true);
    std::optional<ChangedLine> change = line.role == HeldEntry::Role::key
                                            ? forms_.key_line_again(v, line.text)
                                            : rules_.uncommented(v, line.text);
    out_.write_new_line(applied_to(*change, line.text, rules_.runs()));
  }
  pair_.clear_lines();
  if (equal) add_to_result(1);
  below_key_ = equal;
  following_ = Following::none;
}

}  // namespace quill::profile
