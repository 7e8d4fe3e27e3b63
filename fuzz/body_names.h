// Names taken from a fuzzed profile body, so that a fuzzed lookup can hit the
// sections and keys that the body really holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "profile/rules/name_rules.h"

namespace quill::fuzz {

// The name of the n-th header line of text (counted round), or "" when it
// holds none.
std::string nth_section(std::string_view text, std::size_t n);
// The key (text before "=") of the n-th line that holds "=" and does not
// begin with "[", ";" or white space (counted round), or "" when none.
std::string nth_key(std::string_view text, std::size_t n);

// The same as the config rules read a body: a header's name runs to its
// line's last "]"; a key is the stripped text before the first "=" or ":"
// of a line that is no header or comment, indented or not.
std::string nth_config_section(std::string_view text, std::size_t n);
std::string nth_config_key(std::string_view text, std::size_t n);

// The rules a batch target's setup byte chooses: bit 5 the php rules, else
// bit 4 the config rules, else bit 0 the trim rules, else the exact rules
// (bits 4 and 5 came with their rules, so the inputs from before them keep
// the rules they had).
profile::NameRules batch_rules_of(std::uint8_t setup);

}  // namespace quill::fuzz
