/*
 * Answers questions about one line and builds its changed form, leaving the parsing to the rule
 * set behind rules_. Each query takes a fresh view of the line. The offsets in a view or a
 * ChangedLine count into the line they were made from, so that same line must go with them.
 */
#include "profile/name_rules.h"

#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

// The changed line made of a whole line: what the change keeps of it
// around its new text.
std::string applied(const ChangedLine& change, std::string_view line, const RunRules& runs) {
  // npos here keeps the whole line, so the new text lands behind it.
  std::string out(line.substr(0, change.keep_before == npos ? line.size() : change.keep_before));
  out += change.text;
  if (change.keep_from != npos) {
    // With keep_before 2, text "new", keep_from 2 and skip_white over spaces, "k=  old" becomes
    // "k=newold": from moves from 2 to 4.
    std::size_t from = change.keep_from;
    while (change.skip_white && from < line.size() && runs.white.has(line[from])) ++from;
    out += line.substr(from);
  }
  return out;
}

}  // namespace

LineClass NameRules::line_class(std::string_view line) const {
  LineView v = view(line);
  switch (v.kind) {
    case LineKind::comment:
      return LineClass::comment;
    case LineKind::header:
      return LineClass::header;
    case LineKind::key:
      return LineClass::plain;
    // Three blanks are plain when indent is 3, but indented when it is 0.
    case LineKind::blank:
      // White space a rule set passes over as indentation leaves a plain,
      // empty line.
      return v.indent == line.size() ? LineClass::plain : LineClass::indented;
    default:
      return LineClass::indented;
  }
}

std::string_view NameRules::section_name(std::string_view header_line) const {
  return view(header_line).name.of(header_line);
}

std::string_view NameRules::key_name(std::string_view line) const {
  return view(line).name.of(line);
}

std::string_view NameRules::value(std::string_view line) const {
  return view(line).value.of(line);
}

bool NameRules::section_matches(std::string_view header_line, std::string_view section) const {
  LineView v = view(header_line);
  return v.kind == LineKind::header &&
         name_match(v, header_line, given_name(section)) == Match::yes;
}

// Unlike section_matches, this does not test the line's kind, so a caller that wants key lines
// only must check the class itself.
bool NameRules::key_matches(std::string_view line, std::string_view key) const {
  return name_match(view(line), line, given_name(key)) == Match::yes;
}

bool NameRules::pair_matches(std::string_view line, std::string_view value) const {
  LineView v = view(line);
  // A line without a delimiter never matches, not even when the wanted value is empty.
  return v.delimiter_at != npos && value_match(v, line, given_value(value)) == Match::yes;
}

std::string NameRules::replaced_line(std::string_view line, std::string_view key,
                                     std::string_view value_text) const {
  return applied(*rules_->replaced(view(line), line, key, value_text), line, rules_->runs());
}

std::string NameRules::inserted_line(std::string_view line, std::string_view key,
                                     std::string_view value) const {
  return applied(*rules_->inserted(view(line), line, key, value), line, rules_->runs());
}

std::string NameRules::appended_line(std::string_view line, std::string_view value) const {
  return applied(*rules_->appended(view(line), line, value), line, rules_->runs());
}

}  // namespace quill::profile
