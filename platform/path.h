// Splitting a file path the way the host's paths split.
#pragma once

#include <string>
#include <string_view>

namespace quill::platform {

// The drive and directory part of path, with its trailing separator;
// empty for a bare file name.
std::string directory_part(std::string_view path);

// Where a path named from inside directory leads: path itself when it is
// absolute, else path under directory (as directory_part gives it).
std::string path_from(std::string_view directory, std::string_view path);

}  // namespace quill::platform
