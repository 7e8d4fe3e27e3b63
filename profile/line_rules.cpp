#include "profile/line_rules.h"

#include "profile/text_conventions.h"

namespace quill::profile {

Match name_match(const LineView& view, std::string_view text, std::string_view wanted) {
  std::string_view name = view.name.of(text);
  if (view.name_whole || view.whole) return equal_ignoring_ascii_case(name, wanted) ? Match::yes : Match::no;
  return starts_ignoring_ascii_case(wanted, name) ? Match::undecided : Match::no;
}

Match value_match(const LineView& view, std::string_view text, std::string_view wanted) {
  std::string_view value = view.value.of(text);
  if (view.value_whole || view.whole) return equal_ignoring_ascii_case(value, wanted) ? Match::yes : Match::no;
  // Bytes behind the value's start may still be dropped: only a value
  // that runs to the line's end is ruled out by its first bytes.
  if (view.value_runs_to_end && !starts_ignoring_ascii_case(wanted, value)) return Match::no;
  return Match::undecided;
}

// What both rule sets write: a ";" comment mark, "key=value" and "[section]";
// a rule set of another file style overrides them.
std::string_view LineRules::comment_mark() const { return ";"; }

std::string LineRules::key_line(std::string_view key, std::string_view value_text) const {
  std::string line(key);
  line += '=';
  line += value_text;
  return line;
}

std::string LineRules::header_line(std::string_view section) const {
  std::string line = "[";
  line += section;
  line += ']';
  return line;
}

}  // namespace quill::profile
