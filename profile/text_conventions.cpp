#include "profile/text_conventions.h"

#include <cstring>

#include "platform/file_system.h"
#include "profile/profile.h"
#include "profile/reader.h"

namespace quill::profile {

char line_buffer[line_buffer_size];

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold_ascii(a[i]) != fold_ascii(b[i])) return false;
  return true;
}

std::size_t match_name(std::string_view text, std::string_view name, char delimiter) {
  std::size_t span = text.find(delimiter);
  if (span == std::string_view::npos) span = text.size();
  if (span != name.size()) return 0;
  return equal_ignoring_ascii_case(text.substr(0, span), name) ? span + 1 : 0;
}

std::string_view value_of(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  std::string_view value = line.substr(equals + 1);
  std::size_t start = 0;
  while (start < value.size() && is_profile_space(value[start])) ++start;
  return value.substr(start);
}

}  // namespace quill::profile

std::int16_t profile_match_name(const char* text, const char* name, char delimiter) {
  return static_cast<std::int16_t>(quill::profile::match_name(text, name, delimiter));
}

char* profile_copy_bounded(char* destination, const char* source, std::int16_t n) {
  if (n > 0) quill::profile::copy_bounded(destination, source, static_cast<std::size_t>(n));
  return destination;
}

std::int16_t profile_file_exists(const char* file) {
  return quill::platform::host_file_system().exists(file) ? 1 : 0;
}
