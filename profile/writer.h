// The one way the engine changes a profile file, with the host's file
// services passed in so every failure of a replacement can be exercised.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace quill::profile {

// The write mode of the 16-bit interface, set by its entry points around
// one write; mode_plain between calls. The engine itself takes the mode as
// a parameter.
extern std::uint8_t WriteMode;

// Writes under mode (mode_plain turns into a key or section delete when the
// value or key is absent). The result as profile_write describes it.
std::int16_t write_profile(platform::FileSystem& fs, std::uint8_t mode, const char* section,
                           const char* key, const char* value, const char* file);

// Rewrites file without comment, indented and empty lines: 1 when done.
std::int16_t clean_up_profile(platform::FileSystem& fs, const char* file);

}  // namespace quill::profile
