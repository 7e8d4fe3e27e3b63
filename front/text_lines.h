// Lines of plain text that is no profile (response files, edit scripts),
// read through the profile engine's text lines: DOS text, CRs dropped, a
// last 0x1A ignored.
#pragma once

#include <string>

#include "platform/console.h"
#include "profile/text_lines.h"

namespace quill::front {

// Reads the next line without its line end and CRs. A NUL byte ends the
// line's text and is kept as its last byte, so the caller can tell the line
// was cut there; the rest of that line is passed over. A read error, also
// one that cut the line short, is failed.
platform::LineRead next_text_line(profile::TextLines& input, std::string& line);

// The same for a line read from standard input: its text cut behind a NUL
// byte, as above.
void cut_behind_nul(std::string& line);

}  // namespace quill::front
