// The write modes: what one write does to the section it is about. The
// names carry the prefix mode_ and are usable unqualified, as the modes of
// a write are named everywhere. What each mode needs and does is its
// editor's (profile/pass/editor.h).
#pragma once

#include <cstdint>

namespace quill::profile {

enum class Mode : std::uint8_t {
  mode_plain,           // the key's line that counts replaced; a missing key added
  mode_insert,          // the value put in front of the key's old value
  mode_append,          // the value put behind the key's old value
  mode_quoted,          // as plain, the value between double quotes
  mode_blind,           // the key line written at the head of the section, unlooked for
  mode_pair,            // the key line added unless the key has a line with an equal value
  mode_comment_key,     // every line of the key turned into a comment
  mode_delete_key,      // the key's first line dropped (every one, where a later one counts)
  mode_delete_pair,     // the first line of the key with an equal value dropped
  mode_comment_pair,    // every line of the key with an equal value turned into a comment
  mode_delete_section,  // the section's header and content lines dropped
  mode_uncomment_key,   // every commented-out line of the key made a key line again
  mode_uncomment_pair,  // as uncomment_key, the lines with an equal value only
  mode_rename_section,  // the section's header given the name passed as the key
  mode_rename_key,      // the key's first line given the name passed as the value
};
using enum Mode;

// Every mode, in order.
inline constexpr Mode all_modes[] = {
    mode_plain,          mode_insert,        mode_append,        mode_quoted,
    mode_blind,          mode_pair,          mode_comment_key,   mode_delete_key,
    mode_delete_pair,    mode_comment_pair,  mode_delete_section, mode_uncomment_key,
    mode_uncomment_pair, mode_rename_section, mode_rename_key,
};

}  // namespace quill::profile
