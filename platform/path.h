// Splitting a file path the way the host's paths split.
#pragma once

#include <string>
#include <string_view>

namespace quill::platform {

// The drive and directory part of path, with its trailing separator;
// empty for a bare file name.
std::string directory_part(std::string_view path);

}  // namespace quill::platform
