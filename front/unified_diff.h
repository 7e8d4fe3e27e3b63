// The change a command would make to a profile, shown as a unified diff that
// patch applies to the old file to give the new one byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quill::front {

// The lines of context around each change.
inline constexpr std::size_t diff_context_lines = 3;

// The diff from old_text to new_text of the profile file_name: "---" and
// "+++" header lines naming the file, then hunks of changed lines with three
// lines of context. A line is the bytes up to and with its LF, so a CR before
// the LF belongs to the line, and a last line without a line end is followed
// by "\ No newline at end of file". No old text means no file was there: the
// old name is then /dev/null, which patch takes as a file to create. Empty
// when the texts are the same (and when the new text of a new file is empty,
// which patch cannot create).
//
// Lines common to the start and the end are set aside at once; the lines
// between are compared in memory linear in their number, and where a region
// differs widely the comparison settles for a diff that is correct but not
// the shortest, so the time stays near linear.
std::string unified_diff(std::optional<std::string_view> old_text, std::string_view new_text,
                         std::string_view file_name);

}  // namespace quill::front
