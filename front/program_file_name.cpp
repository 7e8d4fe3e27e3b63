/*
 * Peels the path from the left: a drive, then everything through the last slash of either kind;
 * what remains is split at its last dot.
 */
#include "front/program_file_name.h"

#include <cstring>
#include <string>
#include <string_view>

namespace quill::front {

namespace {
// width counts the closing NUL, so at most width - 1 characters are copied; it must be at least 1,
// or the subtraction wraps round.
void store(char* field, std::size_t width, std::string_view text) {
  std::size_t n = text.size() < width - 1 ? text.size() : width - 1;
  if (n > 0) std::memcpy(field, text.data(), n);
  field[n] = '\0';
}
}  // namespace

ProgramFileName make_program_file_name(const char* path) {
  ProgramFileName name{};
  std::string_view rest = path ? std::string_view(path) : std::string_view();
  if (rest.size() >= 2 && rest[1] == ':') {
    store(name.drive, sizeof name.drive, rest.substr(0, 2));
    rest.remove_prefix(2);
  }
  std::size_t slash = rest.find_last_of("\\/");
  if (slash != std::string_view::npos) {
    store(name.directory, 130, rest.substr(0, slash + 1));  // at most 129 characters
    rest.remove_prefix(slash + 1);
  }
  // Searched after the directory is gone, so a dot in a directory name does not count.
  // "longname12.exe" gives "longname" and ".exe", hence file_name "longname.exe".
  std::size_t dot = rest.rfind('.');
  std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : rest.substr(dot);
  store(name.base_name, 9, base);  // at most 8 characters
  store(name.extension, 5, extension);  // at most 4 characters
  std::string base_and_extension = std::string(name.base_name) + name.extension;
  store(name.file_name, sizeof name.file_name, base_and_extension);
  return name;
}

}  // namespace quill::front
