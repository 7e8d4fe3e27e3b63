#include "profile/text_conventions.h"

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
  // With '=' as delimiter, "Key=1" and a bare "Key" both give 4 for the name "key".
  return equal_ignoring_ascii_case(text.substr(0, span), name) ? span + 1 : 0;
}

bool begins_wide_text(std::string_view first_bytes) {
  // UTF-32 LE begins as UTF-16 LE does.
  static constexpr std::string_view marks[] = {std::string_view("\xFF\xFE", 2),
                                               std::string_view("\xFE\xFF", 2),
                                               std::string_view("\x00\x00\xFE\xFF", 4)};
  for (std::string_view mark : marks)
    if (first_bytes.substr(0, mark.size()) == mark) return true;
  return false;
}

}  // namespace quill::profile
