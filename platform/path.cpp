#include "platform/path.h"

namespace quill::platform {

std::string directory_part(std::string_view path) {
#ifdef _WIN32
  std::size_t end = path.find_last_of("\\/:");
#else
  std::size_t end = path.rfind('/');
#endif
  if (end == std::string_view::npos) return {};
  return std::string(path.substr(0, end + 1));
}

}  // namespace quill::platform
