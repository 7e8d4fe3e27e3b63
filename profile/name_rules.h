// How the text of a profile line is read: its class, the section name of a
// header, the key name and value of a key line, how names given by a caller
// compare with them, and how a changed key line is written.
//
// Two sets of rules:
//  - exact (the default): a line's first byte decides its class, nothing is
//    trimmed but the white space in front of a value;
//  - trim: white space in front of a line is ignored for its class, white
//    space around section names, key names and values is ignored, and one
//    pair of matching quotes around a value is removed. A changed key line
//    keeps its indentation and the blanks around its "=".
// In both, names compare ignoring ASCII letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "profile/text_conventions.h"

namespace quill::profile {

// The reader's class of a line.
enum class LineClass : std::uint8_t {
  comment,   // ";"
  indented,  // begun by white space: no header, no key (exact rules only)
  header,    // "["
  plain,     // anything else, the empty line included: may be a key line
};

// Where the parts of a key line lie, as offsets into the line. A line
// without "=" has equals == npos and an empty value at its end.
struct KeyLineLayout {
  static constexpr std::size_t npos = std::string_view::npos;
  std::size_t name_begin = 0;   // after the indentation
  std::size_t name_end = 0;     // after the name, before the blanks in front of "="
  std::size_t equals = npos;    // the first "="
  std::size_t value_begin = 0;  // the value's first byte (behind an opening quote)
  std::size_t value_end = 0;    // one past its last byte (at a closing quote)
};

class NameRules {
 public:
  static constexpr NameRules exact() { return NameRules(Kind::exact); }
  static constexpr NameRules trim() { return NameRules(Kind::trim); }

  bool trims() const { return kind_ == Kind::trim; }
  // Under the exact rules a header line begins with "[", so a search for a
  // header may look at first bytes only.
  bool headers_start_lines() const { return kind_ == Kind::exact; }

  LineClass line_class(std::string_view line) const;
  // The indentation that the class test passes over (none under exact rules).
  std::size_t indentation(std::string_view line) const;

  // The section name of a header line (the line as read, indentation
  // included): the text after its "[" up to the first "]" or the end.
  std::string_view section_name(std::string_view header_line) const;
  // The key name of a line: the text before its first "=", or the whole
  // line when it has none.
  std::string_view key_name(std::string_view line) const;
  // The value of a key line; empty when the line has no "=" or nothing
  // stands after it.
  std::string_view value(std::string_view line) const;
  // A section or key name as a caller gave it, ready to compare.
  std::string_view given_name(std::string_view name) const;
  // A value as a caller gave it, ready to compare with a line's value.
  std::string_view given_value(std::string_view value) const;

  // The header line names section / the line is a line of key / the line's
  // value equals value: each ignoring ASCII case.
  bool section_matches(std::string_view header_line, std::string_view section) const;
  bool key_matches(std::string_view line, std::string_view key) const;
  bool pair_matches(std::string_view line, std::string_view value) const;

  KeyLineLayout layout(std::string_view line) const;

  // The key line that replaces line: key "=" value_text (value_text as it is
  // to be written, quotes included). Under trim rules the line's indentation
  // and the blanks around its "=" stay.
  std::string replaced_line(std::string_view line, std::string_view key,
                            std::string_view value_text) const;
  // line with value put in front of its old value; the key in the caller's
  // letter case. A line without "=" gets "=" and the value.
  std::string inserted_line(std::string_view line, std::string_view key,
                            std::string_view value) const;
  // line with value put behind its old value (inside closing quotes and in
  // front of trailing blanks under trim rules).
  std::string appended_line(std::string_view line, std::string_view value) const;

 private:
  enum class Kind : std::uint8_t { exact, trim };
  explicit constexpr NameRules(Kind kind) : kind_(kind) {}
  Kind kind_;
};

// --- Text that arrives in runs ---
// The streaming reader hands a name or a value on in runs of any size;
// these follow the same rules without holding the text.

// Compares a name arriving in runs with a wanted name, ignoring ASCII case;
// under trim rules white space around the arriving name is ignored (give
// the wanted name through NameRules::given_name).
class RunNameMatch {
 public:
  RunNameMatch(NameRules rules, std::string_view wanted) : trims_(rules.trims()), wanted_(wanted) {}
  void operator()(std::string_view run);
  bool matched() const { return equal_ && seen_ == wanted_.size(); }

 private:
  bool trims_;
  std::string_view wanted_;
  std::size_t seen_ = 0;       // bytes matched up to the last non-blank byte
  std::size_t tentative_ = 0;  // bytes matched including the blanks since
  bool started_ = false;       // a non-blank byte has arrived
  bool blanks_differ_ = false; // the blanks since do not continue the name
  bool equal_ = true;
};

// Passes runs on to sink with white space at both ends removed. Blanks are
// held until a non-blank byte shows that they stand inside the text.
template <typename Sink>
class TrimmedRuns {
 public:
  explicit TrimmedRuns(Sink& sink) : sink_(sink) {}
  void operator()(std::string_view run) {
    std::size_t begin = 0;
    if (!started_) {
      while (begin < run.size() && is_profile_space(run[begin])) ++begin;
      if (begin == run.size()) return;
      started_ = true;
    }
    std::size_t end = run.size();
    while (end > begin && is_profile_space(run[end - 1])) --end;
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
  Sink& sink_;
  std::string held_;
  bool started_ = false;
};

// The shape of a value arriving in runs, its leading white space already
// passed: enough to tell which of its bytes the value rule keeps.
class ValueShape {
 public:
  void operator()(std::string_view run);
  // The bytes kept, as offsets into the arriving text: all of it under the
  // exact rules; under the trim rules without trailing white space and
  // without one pair of matching quotes around it.
  std::size_t begin(NameRules rules) const;
  std::size_t end(NameRules rules) const;

 private:
  std::size_t size_ = 0;
  std::size_t text_end_ = 0;  // one past the last non-blank byte
  char first_ = '\0';
  char last_ = '\0';  // the last non-blank byte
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
