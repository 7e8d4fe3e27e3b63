#include "fuzz/body_names.h"

#include <vector>

#include "fuzz/profile_text.h"

namespace quill::fuzz {

namespace {

// At most this many candidates are collected: enough to choose from.
constexpr std::size_t most_candidates = 64;

template <typename Pick>
std::string nth_of(std::string_view text, std::size_t n, Pick pick) {
  std::vector<std::string> found;
  for (const std::string& line : lines_of(plain_text(text))) {
    std::string_view candidate = line_text(line);
    if (candidate.empty()) continue;
    if (pick(candidate, found)) {
      if (found.size() == most_candidates) break;
    }
  }
  if (found.empty()) return {};
  return found[n % found.size()];
}

}  // namespace

std::string nth_section(std::string_view text, std::size_t n) {
  return nth_of(text, n, [](std::string_view line, std::vector<std::string>& found) {
    if (line[0] != '[') return false;
    std::string_view name = line.substr(1);
    found.emplace_back(name.substr(0, name.find(']')));
    return true;
  });
}

std::string nth_key(std::string_view text, std::size_t n) {
  return nth_of(text, n, [](std::string_view line, std::vector<std::string>& found) {
    std::size_t equals = line.find('=');
    if (equals == 0 || equals == std::string_view::npos || line[0] == '[' || line[0] == ';' ||
        is_white(line[0]))
      return false;
    found.emplace_back(line.substr(0, equals));
    return true;
  });
}

}  // namespace quill::fuzz
