// One edit of a batch: a write as the single write takes it.
#pragma once

#include <optional>
#include <string>

#include "profile/write_mode.h"

namespace quill::profile {

// A mode, a section, and a key and a value that may be absent (mode_plain
// without a key deletes the section, without a value the key).
struct Edit {
  Mode mode = mode_plain;
  std::string section;
  std::optional<std::string> key;
  std::optional<std::string> value;
};

}  // namespace quill::profile
