// The pair editors: add, delete or comment out the line of a key whose
// value equals the caller's, the whole value compared where it goes on
// over lines.
#include "profile/pass/section_rewrite.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

bool SectionRewrite::pair_test() {
  const LineView& v = line_.view();
  if (v.delimiter_at == npos) {
    // No value: the search goes on.
    write_held();
    out_.copy_line();
    return true;
  }
  if (value_may_go_on(v)) {
    write_held();
    start_pair();
    return true;
  }
  Match equal = value_match(v, line_.text(), wanted_value_);
  if (equal == Match::undecided) {
    // A value that runs to the line's end is compared as it is read,
    // and the line then written again from where it lies.
    if (!v.value_runs_to_end || !in_.seekable()) return false;
    write_held();
    pair_test_streamed();
    return true;
  }
  write_held();
  if (equal == Match::yes)
    pair_matched();
  else
    out_.copy_line();
  return true;
}

void SectionRewrite::start_pair() {
  if (!line_.taken()) line_.take_whole();
  std::string_view text = key_text(line_.view(), line_.text());
  LineView v = line_.view().kind == LineKind::comment
                   ? forms_.behind_mark(line_.view(), text, true)
                   : rules_.view(text, true);
  pair_.start(v.value.of(text));
  below_key_ = true;
  key_indent_ = v.depth;
  keep_pair_line(HeldEntry::Role::key);
}

std::string_view SectionRewrite::key_text(const LineView& v, std::string_view text) {
  return v.kind == LineKind::comment ? text.substr(v.marker_end) : text;
}

bool SectionRewrite::goes_on_pair(const LineView& v) const {
  if (v.kind == LineKind::blank) return true;
  if (!pair_.uncomment) return v.kind == LineKind::comment || continues_key(v);
  if (v.kind != LineKind::comment) return false;
  std::string_view commented = line_.text().substr(v.marker_end);
  return !comments_out_own_key(forms_.behind_mark(v, commented, true));
}

bool SectionRewrite::hold_pair_line() {
  if (!line_.taken()) line_.take_whole();
  const LineView& v = line_.view();
  bool piece = v.kind != LineKind::blank && v.kind != LineKind::comment;
  std::string_view text = line_.text();
  if (pair_.uncomment && v.kind == LineKind::comment) {
    text = key_text(v, text);
    piece = comments_out_continuation(v, text, forms_.behind_mark(v, text, true));
  }
  if (!piece) {
    if (v.kind == LineKind::blank) pair_.blank_between();
    keep_pair_line(HeldEntry::Role::between);
    return true;
  }
  // A line of the value: what lay between it and the line above is
  // inside the value.
  pair_.add_piece(rules_.given_value(text));
  keep_pair_line(HeldEntry::Role::value);
  return true;
}

void SectionRewrite::keep_pair_line(HeldEntry::Role role) {
  out_.skip_line();
  if (!pair_.keep(role, line_.raw(), in_.line_end(), line_.text())) {
    outcome_.complete = false;
    outcome_.held_limit = true;
  }
}

void SectionRewrite::resolve_pair() {
  pair_.stop();
  if (pair_.rewrite) return resolve_rewrite();
  if (pair_.uncomment) return resolve_uncomment();
  bool equal = equal_ignoring_ascii_case(pair_.value(), wanted_value_);
  bool drop = equal && editor_.on_equal == OnEqualValue::drop;
  bool comment = equal && editor_.on_equal == OnEqualValue::comment;
  out_.settle();
  for (const PairLine& line : pair_.lines()) {
    bool of_value = line.of_value();
    if (of_value && drop) continue;
    if (line.role == HeldEntry::Role::inside && drop) continue;
    std::string_view bytes = line.bytes;
    if (line.role == HeldEntry::Role::value && comment) {
      out_.out().write_raw(
          forms_.continuation_comment_mark(rules_.view(line.text, true), line.text));
    } else if (of_value && comment) {
      if (forms_.commented_behind_blank(rules_.view(line.text, true), line.text)) {
        // The bytes up to the blank go in front of the mark (stray CRs
        // lie among them as in the file).
        std::size_t blank_end = bytes.find(' ') + 1;
        out_.out().write_raw(bytes.substr(0, blank_end));
        bytes.remove_prefix(blank_end);
      }
      out_.out().write_raw(rules_.comment_mark());
    }
    out_.out().write_raw(bytes);
    out_.out().write_raw(line.end);
    out_.set_open_line(line.end.empty());
  }
  pair_.clear_lines();
  if (equal && editor_.on_equal != OnEqualValue::comment) finish(Following::none);
  if (!equal || comment) below_key_ = false;
}

void SectionRewrite::pair_matched() {
  if (editor_.on_equal == OnEqualValue::keep) {
    out_.copy_line();
    finish(Following::keep);
  } else if (editor_.on_equal == OnEqualValue::drop) {
    out_.skip_line();
    finish(Following::drop);
  } else {
    out_.write_commented(rules_.comment_mark());
    following_ = Following::comment;
  }
}

void SectionRewrite::pair_test_streamed() {
  const RunRules& runs = rules_.runs();
  long long start = in_.line_offset();
  bool in_value = false;
  bool equal = true;
  bool text_ended = false;
  std::size_t matched = 0;
  in_.consume_line(
      [&](std::string_view piece) {
        for (char c : piece) {
          if (!equal || text_ended) return;
          if (!in_value) {
            if (runs.white.has(c)) continue;
            in_value = true;
          }
          if (c == '\r') continue;
          if (c == '\0') {
            text_ended = true;
            return;
          }
          if (matched == wanted_value_.size() ||
              fold_ascii(c) != fold_ascii(wanted_value_[matched])) {
            equal = false;
            return;
          }
          ++matched;
        }
      },
      line_.raw_index(line_.view().delimiter_at) + 1);
  equal = equal && matched == wanted_value_.size();
  long long end = in_.position();
  long long content_end = end - static_cast<long long>(in_.line_end().size());
  bool copied = true;
  if (!equal || editor_.on_equal == OnEqualValue::keep) {
    out_.settle();
    copied = in_.copy_again(out_.out(), start, end);
    out_.set_open_line(in_.line_end().empty());
    if (equal) finish(Following::keep);
  } else if (editor_.on_equal == OnEqualValue::drop) {
    finish(Following::drop);
  } else {
    following_ = Following::comment;
    out_.settle();
    out_.out().write_raw(rules_.comment_mark());
    copied = in_.copy_again(out_.out(), start, content_end);
    out_.end_changed_line();
  }
  if (!copied) outcome_.complete = false;
}

}  // namespace quill::profile
