// Arguments taken from a response file named by '@'.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quill::front {

// Owns the argument vector built from a response file: entry 0 is the
// command line's entry 0 (not a copy), entries 1 to 6 copies of the file's
// argument lines, then a null entry as in argv. The copies are released
// with the object. Until assign() the vector holds the null entry alone.
class ResponseArguments {
 public:
  ResponseArguments() = default;
  ResponseArguments(const ResponseArguments&) = delete;
  ResponseArguments& operator=(const ResponseArguments&) = delete;

  // The arguments read from the file; entry 0 is not counted, so the
  // argument count that goes with vector() is count() + 1.
  int count() const { return static_cast<int>(copies_.size()); }
  // Entries may be pointed elsewhere by the caller; the copies stay owned here.
  char** vector() { return pointers_.data(); }
  void assign(char* program, std::vector<std::string> arguments);

 private:
  std::vector<std::string> copies_;
  std::vector<char*> pointers_{nullptr};
};

// The most arguments a response file supplies; later lines are not read.
constexpr int max_response_arguments = 6;

// Reads entry 1 of argv (which begins with '@'; the rest, untrimmed, names
// the file) as DOS text: CRs dropped, a 0x1A as the last byte ignored. Each
// line without its line end is one argument, of any length; empty lines and
// lines that begin with ';' are skipped. Text after a NUL byte in a line is
// not part of the argument. Reading stops after six arguments, at the end of
// the file, or at a read error (the line it interrupted is dropped). Returns
// false, having written the error message to standard output, when the file
// can't be opened; otherwise fills out, possibly with no argument at all.
bool expand_response_file(char** argv, ResponseArguments& out);

// The same, reading through fs.
bool expand_response_file(char** argv, ResponseArguments& out, platform::FileSystem& fs);

}  // namespace quill::front
