// The one way the engine changes a profile file, with the host's file
// services passed in so every failure of a replacement can be exercised.
#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "profile/name_rules.h"

namespace quill::profile {

// Writes under mode (mode_plain turns into a key or section delete when the
// value or key is absent), matching names and values under rules. The
// result as profile_write describes it.
std::int16_t write_profile(platform::FileSystem& fs, std::uint8_t mode, const char* section,
                           const char* key, const char* value, const char* file,
                           NameRules rules = NameRules::exact());

// Rewrites file without comment, indented and empty lines: 1 when done.
std::int16_t clean_up_profile(platform::FileSystem& fs, const char* file);

}  // namespace quill::profile
