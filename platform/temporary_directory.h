// Where the host keeps temporary files: for scratch text that belongs to no
// profile's directory (a dry run, which may not write there).
#pragma once

#include <string>

namespace quill::platform {

// The host's directory for temporary files, with its trailing separator.
std::string temporary_directory();

}  // namespace quill::platform
