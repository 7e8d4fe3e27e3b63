// The value editors: set, quoted, insert, append and blind write, and the
// values they write over several lines.
#include "profile/pass/section_rewrite.h"

#include "profile/rules/value_pieces.h"

namespace quill::profile {

// A new value stands alone: the lines that continued the key line go.
bool SectionRewrite::set_key_line() {
  if (values_go_on()) {
    // The old value is read whole first: a write of the value the key has
    // changes no byte.
    write_held();
    start_pair();
    pair_.rewrite = true;
    return true;
  }
  const LineView& v = line_.view();
  // A write of the value a read gives, under the key's own spelling,
  // changes no byte: the key line and the lines that continue it stay.
  std::string_view text = line_.text();
  if (v.whole && v.name.of(text) == key_ && v.value.of(text) == written_) {
    write_held();
    if (editor_.quotes_value) add_to_result(2);
    out_.copy_line();
    finish(Following::keep);
    return true;
  }
  return write_change(
      rules_.replaced(v, text, key_, multi_line_ ? pieces_.front() : written_), false,
      Following::drop);
}

// A value put in front of the old one keeps the lines that continue it.
bool SectionRewrite::insert_key_line() {
  const LineView& v = line_.view();
  std::string_view text = line_.text();
  if (multi_line_)
    return write_change(rules_.replaced(v, text, key_, pieces_.front()), true, Following::keep);
  return write_change(rules_.inserted(v, text, key_, value_), true, Following::keep);
}

// A value put behind the old one: behind its last line, where the value
// goes on over lines.
bool SectionRewrite::append_key_line() {
  if (values_go_on()) return append_to_key_line();
  return write_change(rules_.appended(line_.view(), line_.text(), value_), false, Following::keep);
}

void SectionRewrite::hold_changed_line(const ChangedLine& change, bool old_value_behind) {
  std::string line = applied_to(change, line_.text(), rules_.runs());
  pending_.set_tail(pieces_.begin() + 1, pieces_.end());
  if (old_value_behind) {
    // The old value goes on the line of the last piece: where that piece
    // holds no text and the old value begins with a comment mark, the
    // line would read as a comment. The write is refused.
    std::string& last = pending_.last_piece();
    last += line_.view().value.of(line_.text());
    LineView joined = rules_.view(last, true);
    if (joined.kind == LineKind::comment) {
      outcome_.comment_begun = last[joined.marker_end - 1];
      outcome_.complete = false;
    }
  }
  pending_.hold(std::move(line), !piece_has_text(pieces_.front()));
  out_.skip_line();
}

void SectionRewrite::write_pending(bool value_goes_on) {
  if (std::optional<std::string> text = pending_.take(value_goes_on)) out_.write_new_line(*text);
}

bool SectionRewrite::write_pending_before_value() {
  settle_below_key();
  if (inside_value_without_piece()) return hold_as_it_lies();
  bool goes_on = continues_key(line_.view());
  if (goes_on) pending_.learn_indent(line_.text());
  write_pending(goes_on);
  write_held();
  if (line_.taken()) out_.copy_line();
  return false;
}

bool SectionRewrite::append_to_key_line() {
  if (!line_.taken()) line_.take_whole();
  std::optional<ChangedLine> change = rules_.appended(line_.view(), line_.text(), pieces_.front());
  if (!change) return false;
  write_held();
  pending_.set_tail(pieces_.begin() + 1, pieces_.end());
  pending_.original = std::string(line_.raw()) + std::string(in_.line_end());
  pending_.hold(applied_to(*change, line_.text(), rules_.runs()), false);
  finish(Following::append);
  return true;
}

bool SectionRewrite::append_behind_value() {
  settle_below_key();
  if (inside_value_without_piece()) return hold_as_it_lies();
  std::string_view text = line_.text();
  if (!continues_key(line_.view())) {
    end_append();
    return false;
  }
  pending_.learn_indent(text);
  if (!line_.taken()) line_.take_whole();
  text = line_.text();
  // The line held is not the value's last: it stays as it lay.
  out_.settle();
  out_.out().write_raw(pending_.original);
  write_held();
  pending_.original = std::string(line_.raw()) + std::string(in_.line_end());
  const ByteSet& value_end = rules_.runs().value_end;
  std::size_t end = text.size();
  while (end > 0 && value_end.has(text[end - 1])) --end;
  std::string line(text.substr(0, end));
  line += pieces_.front();
  line += text.substr(end);
  pending_.replace_line(std::move(line));
  return true;
}

void SectionRewrite::end_append() {
  write_pending(false);
  write_held();
  // A line taken into memory is no longer in the input: copied here.
  if (line_.taken()) out_.copy_line();
}

std::string SectionRewrite::quoted_value() const {
  std::string quoted = "\"";
  quoted += value_;
  quoted += '"';
  return quoted;
}

void SectionRewrite::resolve_rewrite() {
  pair_.rewrite = false;
  finish(Following::none);
  if (editor_.quotes_value) add_to_result(2);
  out_.settle();
  if (pair_.value() == as_read(written_)) {
    for (const PairLine& line : pair_.lines()) write_as_it_lies(line);
    pair_.clear_lines();
    return;
  }
  const PairLine& key_line = pair_.lines().front();
  LineView v = rules_.view(key_line.text, true);
  std::optional<ChangedLine> change =
      rules_.replaced(v, key_line.text, key_, multi_line_ ? pieces_.front() : written_);
  std::string line = applied_to(*change, key_line.text, rules_.runs());
  for (const PairLine& held : pair_.lines())
    if (held.role == HeldEntry::Role::value) {
      pending_.learn_indent(held.text);
      break;
    }
  if (multi_line_) {
    pending_.set_tail(pieces_.begin() + 1, pieces_.end());
    pending_.hold(std::move(line), !piece_has_text(pieces_.front()));
    write_pending(false);
  } else {
    out_.write_new_line(line);
  }
  for (const PairLine& held : pair_.lines())
    if (held.role == HeldEntry::Role::between) write_as_it_lies(held);
  pair_.clear_lines();
}

}  // namespace quill::profile
