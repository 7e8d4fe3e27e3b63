/*
 * Splits and joins paths as text alone, without asking the host whether anything exists.
 */
#include "platform/path.h"

namespace quill::platform {

std::string directory_part(std::string_view path) {
#ifdef _WIN32
  std::size_t end = path.find_last_of("\\/:");
#else
  std::size_t end = path.rfind('/');
#endif
  if (end == std::string_view::npos) return {};
  // The separator stays, so path_from can join by appending alone: "a/b.txt" gives "a/", and on
  // Windows "C:x" gives "C:".
  return std::string(path.substr(0, end + 1));
}

std::string path_from(std::string_view directory, std::string_view path) {
#ifdef _WIN32
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/' ||
                                    (path.size() > 1 && path[1] == ':'));
#else
  bool absolute = !path.empty() && path[0] == '/';
#endif
  if (absolute) return std::string(path);
  return std::string(directory) + std::string(path);
}

}  // namespace quill::platform
