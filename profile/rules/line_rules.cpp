/*
 * Carries out line changes, matches names and values on lines that may be seen only in part, and
 * gives the defaults a rule set starts from. A rule set's view feeds the matching, and the change
 * it builds is turned into text here. The defaults depend on each other, so overriding one can
 * call for overriding another.
 */
#include "profile/rules/line_rules.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

// An insert of "new" into "a=old" under the exact rules keeps nothing in front, adds "a=new" and
// keeps the line from 2 on: "a=newold".
std::string applied_to(const ChangedLine& change, std::string_view line, const RunRules& runs) {
  std::string out(line.substr(0, change.keep_before == npos ? line.size() : change.keep_before));
  out += change.text;
  if (change.keep_from != npos) {
    // May equal the line's length, which adds nothing; beyond it substr would throw.
    std::size_t from = change.keep_from;
    while (change.skip_white && from < line.size() && runs.white.has(line[from])) ++from;
    out += line.substr(from);
  }
  return out;
}

// While the name may go on, even a full match stays undecided: against "color", "col" and "color"
// are both open, but "cob" is already a no.
Match name_match(const LineView& view, std::string_view text, std::string_view wanted) {
  std::string_view name = view.name.of(text);
  bool settled = view.name_whole || view.whole;
  if (view.name_exact) {
    if (settled) return name == wanted ? Match::yes : Match::no;
    return wanted.starts_with(name) ? Match::undecided : Match::no;
  }
  if (settled) return equal_ignoring_ascii_case(name, wanted) ? Match::yes : Match::no;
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

// For "key =" this gives the one blank in front of the delimiter, so the changed line reads "key =
// value"; "key= " gives none, as its delimiter is not last. The result points into text and must
// not outlive it.
std::string_view mirrored_blanks(const LineView& view, std::string_view text) {
  if (view.delimiter_at == npos || view.delimiter_at + 1 != text.size()) return {};
  return text.substr(view.name.end, view.delimiter_at - view.name.end);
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

bool LineRules::key_lines_follow_file() const { return false; }

std::string LineRules::key_line_like(std::string_view, std::string_view key,
                                     std::string_view value_text) const {
  return key_line(key, value_text);
}

const EntryGrouping& LineRules::entries() const { return EntryGrouping::one_line_values(); }
RepeatedKey LineRules::counting_line() const { return RepeatedKey::first; }

bool LineRules::every_line_listed(std::string_view) const { return false; }
RepeatedSection LineRules::repeated_sections() const { return RepeatedSection::first_counts; }
bool LineRules::keys_in_front_of_headers(std::string_view) const { return false; }
std::string LineRules::written_value(std::string_view value) const { return std::string(value); }
std::string_view LineRules::fallback_for(std::string_view) const { return {}; }

// Names that differ only in ASCII case get one key here; a rule set whose section names keep their
// case has to override this.
std::string LineRules::section_key(std::string_view name) const {
  std::string key(name);
  for (char& c : key) c = fold_ascii(c);
  return key;
}

KeyFlaw LineRules::key_flaw(std::string_view) const { return {}; }

std::string LineRules::key_name_key(std::string_view name) const {
  std::string key(name);
  for (char& c : key) c = fold_ascii(c);
  return key;
}

bool LineRules::writable_key_name(std::string_view) const { return true; }

// The first flaw in byte order is the one reported. LF is refused because entries() defaults to
// one-line values; a grouping that lays values out over lines needs its own check.
ValueFlaw LineRules::value_flaw(std::string_view value) const {
  for (char c : value) {
    if (c == '\r') return {ValueFlaw::Reason::carriage_return};
    if (c == '\n') return {ValueFlaw::Reason::line_feed};
    if (c == '\0') return {ValueFlaw::Reason::nul};
  }
  return {};
}

}  // namespace quill::profile
