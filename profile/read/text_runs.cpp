#include "profile/read/text_runs.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

void RunNameMatch::operator()(std::string_view run) {
  for (char c : run) {
    if (!equal_) return;
    if (ends_.has(c)) {
      if (!started_) continue;
      // End bytes inside the name must match it; trailing ones need not.
      if (!ends_differ_ && tentative_ < wanted_.size() && wanted_[tentative_] == c)
        ++tentative_;
      else
        ends_differ_ = true;
      continue;
    }
    started_ = true;
    if (ends_differ_ || tentative_ >= wanted_.size() || !same_byte(wanted_[tentative_], c)) {
      equal_ = false;
      return;
    }
    seen_ = ++tentative_;
  }
}

void ValueShape::commented_run(std::string_view run) {
  const bool opened = rules_.quotes.has(first_);
  for (std::size_t i = 0; i < run.size(); ++i) {
    const char c = run[i];
    const std::size_t at = size_ + i;
    if (opened && at > 0 && c == first_) {
      // A later quote: what stood behind an earlier one is inside the value.
      cut_ = npos;
    } else if (cut_ != npos) {
      continue;
    } else if (rules_.comment.has(c)) {
      cut_ = at;
      continue;
    } else if (rules_.value_end.has(c)) {
      continue;
    }
    text_end_ = at + 1;
    last_ = c;
  }
  size_ += run.size();
}

void ValueShape::operator()(std::string_view run) {
  if (run.empty()) return;
  if (size_ == 0) first_ = run[0];
  if (!rules_.comment.empty()) return commented_run(run);
  for (std::size_t i = run.size(); i > 0; --i) {
    if (!rules_.value_end.has(run[i - 1])) {
      text_end_ = size_ + i;
      last_ = run[i - 1];
      break;
    }
  }
  size_ += run.size();
}

std::size_t ValueShape::begin() const {
  return text_end_ > 1 && rules_.quotes.has(first_) && last_ == first_ ? 1 : 0;
}

std::size_t ValueShape::end() const { return text_end_ - begin(); }

}  // namespace quill::profile
