/*
 * Answers questions about one complete line by having the chosen rule set view it afresh on each
 * call, then reading the view's class, spans or match result. Nothing is kept between calls. Names
 * and values come back as views into the caller's line, so they last only as long as its bytes do.
 */
#include "profile/rules/name_rules.h"

#include "profile/text/text_conventions.h"

namespace quill::profile {

LineClass NameRules::line_class(std::string_view line) const {
  LineView v = view(line);
  switch (v.kind) {
    case LineKind::comment:
      return LineClass::comment;
    case LineKind::header:
      return LineClass::header;
    case LineKind::key:
      return LineClass::plain;
    // Under the php rules two blanks give indent 2 and size 2, hence plain.
    case LineKind::blank:
      // White space a rule set passes over as indentation leaves a plain,
      // empty line.
      return v.indent == line.size() ? LineClass::plain : LineClass::indented;
    // Continuation and other lines both end here.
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

// The line's class isn't checked: a header "[a]" would match key a, so class the line first.
bool NameRules::key_matches(std::string_view line, std::string_view key) const {
  return name_match(view(line), line, given_name(key)) == Match::yes;
}

bool NameRules::pair_matches(std::string_view line, std::string_view value) const {
  LineView v = view(line);
  // Without a delimiter the value is empty and would equal an empty wanted value.
  return v.delimiter_at != npos && value_match(v, line, given_value(value)) == Match::yes;
}

std::string NameRules::replaced_line(std::string_view line, std::string_view key,
                                     std::string_view value_text) const {
  // Dereferencing relies on the view being whole: a rule set gives none only when the bytes looked
  // at don't settle the change.
  return applied_to(*rules_->replaced(view(line), line, key, value_text), line, rules_->runs());
}

std::string NameRules::inserted_line(std::string_view line, std::string_view key,
                                     std::string_view value) const {
  return applied_to(*rules_->inserted(view(line), line, key, value), line, rules_->runs());
}

std::string NameRules::appended_line(std::string_view line, std::string_view value) const {
  return applied_to(*rules_->appended(view(line), line, value), line, rules_->runs());
}

}  // namespace quill::profile
