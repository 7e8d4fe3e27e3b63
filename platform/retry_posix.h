// Host calls on POSIX hosts are retried while a signal interrupts them.
#pragma once

#include <cerrno>

namespace quill::platform {

// Calls call until it returns something other than -1 with errno EINTR.
template <typename Call>
auto retry_interrupted(Call call) {
  for (;;) {
    auto result = call();
    if (!(result == -1 && errno == EINTR)) return result;
  }
}

}  // namespace quill::platform
