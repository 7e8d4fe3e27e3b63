// The clean-up: a profile's text without its comment, indented and empty
// lines, in one pass; every line kept stays as it lies.
#pragma once

#include "platform/text_output.h"
#include "profile/rules/line_rules.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

// Writes the text of in to out without the lines a clean-up drops. Where
// the rules' values go on over several lines, the lines that continue a
// value (and the empty lines inside one) are part of it and stay, and the
// comment lines are the lines the rules read as comments.
void clean_up_text(PhysicalLines& in, platform::TextOutput& out, const LineRules& rules);

}  // namespace quill::profile
