// What went wrong in a host call, as the engine needs to tell it apart:
// each host's file turns its own error codes into one of these once.
#pragma once

namespace quill::platform {

enum class HostError {
  none,
  not_found,   // no such file or directory
  exists,      // the name is taken
  permission,  // the user may not do this here
  no_space,    // the disk or a quota is full, or a size limit is reached
  other,
};

constexpr bool succeeded(HostError e) { return e == HostError::none; }

// A value from a host call, or why there is none.
template <typename T>
struct HostResult {
  T value{};
  HostError error = HostError::other;
  bool ok() const { return error == HostError::none; }
};

}  // namespace quill::platform
