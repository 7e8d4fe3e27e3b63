// The dry run's diff as it was once made, from both whole texts split into
// lines: the reference the diff made while a change is written is held to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill::test {

// The unified diff from old_text to new_text (none: a file to create),
// three lines of context, empty when they are the same.
std::string whole_text_diff(std::optional<std::string_view> old_text, std::string_view new_text,
                            std::string_view file_name);

}  // namespace quill::test
