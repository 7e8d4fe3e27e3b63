// The line rewrite engine: the new text of a profile from its old text in
// one streaming pass, applying one write mode to one section. Lines the
// change is not about pass through byte for byte, each with its own line
// end; a new or changed line ends like the file's first line.
#pragma once

#include <cstdint>

#include "platform/text_output.h"
#include "profile/name_rules.h"
#include "profile/raw_line_source.h"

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
  mode_uncomment_key = 11,
  mode_uncomment_pair = 12,
  mode_rename_section = 13,  // the section gets the name given as the key
  mode_rename_key = 14,      // the key gets the name given as the value
};

// Modes below this one add a key line (and the section) where missing.
constexpr bool is_adding_mode(std::uint8_t mode) { return mode < mode_comment_key; }
// Modes that take the ";" from commented-out lines of the key.
constexpr bool is_uncomment_mode(std::uint8_t mode) {
  return mode == mode_uncomment_key || mode == mode_uncomment_pair;
}
// Modes that give a section or a key a new name in place.
constexpr bool is_rename_mode(std::uint8_t mode) {
  return mode == mode_rename_section || mode == mode_rename_key;
}

struct RewriteOutcome {
  std::int16_t result_count = 0;
  bool complete = true;  // false when the text could not be carried through whole
  bool name_taken = false;  // a rename found its new name there already (not complete)
};

// Rewrites input into output under mode, matching names and values under
// rules. key is absent only when deleting a section; value is absent in the
// comment and delete modes. The rename modes take the new name as the key
// (a section) or the value (a key).
RewriteOutcome rewrite(RawLineSource& input, platform::TextOutput& output, std::uint8_t mode,
                       const char* section, const char* key, const char* value,
                       NameRules rules = NameRules::exact());

}  // namespace quill::profile
