// What every part of the profile engine agrees on about text, whatever the
// rules of a line (line_rules.h): ASCII case folding, names compared with
// it, the name match of the 16-bit interface, and counts as 16-bit results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quill::profile {

constexpr char fold_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal as whole strings, A to Z equal to a to z, every other byte identical.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);
// whole begins with part, compared so.
bool starts_ignoring_ascii_case(std::string_view whole, std::string_view part);

// The span of text before its first delimiter (or its end) matches name:
// span + 1 on a match, 0 otherwise.
std::size_t match_name(std::string_view text, std::string_view name, char delimiter);

// A count as a 16-bit result: counts beyond its range stay at its largest
// value, so a large success never reads as 0 or as a negative number.
constexpr std::int16_t saturated_count(std::size_t n) {
  return n > 32767 ? std::int16_t{32767} : static_cast<std::int16_t>(n);
}

}  // namespace quill::profile
