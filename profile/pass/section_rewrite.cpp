#include "profile/pass/section_rewrite.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "profile/rules/value_pieces.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

SectionRewrite::SectionRewrite(PhysicalLines& in, platform::TextOutput& out, const Editor& editor,
                               const char* section, const char* key, const char* value,
                               const LineRules& rules, std::string_view file_key_model)
    : in_(in),
      editor_(editor),
      rules_(rules),
      section_(rules.given_name(section)),
      key_(rules.given_name(key ? key : "")),
      value_(value ? value : ""),
      wanted_value_(rules.value_as_compared(value_)),
      entries_(rules.entries()),
      forms_(rules),
      multi_line_(values_go_on() && value_.find('\n') != std::string_view::npos),
      written_(editor.quotes_value ? quoted_value() : std::string(value_)),
      pieces_(value_pieces(written_)),
      style_(rules, file_key_model),
      pending_(rules),
      pass_(in, out, rules,
            std::max(LineReader::rewrite_look, section_.size() + key_.size() + value_.size() + 64)),
      line_(pass_.line()),
      out_(in, out, line_, rules.runs()),
      held_(pass_.held()) {
  // Editors that count the lines they change count from none.
  if (editor.counts_changes)
    outcome_.result_count = 0;
  else
    outcome_.result_count = value ? saturated_count(value_.size()) : 1;
}

std::string SectionRewrite::as_read(std::string_view value) const {
  return value_as_read(value, rules_);
}

bool SectionRewrite::copy_to_candidate(const HeaderStart& start) {
  bool found = pass_.copy_to_header(
      start, [&](std::string_view bytes) { return rules_.header_may_name(bytes, section_); });
  // A last line without a line end gets one before a new section.
  if (!found && pass_.ended_open_line()) out_.set_open_line(true);
  return found;
}

bool SectionRewrite::decide() {
  const LineView& v = line_.view();
  if (!v.class_known) return false;
  if (!in_target_) return line_outside();
  if (pair_.collecting()) {
    if (!v.continues_known) return false;
    if (pair_.uncomment && v.kind == LineKind::comment && !line_.whole()) return false;
    if (goes_on_pair(v)) return hold_pair_line();
    // The value has ended: the pair test is decided, and this line is
    // handled as it would have been.
    pair_.captures_next = pair_.uncomment && v.kind != LineKind::header && continues_key(v);
    resolve_pair();
    if (!outcome_.complete) return true;
    if (finished_) {
      // A line taken into memory is no longer in the input: copied here.
      if (line_.taken()) out_.copy_line();
      return true;
    }
  }
  if (v.kind == LineKind::comment) {
    bool done = comment_line();
    // Where values span lines, a comment line does not end one.
    if (done && following_ != Following::uncomment && !lines_inside()) below_key_ = false;
    return done;
  }
  if (editor_.writes_at_head) {
    // Where values span lines, blank lines at the head of the section are
    // passed as comments are: a line indented deeper below them would go
    // on the new key's value.
    if (lines_inside() && v.kind == LineKind::blank) {
      blank_line();
      return true;
    }
    // The key line at the head of the section, in front of any line but
    // the comments that open it; where values span lines, as deep as the
    // line it stands in front of, which would otherwise go on its value.
    if (values_go_on() && !v.continues_known) return false;
    write_key_line(values_go_on() && v.continues ? line_.text().substr(0, v.indent) : "");
    write_held();
    out_.copy_line();
    finished_ = true;
    return true;
  }
  if (below_key_) {
    // Whether a long indented line that holds no key goes on the key above
    // matters only where the key's lines follow its change: elsewhere it is
    // copied either way, and is not taken into memory to tell.
    if (!v.continues_known &&
        (following_ != Following::none || v.kind != LineKind::continuation))
      return false;
    if (!v.continues_known || continues_key(v)) {
      continuation_line();
      return true;
    }
  }
  // Nor does a blank line: the lines below it may still go on the value.
  if (lines_inside() && v.kind == LineKind::blank) {
    blank_line();
    return true;
  }
  below_key_ = false;
  following_ = Following::none;
  switch (v.kind) {
    case LineKind::blank:
      blank_line();
      return true;
    case LineKind::continuation:
      line_in_place();
      return true;
    case LineKind::header:
      // The target section ends here.
      finished_ = true;
      if (editor_.adds_missing) write_key_line();
      write_held();
      out_.copy_line();
      return true;
    default:
      return content_line();
  }
}

bool SectionRewrite::line_outside() {
  const LineView& v = line_.view();
  if (learning() && v.kind == LineKind::key) {
    if (v.delimiter_at == npos && !line_.whole()) return false;
    style_.saw_file_line(v, line_.text());
  }
  if (v.kind == LineKind::header) {
    Match names = name_match(v, line_.text(), section_);
    if (names == Match::undecided) return false;
    in_target_ = names == Match::yes;
  }
  if (in_target_ && editor_.drops_section)
    out_.skip_line();
  else
    out_.copy_line();
  return true;
}

bool SectionRewrite::content_line() {
  const LineView& v = line_.view();
  // Where values span lines, a line without a delimiter holds no value
  // for lines to continue.
  below_key_ = v.kind == LineKind::key && (!needs_delimiter() || v.delimiter_at != npos);
  key_indent_ = v.depth;
  if (v.kind == LineKind::key) style_.saw_section_line(v, line_.text());
  if (editor_.drops_section) {
    write_held();
    out_.skip_line();
    return true;
  }
  // Where values span lines, a line without a delimiter is no key line:
  // it stays as it is, as reads pass it over.
  if (needs_delimiter() && v.delimiter_at == npos) {
    if (!line_.whole()) return false;
    write_held();
    out_.copy_line();
    return true;
  }
  Match names = name_match(v, line_.text(), key_);
  if (names == Match::undecided) return false;
  if (names == Match::no) {
    write_held();
    out_.copy_line();
    return true;
  }
  return line_of_key();
}

bool SectionRewrite::line_of_key() { return (this->*editor_.key_line)(); }

bool SectionRewrite::leave_key_line() {
  write_held();
  out_.copy_line();
  return true;
}

bool SectionRewrite::write_change(const std::optional<ChangedLine>& change, bool old_value_behind,
                                  Following following) {
  if (!change) return false;
  write_held();
  if (editor_.quotes_value) add_to_result(2);
  if (multi_line_)
    hold_changed_line(*change, old_value_behind);
  else
    out_.write_changed(*change);
  finish(following);
  return true;
}

bool SectionRewrite::hold_as_it_lies() {
  held_.begin_line();
  if (line_.taken())
    held_.keep(line_.raw());
  else
    in_.consume_line([&](std::string_view piece) { held_.keep(piece); });
  held_.keep(in_.line_end());
  if (held_.overflowed()) {
    outcome_.complete = false;
    outcome_.held_limit = true;
    return false;
  }
  held_.hold_line();
  return true;
}

void SectionRewrite::settle_below_key() {
  const LineView& v = line_.view();
  if ((!v.continues_known || !v.class_known) && !line_.whole()) line_.take_whole();
}

bool SectionRewrite::inside_value_without_piece() const {
  LineKind kind = line_.view().kind;
  return lines_inside() && (kind == LineKind::blank || kind == LineKind::comment);
}

void SectionRewrite::write_as_it_lies(const PairLine& line) {
  out_.settle();
  out_.out().write_raw(line.bytes);
  out_.out().write_raw(line.end);
  out_.set_open_line(line.end.empty());
}

void SectionRewrite::finish(Following following) {
  finished_ = true;
  following_ = following;
}

void SectionRewrite::continuation_line() {
  switch (following_) {
    case Following::drop:
      out_.skip_line();
      break;
    case Following::comment:
      write_held();
      out_.write_commented(forms_.continuation_comment_mark(line_.view(), line_.text()));
      break;
    default:
      line_in_place();
      break;
  }
}

bool SectionRewrite::all_white(std::string_view bytes) const {
  const ByteSet& white = rules_.runs().white;
  return std::all_of(bytes.begin(), bytes.end(), [&](char c) { return white.has(c); });
}

void SectionRewrite::blank_line() {
  if (!all_white(line_.raw())) return line_in_place();
  held_.begin_line();
  // Whole lines of white space are the common case; a long one is
  // examined piece by piece, and its end decides.
  bool white = true;
  if (line_.taken()) {
    held_.keep(line_.raw());
  } else {
    bool complete = line_.complete();
    in_.consume_line([&](std::string_view piece) {
      if (white && !complete && !all_white(piece)) white = false;
      held_.keep(piece);
    });
  }
  held_.keep(in_.line_end());
  if (held_.overflowed()) {
    outcome_.complete = false;
    outcome_.held_limit = true;
    return;
  }
  if (white) return held_.hold_line();
  // Text after all: the held lines, then this one as it lies.
  if (editor_.drops_section)
    held_.drop_line();
  else
    held_.hold_line();
  write_held();
  if (!editor_.drops_section) out_.set_open_line(in_.line_end().empty());
}

void SectionRewrite::line_in_place() {
  write_held();
  if (editor_.drops_section) return out_.skip_line();
  out_.copy_line();
}

void SectionRewrite::write_held() {
  if (!held_.write(out_.out())) outcome_.complete = false;
}

void SectionRewrite::add_to_result(std::size_t n) {
  outcome_.result_count = saturated_count(static_cast<std::size_t>(outcome_.result_count) + n);
}

void SectionRewrite::write_key_line(std::string_view indent) {
  std::string line(indent);
  if (!multi_line_) return out_.write_new_line(line + new_key_line(written_));
  pending_.set_tail(pieces_.begin() + 1, pieces_.end());
  pending_.hold(line + new_key_line(pieces_.front()), !piece_has_text(pieces_.front()));
  write_pending(false);
}

std::string SectionRewrite::new_key_line(std::string_view value_text) {
  return style_.make(key_, value_text, outcome_.styled_by_file);
}

void SectionRewrite::end_of_input() {
  if (editor_.adds_missing) {
    if (!in_target_) out_.write_header(rules_.header_line(section_));
    write_key_line();
  }
  // Blank lines that end the last section stay behind its last line.
  write_held();
}

}  // namespace quill::profile
