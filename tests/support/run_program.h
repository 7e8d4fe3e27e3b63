// Runs the built program as a user would: arguments, bytes on standard input,
// standard output and standard error captured apart, the exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace quill::test {

struct ProgramRun {
  int status = -1;  // exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

struct RunOptions {
  std::optional<std::string> input;  // standard input; none means the null device
  std::string directory;             // working directory; empty keeps ours
  std::vector<std::string> environment;  // extra NAME=value entries
  bool detach_terminal = true;  // start in a new session without a controlling terminal
  int timeout_seconds = 60;
  // Where standard output and error end lines with CR LF, the captured text
  // shows each CR LF as LF (as a text-mode reader sees it) unless this is set.
  bool raw_line_ends = false;
};

// Runs program with args (args[0] becomes entry 0 of its argument vector).
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options = {});

// The program's standard output or error as a text-mode reader of this
// host sees it: each CR LF as LF where lines end so (Windows), else as it is.
std::string as_text_mode(const std::string& bytes);

// UTF-8 text as the program puts it on a pipe or file on this host: as it
// is on POSIX; on Windows in the code page of a program without a console
// (the OEM code page), '?' for a character that page lacks.
std::string console_text(const std::string& text);

// Runs the built quill with entry 0 set to its path.
ProgramRun run_quill(const std::vector<std::string>& args, const RunOptions& options = {});

// Sets a variable of this process's environment, or removes it (no value);
// the programs it starts inherit it.
void set_environment(const std::string& name, const std::optional<std::string>& value);

// Reads or writes a whole file in binary.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
// Creates (or empties) a file and opens it for writing.
platform::FileHandle open_output_file(const std::string& path);

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> names_in(const std::string& directory);

// A fresh temporary directory, removed with its contents at scope end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace quill::test
