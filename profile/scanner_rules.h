// The name rules applied to text as the text view hands it on: a line's
// class, the next header, a name and a value, each read once front to back
// (a trimmed value of a file is read a second time from where it lies).
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "profile/text_lines.h"
#include "profile/name_rules.h"
#include "profile/text_conventions.h"

namespace quill::profile {

// At the start of a line: the line's first byte that the class test looks
// at (under trim rules, behind its blanks and tabs, which are consumed).
inline int class_byte(TextLines& in, NameRules rules) {
  int first = in.first_byte();
  if (rules.trims() && first >= 0 && first != '\n' && is_profile_space(static_cast<char>(first)))
    first = in.skip_blanks();
  return first;
}

// Moves to the next header line and consumes its "[". Under the exact rules
// only lines begun by "[" are headers, found by a search; under the trim
// rules every line is looked at.
inline bool next_header(TextLines& in, NameRules rules) {
  if (!rules.trims()) return in.next_header();
  for (;;) {
    int first = class_byte(in, rules);
    if (first < 0) return false;
    if (first == '[') return in.take_until('[', [](std::string_view) {});
    in.skip_line();
  }
}

// Hands the line's text up to stop to sink as a name under rules (trimmed
// under the trim rules) and consumes it; as TextLines::take_until.
template <typename Sink>
bool take_name(TextLines& in, char stop, NameRules rules, Sink&& sink) {
  if (!rules.trims()) return in.take_until(stop, sink);
  TrimmedRuns<std::remove_reference_t<Sink>> trimmed(sink);
  return in.take_until(stop, trimmed);
}

// Hands the value at the scanner (its leading white space passed) to sink
// as the value rule keeps it and consumes it up to the line end. Under the
// trim rules its end is known only once the line is read: a file's value is
// read a second time, a pipe's is held. False when the rule keeps nothing
// (a value of a pair of quotes alone), and then nothing reached sink.
template <typename Sink>
bool take_value(TextLines& in, NameRules rules, Sink&& sink) {
  if (!rules.trims()) {
    in.take_until('\n', sink);
    return true;
  }
  ValueShape shape;
  if (in.can_reread()) {
    long long from = in.offset();
    in.take_until('\n', shape);
    long long to = in.offset();
    if (shape.begin(rules) == shape.end(rules)) return false;
    RunWindow<std::remove_reference_t<Sink>> window(sink, shape.begin(rules), shape.end(rules));
    return in.reread(from, to, window);
  }
  std::string text;
  in.take_until('\n', [&](std::string_view run) { text.append(run); });
  shape(text);
  if (shape.begin(rules) == shape.end(rules)) return false;
  sink(std::string_view(text).substr(shape.begin(rules), shape.end(rules) - shape.begin(rules)));
  return true;
}

}  // namespace quill::profile
