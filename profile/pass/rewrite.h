// The line rewrite engine: the new text of a profile from its old text in
// one streaming pass, applying one write mode to one section, with names
// and values read under a rule set. Lines the change is not about pass
// through byte for byte, each with its own line end; a new or changed line
// ends like the file's first line. Its parts: the pass every walk shares
// (section_pass.h), the mode's editor (editor.h, found by the mode), the
// rewrite of the section (section_rewrite.h) with the editors' handlers
// (editors/), and the renames (rename.h).
#pragma once

#include <string_view>

#include "platform/text_output.h"
#include "profile/pass/pass_outcome.h"
#include "profile/rules/name_rules.h"
#include "profile/text/physical_lines.h"
#include "profile/write_mode.h"

namespace quill::profile {

// Rewrites input into output under mode, matching names and values under
// rules. key is absent only when deleting a section; value is absent in the
// comment and delete modes. The rename modes take the new name as the key
// (a section) or the value (a key). Where input is a part of a text and the
// rules make new key lines like the file's, file_key_model is the front of
// the first key line of the text above the part (up to its value, from its
// name on), if any: otherwise it is learned from input. counting: the line
// a write changes where the rules make a later line of a key count.
RewriteOutcome rewrite_text(PhysicalLines& input, platform::TextOutput& output, Mode mode,
                            const char* section, const char* key, const char* value,
                            NameRules rules, std::string_view file_key_model = {},
                            CountingLine counting = {});

}  // namespace quill::profile
