// Renaming a section or a key in place, in one streaming pass over the old
// text: only the name in its line changes; the rest of that line, its line
// end and every other line pass through byte for byte. A rename never makes
// two sections or two keys of one name, so it gives up when the new name is
// taken already.
#pragma once

#include <string_view>

#include "platform/text_output.h"
#include "profile/pass/pass_outcome.h"
#include "profile/rules/name_rules.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

// The first header line that names old_name gets new_name in place of its
// name (under the trim rules the blanks around the name stay). The result
// count is 1 when a header was renamed, 0 when no section has the name;
// when a header other than the renamed one names new_name, the outcome is
// name_taken and not complete.
RewriteOutcome rename_section(PhysicalLines& in, platform::TextOutput& out,
                              std::string_view old_name, std::string_view new_name,
                              NameRules rules);

// In the first section named section, the first line of old_key gets the
// name new_key (its delimiter spacing, value and continuation lines kept).
// The result count is 1 when a line was renamed, 0 when the section or the
// key is missing; when another line of the section is one of new_key, the
// outcome is name_taken and not complete.
RewriteOutcome rename_key(PhysicalLines& in, platform::TextOutput& out, std::string_view section,
                          std::string_view old_key, std::string_view new_key, NameRules rules);

}  // namespace quill::profile
