#include "front/argument_check.h"

#include "profile/rewrite.h"

namespace quill::front {

namespace {

// A byte that ends a line, or a C string, wherever it stands.
const char* line_break_or_nul(std::string_view text) {
  for (char c : text) {
    if (c == '\r') return "holds a carriage return";
    if (c == '\n') return "holds a line feed";
    if (c == '\0') return "holds a NUL byte";
  }
  return nullptr;
}

const char* section_flaw(std::string_view section) {
  if (const char* why = line_break_or_nul(section)) return why;
  if (section.find(']') != std::string_view::npos) return "holds ']'";
  return nullptr;
}

const char* key_flaw(std::string_view key, profile::NameRules rules) {
  if (const char* why = line_break_or_nul(key)) return why;
  if (key.find('=') != std::string_view::npos) return "holds '='";
  // The key begins its line: the class the rules give a line that begins
  // with it is the class the written line would read back as.
  switch (rules.line_class(key)) {
    case profile::LineClass::header:
      return "begins with '['";
    case profile::LineClass::comment:
      return "begins with ';'";
    case profile::LineClass::indented:
      return "begins with white space";
    case profile::LineClass::plain:
      break;
  }
  return nullptr;
}

}  // namespace

std::string Flaw::text() const {
  std::string text = "the ";
  text += part;
  text += ' ';
  text += why;
  return text;
}

std::optional<Flaw> structure_flaw(const profile::Edit& edit, profile::NameRules rules) {
  if (const char* why = section_flaw(edit.section)) return Flaw{"section name", why};
  // A rename's new name stands where a key (a section's) or a value (a
  // key's) stands, and is written as a name of its kind.
  if (edit.mode == profile::mode_rename_section) {
    if (edit.key)
      if (const char* why = section_flaw(*edit.key)) return Flaw{"new section name", why};
    return std::nullopt;
  }
  if (edit.key)
    if (const char* why = key_flaw(*edit.key, rules)) return Flaw{"key", why};
  if (edit.mode == profile::mode_rename_key) {
    if (edit.value)
      if (const char* why = key_flaw(*edit.value, rules)) return Flaw{"new key", why};
    return std::nullopt;
  }
  if (edit.value)
    if (const char* why = line_break_or_nul(*edit.value)) return Flaw{"value", why};
  return std::nullopt;
}

}  // namespace quill::front
