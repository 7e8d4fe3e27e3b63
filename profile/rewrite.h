// The line rewrite engine: the new text of a profile from its old text in
// one streaming pass, applying one write mode to one section.
#pragma once

#include <cstdint>

#include "platform/text_input.h"
#include "platform/text_output.h"
#include "profile/name_rules.h"

namespace quill::profile {

enum : std::uint8_t {
  mode_plain = 0,
  mode_insert = 1,
  mode_append = 2,
  mode_quoted = 3,
  mode_blind = 4,
  mode_pair = 5,
  mode_comment_key = 6,
  mode_delete_key = 7,
  mode_delete_pair = 8,
  mode_comment_pair = 9,
  mode_delete_section = 10,
};

// The process-wide write mode; mode_plain between calls.
extern std::uint8_t WriteMode;

// Modes below this one add a key line (and the section) where missing.
constexpr bool is_adding_mode(std::uint8_t mode) { return mode < mode_comment_key; }

struct RewriteOutcome {
  std::int16_t result_count = 0;
  bool complete = true;  // false when the text could not be carried through whole
};

// Rewrites input into output under mode, matching names and values under
// rules. key is absent only when deleting a section; value is absent in the
// comment and delete modes.
RewriteOutcome rewrite(platform::TextInput& input, platform::TextOutput& output,
                       std::uint8_t mode, const char* section, const char* key,
                       const char* value, NameRules rules = NameRules::exact());

}  // namespace quill::profile

// Rewrites input into output under the current WriteMode; the result count.
std::int16_t profile_rewrite(quill::platform::TextInput& input,
                             quill::platform::TextOutput& output, const char* section,
                             const char* key, const char* value);
