// The two-line version banner.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace quill::front {

// Writes the banner to the console's standard error.
void print_version(platform::Console& console);

// The banner's two lines: the versions of the program and of its support
// library, then the toolchain and the build time (UTC).
std::string version_banner();

// A time in seconds since 1970-01-01 00:00:00 UTC as the banner writes it:
// "Aug 08 1997 : 22:05:36".
std::string format_build_time(std::int64_t seconds_since_epoch);

}  // namespace quill::front
