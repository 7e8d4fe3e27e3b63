// Profile text as the properties of the fuzz targets see it: the lines a file
// holds once its DOS form is taken off, and the few rules of the format that
// the checks need (header names, values, blank lines).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quill::fuzz {

inline constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// What the byte-order mark at the head of file bytes tells: UTF-16 (LE or
// BE), which every command reads and changes in its encoding, or UTF-32,
// which no command writes and in which the reads find nothing.
enum class WideText { none, utf16_le, utf16_be, utf32 };
WideText wide_text_of(std::string_view bytes);

// UTF-16 bytes (an even count) as the UTF-8 text the engine works on, each
// unpaired surrogate as its three-byte sequence; and that text back in
// UTF-16, false when it holds bytes that are no such sequence. The model's
// own conversion, apart from the program's.
std::string utf8_of_utf16(std::string_view bytes, bool big_endian);
bool utf16_of_utf8(std::string_view text, bool big_endian, std::string& bytes);

// Whether file bytes end their lines in CR: their first CR stands behind
// no LF and, behind its run of CRs, in front of no LF.
bool cr_line_ends(std::string_view bytes);

// The text of file bytes with their DOS form taken off: a 0x1A as the last
// byte dropped, then every CR (or, where the lines end in CR, every LF, and
// each CR made an LF). Line ends are compared this way because a rewrite
// may write LF or CR LF; the bytes of the lines themselves are kept.
std::string plain_text(std::string_view bytes);
// As plain_text, with the line ends of read_like: a rewrite's lines are
// compared as the old text splits them. (Where a rewrite drops the lines
// in front of a stray CR, that CR may become the new text's first line end,
// and the new text splits otherwise: the bytes are compared here.)
std::string plain_text(std::string_view bytes, std::string_view read_like);

// The lines of a plain text: split at LF, a final LF adding no empty line.
std::vector<std::string> lines_of(std::string_view text);

// The longest line of a plain text.
std::size_t longest_line(std::string_view text);

// A line's text for every test of the format: up to its first NUL.
std::string_view line_text(std::string_view line);

bool is_white(char c);
bool equal_ignoring_case(std::string_view a, std::string_view b);

// A header line whose name (after "[" up to the first "]") equals section.
bool names_section(std::string_view line, std::string_view section);
// The line's text begins with key followed by "=" or ends after it.
bool holds_key(std::string_view line, std::string_view key);
// The value of a key line as the reader gives it: after the first "=",
// leading white space removed; empty for a line without "=".
std::string_view value_of(std::string_view line);

// Index of the first line that names section, or lines.size().
std::size_t find_header(const std::vector<std::string>& lines, std::string_view section);
// Index of the first header line after index from, or lines.size().
std::size_t next_header(const std::vector<std::string>& lines, std::size_t from);

}  // namespace quill::fuzz
