// Names and values that arrive in runs of any size, read under a rule
// set's RunRules without holding the text: for names and values longer
// than one look at a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "profile/rules/line_rules.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

// The bytes dropped at a name's ends under rules: none where the name is
// compared exactly.
inline const ByteSet& name_ends_of(const RunRules& rules, bool exact) {
  static constexpr ByteSet no_bytes{};
  return exact ? no_bytes : rules.name_ends;
}

// Compares a name arriving in runs with a wanted name (given as the rules
// give names), ignoring ASCII case and the bytes the rules drop at the
// name's ends; or, exact, byte for byte.
class RunNameMatch {
 public:
  RunNameMatch(const RunRules& rules, std::string_view wanted, bool exact = false)
      : ends_(name_ends_of(rules, exact)), wanted_(wanted), exact_(exact) {}
  void operator()(std::string_view run);
  bool matched() const { return equal_ && seen_ == wanted_.size(); }

 private:
  bool same_byte(char a, char b) const { return exact_ ? a == b : fold_ascii(a) == fold_ascii(b); }

  const ByteSet& ends_;
  std::string_view wanted_;
  bool exact_;
  std::size_t seen_ = 0;       // bytes matched up to the last byte that is no end byte
  std::size_t tentative_ = 0;  // bytes matched including the end bytes since
  bool started_ = false;       // a byte that is no end byte has arrived
  bool ends_differ_ = false;   // the end bytes since do not continue the name
  bool equal_ = true;
};

// Passes runs on to sink without the bytes the rules drop at a name's
// ends (none where the name is exact). Such bytes are held until a later
// one shows that they stand inside the name.
template <typename Sink>
class TrimmedRuns {
 public:
  TrimmedRuns(const RunRules& rules, Sink& sink, bool exact = false)
      : ends_(name_ends_of(rules, exact)), sink_(sink) {}
  void operator()(std::string_view run) {
    std::size_t begin = 0;
    if (!started_) {
      while (begin < run.size() && ends_.has(run[begin])) ++begin;
      if (begin == run.size()) return;
      started_ = true;
    }
    std::size_t end = run.size();
    while (end > begin && ends_.has(run[end - 1])) --end;
    if (end == begin) {
      held_.append(run.substr(begin));
      return;
    }
    if (!held_.empty()) {
      sink_(std::string_view(held_));
      held_.clear();
    }
    sink_(run.substr(begin, end - begin));
    held_.append(run.substr(end));
  }

 private:
  const ByteSet& ends_;
  Sink& sink_;
  std::string held_;
  bool started_ = false;
};

// The shape of a value arriving in runs, the white space in front of it
// already passed: enough to tell which of its bytes the rules keep.
class ValueShape {
 public:
  explicit ValueShape(const RunRules& rules) : rules_(rules) {}
  void operator()(std::string_view run);
  // The bytes kept, as offsets into the arriving text: without the bytes
  // the rules drop at its end and one pair of quotes around it.
  std::size_t begin() const;
  std::size_t end() const;

 private:
  // A run where a comment byte may end the value.
  void commented_run(std::string_view run);

  const RunRules& rules_;
  std::size_t cut_ = npos;  // where a comment begins the value's end, if it has
  std::size_t size_ = 0;
  std::size_t text_end_ = 0;  // one past the last byte kept at the end
  char first_ = '\0';
  char last_ = '\0';  // the last byte kept at the end
};

// Passes on the bytes of runs that lie in [begin, end), counted over all
// runs.
template <typename Sink>
class RunWindow {
 public:
  RunWindow(Sink& sink, std::size_t begin, std::size_t end) : sink_(sink), begin_(begin), end_(end) {}
  void operator()(std::string_view run) {
    std::size_t from = at_ < begin_ ? begin_ - at_ : 0;
    std::size_t to = at_ + run.size() > end_ ? (end_ > at_ ? end_ - at_ : 0) : run.size();
    if (from < to) sink_(run.substr(from, to - from));
    at_ += run.size();
  }

 private:
  Sink& sink_;
  std::size_t begin_;
  std::size_t end_;
  std::size_t at_ = 0;
};

}  // namespace quill::profile
