#include "profile/text/text_conventions.h"

#include <cstring>

namespace quill::profile {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  return true;
}

bool starts_ignoring_ascii_case(std::string_view whole, std::string_view part) {
  return part.size() <= whole.size() && equal_ignoring_ascii_case(whole.substr(0, part.size()), part);
}

std::size_t match_name(std::string_view text, std::string_view name, char delimiter) {
  std::size_t span = text.find(delimiter);
  if (span == std::string_view::npos) span = text.size();
  if (span != name.size()) return 0;
  return equal_ignoring_ascii_case(text.substr(0, span), name) ? span + 1 : 0;
}

}  // namespace quill::profile
