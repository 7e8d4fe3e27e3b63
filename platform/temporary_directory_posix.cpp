#include "platform/temporary_directory.h"

#include <cstdlib>

namespace quill::platform {

// TMPDIR where it is set, else /tmp, as POSIX hosts agree.
std::string temporary_directory() {
  const char* set = std::getenv("TMPDIR");
  std::string directory = set && *set ? set : "/tmp";
  if (directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace quill::platform
