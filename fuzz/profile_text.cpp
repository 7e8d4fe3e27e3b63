#include "fuzz/profile_text.h"

#include <algorithm>

namespace quill::fuzz {

bool begins_wide_text(std::string_view bytes) {
  using namespace std::string_view_literals;
  return bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv) ||
         bytes.starts_with("\0\0\xFE\xFF"sv);
}

bool cr_line_ends(std::string_view bytes) {
  std::size_t cr = bytes.find('\r');
  if (cr == std::string_view::npos || bytes.find('\n') < cr) return false;
  std::size_t run_end = bytes.find_first_not_of('\r', cr);
  return run_end == std::string_view::npos || bytes[run_end] != '\n';
}

std::string plain_text(std::string_view bytes) { return plain_text(bytes, bytes); }

std::string plain_text(std::string_view bytes, std::string_view read_like) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  // Lines that end in CR: the LFs are dropped and the CRs end lines.
  const char dropped = cr_line_ends(read_like) ? '\n' : '\r';
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c == dropped) continue;
    text.push_back(c == '\r' ? '\n' : c);
  }
  return text;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::size_t longest_line(std::string_view text) {
  std::size_t longest = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

std::string_view line_text(std::string_view line) { return line.substr(0, line.find('\0')); }

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

bool names_section(std::string_view line, std::string_view section) {
  std::string_view text = line_text(line);
  if (text.empty() || text[0] != '[') return false;
  std::string_view name = text.substr(1);
  return equal_ignoring_case(name.substr(0, name.find(']')), section);
}

bool holds_key(std::string_view line, std::string_view key) {
  std::string_view text = line_text(line);
  return equal_ignoring_case(text.substr(0, text.find('=')), key);
}

std::string_view value_of(std::string_view line) {
  std::string_view text = line_text(line);
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  std::size_t start = equals + 1;
  while (start < text.size() && is_white(text[start])) ++start;
  return text.substr(start);
}

std::size_t find_header(const std::vector<std::string>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (names_section(lines[i], section)) return i;
  return lines.size();
}

std::size_t next_header(const std::vector<std::string>& lines, std::size_t from) {
  for (std::size_t i = from + 1; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '[') return i;
  return lines.size();
}

}  // namespace quill::fuzz
