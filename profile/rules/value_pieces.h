// A value holding LF, as the lines of a key whose value spans lines: its
// first piece goes on the key line, each later one on a line of its own
// that continues the key, indented deeper than the key line. Reads strip
// each line and drop the empty pieces at the value's end, so a piece of
// white space alone is written as an empty line and none is written at
// the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quill::profile {

class LineRules;

// The pieces of value between its LFs (one piece where it holds none).
std::vector<std::string_view> value_pieces(std::string_view value);

// text without the blanks and tabs at its end: a key line whose value
// begins on the next line ends at its delimiter.
std::string_view without_trailing_blanks(std::string_view text);

// Whether a piece holds more than white space (blank, tab and the white
// space reads strip).
bool piece_has_text(std::string_view piece);

// The lines of pieces that continue a key line, each behind an LF (the
// engine writes an LF as the file's line end), indented by indent; an
// empty piece is an empty line. Where nothing of the value follows them
// (value_goes_on false), the empty pieces at their end are left out.
std::string continuation_lines(const std::vector<std::string_view>& pieces, std::size_t first,
                               std::string_view indent, bool value_goes_on);

// value as a read gives it back once written under rules: each piece
// trimmed as the rules trim a value, the empty pieces at its end dropped.
std::string value_as_read(std::string_view value, const LineRules& rules);

}  // namespace quill::profile
