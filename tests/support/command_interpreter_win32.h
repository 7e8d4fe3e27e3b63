// The Windows command interpreter and the program under test as a batch
// file names them, for the tests that run batch files.
#pragma once

#include <windows.h>

#include <string>

namespace quill::test {

// cmd.exe in the system directory.
inline std::string command_interpreter() {
  char directory[MAX_PATH];
  UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  return std::string(directory, length) + "\\cmd.exe";
}

// The program's path with the host's separators, as a batch file names it.
inline std::string program_path() {
  char full[MAX_PATH];
  GetFullPathNameA(QUILL_BINARY, MAX_PATH, full, nullptr);
  return full;
}

}  // namespace quill::test
