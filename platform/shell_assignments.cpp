/*
 * Tests a variable name against two lists, whole names and beginnings. The lists hold views, not
 * copies, so the characters given to the constructor must outlive the object.
 */
#include "platform/shell_assignments.h"

namespace quill::platform {

ReservedNames::ReservedNames(Case letter_case, std::initializer_list<std::string_view> whole,
                             std::initializer_list<std::string_view> beginnings)
    : case_(letter_case), whole_(whole), beginnings_(beginnings) {}

bool ReservedNames::same(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only the letters a to z are folded, so bytes outside ASCII must match exactly.
    if (case_ == Case::ignored) {
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    }
    if (x != y) return false;
  }
  return true;
}

bool ReservedNames::holds(std::string_view name) const {
  for (std::string_view reserved : whole_)
    if (same(name, reserved)) return true;
  // A beginning needs at least one more byte after it: with LD_ listed, LD_X is held but LD_ alone
  // is not.
  for (std::string_view beginning : beginnings_)
    if (name.size() > beginning.size() && same(name.substr(0, beginning.size()), beginning))
      return true;
  return false;
}

}  // namespace quill::platform
