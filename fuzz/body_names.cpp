/*
 * Picks the n-th section or key name out of a fuzzed body. The four pickers share one scan over
 * the body's lines and differ only in the test that takes a name from a line, one pair for the
 * config rules and one for the others. The setup byte's rules are chosen separately, so the caller
 * must pair them with the matching pickers.
 */
#include "fuzz/body_names.h"

#include <vector>

#include "fuzz/profile_text.h"

namespace quill::fuzz {

namespace {

// At most this many candidates are collected: enough to choose from.
constexpr std::size_t most_candidates = 64;

// pick appends a name to found and returns true, or returns false and leaves found alone. It is
// never given an empty line, so it may read line[0] unchecked.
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
  // The return above keeps this from dividing by zero. With 3 names, n = 7 gives index 1.
  return found[n % found.size()];
}

}  // namespace

std::string nth_section(std::string_view text, std::size_t n) {
  return nth_of(text, n, [](std::string_view line, std::vector<std::string>& found) {
    if (line[0] != '[') return false;
    std::string_view name = line.substr(1);
    // Without a "]" find gives npos and the name is the rest of the line.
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

namespace {

bool is_config_white(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

std::string_view config_stripped(std::string_view text) {
  while (!text.empty() && is_config_white(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_config_white(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string nth_config_section(std::string_view text, std::size_t n) {
  return nth_of(text, n, [](std::string_view line, std::vector<std::string>& found) {
    if (line[0] != '[') return false;
    std::size_t close = line.rfind(']');
    // close is the count up to the last "]", less the "[": "[a]b]" has close 4 and gives "a]b".
    found.emplace_back(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
  });
}

std::string nth_config_key(std::string_view text, std::size_t n) {
  return nth_of(text, n, [](std::string_view line, std::vector<std::string>& found) {
    std::string_view content = config_stripped(line);
    std::size_t delimiter = content.find_first_of("=:");
    // The header test looks at the unstripped line, so an indented "[x]=1" is a key line with the
    // key "[x]".
    if (line[0] == '[' || content.empty() || content[0] == '#' || content[0] == ';' ||
        delimiter == std::string_view::npos)
      return false;
    std::string_view name = config_stripped(content.substr(0, delimiter));
    if (name.empty()) return false;
    found.emplace_back(name);
    return true;
  });
}

profile::NameRules batch_rules_of(std::uint8_t setup) {
  // The highest bit is tested first: 49 (32 + 16 + 1) gives php, 17 gives config.
  if (setup & 32) return profile::NameRules::php();
  if (setup & 16) return profile::NameRules::config();
  return setup & 1 ? profile::NameRules::trim() : profile::NameRules::exact();
}

}  // namespace quill::fuzz
