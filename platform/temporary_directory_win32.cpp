#include "platform/temporary_directory.h"

#include <windows.h>

#include "platform/wide_text_win32.h"

namespace quill::platform {

// The user's temporary directory as the system names it (TMP, TEMP, the
// profile's own), with its trailing backslash.
std::string temporary_directory() {
  wchar_t path[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, path);
  if (length == 0 || length > MAX_PATH) return ".\\";
  std::string directory = to_utf8(std::wstring_view(path, length));
  if (directory.back() != '\\' && directory.back() != '/') directory += '\\';
  return directory;
}

}  // namespace quill::platform
