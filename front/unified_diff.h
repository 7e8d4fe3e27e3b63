// The change a command would make to a profile, shown as a unified diff that
// patch applies to the old file to give the new one byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "profile/replace/streamed_diff.h"

namespace quill::front {

// The lines of context around each change.
inline constexpr std::size_t diff_context_lines = profile::StreamedDiff::context_lines;

// The "---" and "+++" header lines of a diff of the profile file_name; with
// no old file, the old name is /dev/null, which patch takes as a file to
// create.
std::string diff_header(std::string_view file_name, bool old_file);

// The diff from old_text to new_text of the profile file_name: the header
// lines, then hunks of changed lines with three lines of context
// (profile/replace/streamed_diff.h tells how lines are compared). No old
// text means no file was there. Empty when the texts are the same (and
// when the new text of a new file is empty, which patch cannot create).
std::string unified_diff(std::optional<std::string_view> old_text, std::string_view new_text,
                         std::string_view file_name);

}  // namespace quill::front
