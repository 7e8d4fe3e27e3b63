// The line rewrite engine: the new text of a profile from its old text in
// one streaming pass, applying one write mode to one section, with names
// and values read under a rule set. Lines the change is not about pass
// through byte for byte, each with its own line end; a new or changed line
// ends like the file's first line. Its parts: the run (rewrite.cpp: where
// it stands and what each line becomes), the line it decides on
// (current_line.h), the blank lines it holds back (held_blanks.h) and how
// it writes (line_output.h).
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
// name on), if any: otherwise it is learned from input.
RewriteOutcome rewrite_text(PhysicalLines& input, platform::TextOutput& output, Mode mode,
                            const char* section, const char* key, const char* value,
                            NameRules rules = NameRules::exact(),
                            std::string_view file_key_model = {});

}  // namespace quill::profile
