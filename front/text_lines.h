// Lines of plain text that is no profile (response files, edit scripts),
// read through the profile engine's text lines: DOS text, CRs dropped, a
// last 0x1A ignored, the encoding told by a byte-order mark.
#pragma once

#include <string>

#include "platform/console.h"
#include "profile/read/text_lines.h"

namespace quill::front {

// Opens such a file: a byte-order mark tells its encoding (UTF-8, UTF-16
// LE or BE, and UTF-32, which is not read) and is no text; without one it
// is in the console's code page console_page, as a batch file's echo
// writes it (null: UTF-8, taken as it lies, where the host has no such page).
bool open_text_file(profile::TextLines& input, const char* path,
                    const platform::TextCodec* console_page);

// Reads the next line without its line end and CRs. A NUL byte ends the
// line's text and is kept as its last byte, so the caller can tell the line
// was cut there; the rest of that line is passed over. A read error, also
// one that cut the line short, is failed.
platform::LineRead next_text_line(profile::TextLines& input, std::string& line);

// The same for a line read from standard input: its text cut behind a NUL
// byte, as above.
void cut_behind_nul(std::string& line);

}  // namespace quill::front
