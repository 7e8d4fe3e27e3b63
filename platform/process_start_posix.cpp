// Start-up on POSIX hosts: the argument vector arrives as bytes already.
#include "platform/process_start.h"

#include <cstdlib>

namespace quill::platform {

ProcessStart::ProcessStart(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) vector_.push_back(argv[i]);
  vector_.push_back(nullptr);
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace quill::platform
