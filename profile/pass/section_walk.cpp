// The section rewrite's part in the one walk of the text (section_pass.h):
// how far the pass copies in bulk before the next line, how much of a line
// is looked at, and, once the change is made, the walk of the lines below the
// changed key line that still belong to it.
#include "profile/pass/section_rewrite.h"

namespace quill::profile {

bool SectionRewrite::reach_line(SectionPass&) {
  if (finished_) {
    // Below the changed key line, the lines that continued it are walked.
    if (!tail_started_) {
      tail_started_ = true;
      tail_ = tail_for();
    }
    if (tail_ != Tail::none && !tail_over_) return true;
    if (!every_line_ || !outcome_.complete) return false;
    resume();
  }
  // While a model of the file's key lines is to be learned, each line
  // before the section is looked at.
  const HeaderStart* start = rules_.header_start();
  return in_target_ || !start || learning() || copy_to_candidate(*start);
}

CurrentLine::Detail SectionRewrite::detail() const {
  return in_target_ || learning() || finished_ ? CurrentLine::Detail::all
                                               : CurrentLine::Detail::class_only;
}

bool SectionRewrite::line(SectionPass& pass) {
  if (finished_) {
    if (tail_line()) return true;
    if (!every_line_ || !outcome_.complete) return false;
    // The line that ended the walk below the changed line is looked at as
    // any other.
    resume();
    return line(pass);
  }
  if (!decide()) {
    if (!line_.whole()) line_.take_whole();
    if (!decide()) out_.copy_line();
  }
  return outcome_.complete;
}

void SectionRewrite::resume() {
  finished_ = false;
  tail_ = Tail::none;
  tail_started_ = false;
  tail_over_ = false;
  following_ = Following::none;
  below_key_ = false;
}

RewriteOutcome SectionRewrite::run() {
  pass_.walk(*this);
  if (!outcome_.complete && !tail_started_) return outcome_;
  if (pair_.collecting()) resolve_pair();
  if (finished_) {
    if (!tail_over_) end_tail();
    if (outcome_.complete) pass_.copy_rest();
  } else
    end_of_input();
  pass_.end_text();
  return outcome_;
}

SectionRewrite::Tail SectionRewrite::tail_for() const {
  if (following_ == Following::drop) return Tail::drop;
  if (following_ == Following::append) return Tail::append;
  if (pending_.held()) return Tail::pending;
  return Tail::none;
}

bool SectionRewrite::tail_line() {
  bool goes_on = false;
  switch (tail_) {
    case Tail::drop:
      goes_on = drop_continuation();
      break;
    case Tail::append:
      goes_on = append_behind_value();
      break;
    case Tail::pending:
      goes_on = write_pending_before_value();
      break;
    case Tail::none:
      break;
  }
  if (!goes_on) tail_over_ = true;
  return goes_on;
}

void SectionRewrite::end_tail() {
  if (!tail_started_) tail_ = tail_for();
  tail_over_ = true;
  switch (tail_) {
    case Tail::drop:
      return end_drop();
    case Tail::append:
      return end_append();
    case Tail::pending:
      write_pending(false);
      write_held();
      return;
    case Tail::none:
      return;
  }
}

}  // namespace quill::profile
