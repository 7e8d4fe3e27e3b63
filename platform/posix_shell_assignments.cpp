/*
 * Checks the name, then the value, and builds the quoted line only when both pass; a refusal
 * leaves the text empty and says which check failed.
 */
#include "platform/posix_shell_assignments.h"

namespace quill::platform {

namespace {

// Plain ranges, unlike isalpha, don't change with the locale and are defined for negative char
// values.
bool is_name_start(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool is_name_byte(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

std::optional<AssignmentRefusal> check_name(std::string_view name) {
  using Kind = AssignmentRefusal::Kind;
  if (name.empty()) return AssignmentRefusal{Kind::empty_name};
  if (!is_name_start(name[0])) return AssignmentRefusal{Kind::name_start, static_cast<unsigned char>(name[0])};
  for (char c : name.substr(1))
    if (!is_name_byte(c)) return AssignmentRefusal{Kind::name_byte, static_cast<unsigned char>(c)};
  return std::nullopt;
}

}  // namespace

AssignmentText PosixShellAssignments::assignment(std::string_view name, std::string_view value) const {
  if (auto refused = check_name(name)) return {{}, refused};
  if (value.find('\0') != std::string_view::npos)
    return {{}, AssignmentRefusal{AssignmentRefusal::Kind::value_byte, 0}};
  std::string text(name);
  text += "='";
  // The value it's comes out as 'it'\''s'; a line end is copied as it is, inside the quotes.
  for (char c : value) {
    if (c == '\'')
      text += "'\\''";
    else
      text += c;
  }
  text += "'\n";
  return {std::move(text), std::nullopt};
}

}  // namespace quill::platform
