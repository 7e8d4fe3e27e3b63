// Names taken from a fuzzed profile body, so that a fuzzed lookup can hit the
// sections and keys that the body really holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quill::fuzz {

// The name of the n-th header line of text (counted round), or "" when it
// holds none.
std::string nth_section(std::string_view text, std::size_t n);
// The key (text before "=") of the n-th line that holds "=" and does not
// begin with "[", ";" or white space (counted round), or "" when none.
std::string nth_key(std::string_view text, std::size_t n);

}  // namespace quill::fuzz
