/*
 * Words a refused assignment as a short phrase, showing the refused byte for the kinds that carry
 * one.
 */
#include "platform/shell_assignments.h"

#include <cstdio>

namespace quill::platform {

namespace {

// A printable ASCII byte between quotes, any other byte in hex.
std::string shown(unsigned char byte) {
  char text[8];
  // A space falls outside this range and comes out as 0x20, while a dot is shown in quotes; text
  // holds either form with its NUL.
  if (byte > 0x20 && byte < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", byte);
  else
    std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

}  // namespace

std::string refusal_text(const AssignmentRefusal& refusal) {
  using Kind = AssignmentRefusal::Kind;
  switch (refusal.kind) {
    case Kind::empty_name:
      return "an empty name is no variable name";
    case Kind::name_start:
      return "a variable name cannot begin with " + shown(refusal.byte);
    case Kind::name_byte:
      return "a variable name cannot hold " + shown(refusal.byte);
    case Kind::value_byte:
      return "the value holds the byte " + shown(refusal.byte) + ", which cannot be passed on unchanged";
    case Kind::line_too_long:
      return "the assignment would be longer than a batch file line can be";
  }
  // Reached only with a value outside the enumeration, as each kind returns above.
  return "";
}

}  // namespace quill::platform
