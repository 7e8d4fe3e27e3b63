// The choice of a dry run: with QUILL_DRY_RUN=1 a command that would change
// a file shows the change as a unified diff on standard output instead.
#pragma once

#include <string_view>

namespace quill::front {

inline constexpr const char* dry_run_variable = "QUILL_DRY_RUN";

// Whether setting (the variable's value, null when unset) is exactly "1".
inline bool dry_run_chosen(const char* setting) {
  return setting && std::string_view(setting) == "1";
}

}  // namespace quill::front
