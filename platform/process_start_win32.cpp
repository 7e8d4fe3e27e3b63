// Start-up on Windows: the command line is wide text, read again from the
// host and converted to UTF-8 once, so every later step sees the same bytes
// a POSIX host would pass. Standard input gets its mode here.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/process_start.h"
#include "platform/wide_text_win32.h"

namespace quill::platform {

namespace {

// Standard input is read as the bytes that were sent (a CR already separates
// words, and a Ctrl-Z is not an end of input). Standard output and error are
// written through the host's handles, not the runtime's streams.
void set_stream_modes() { _setmode(_fileno(stdin), _O_BINARY); }

}  // namespace

ProcessStart::ProcessStart(int argc, char** argv) {
  set_stream_modes();
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide) {
    for (int i = 0; i < count; ++i) owned_.push_back(to_utf8(wide[i]));
    LocalFree(wide);
    for (std::string& entry : owned_) vector_.push_back(entry.data());
  } else {
    // The host could not split its own command line: the runtime's split
    // (in the ANSI code page) is all there is.
    for (int i = 0; i < argc; ++i) vector_.push_back(argv[i]);
  }
  vector_.push_back(nullptr);
}

std::optional<std::string> environment_value(const char* name) {
  std::wstring wide_name = to_wide(name);
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(size, L'\0');
  DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
  if (length >= size) return std::nullopt;  // changed under us; treat as unset
  value.resize(length);
  return to_utf8(value);
}

}  // namespace quill::platform
