// Arguments taken from a response file named by '@'.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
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
  // Entries may be pointed elsewhere by the caller; the copies stay owned
  // here. An argument that holds a NUL byte reads here as its text before it.
  char** vector() { return pointers_.data(); }
  // The arguments whole, a NUL byte included.
  const std::vector<std::string>& arguments() const { return copies_; }
  void assign(char* program, std::vector<std::string> arguments);

 private:
  std::vector<std::string> copies_;
  std::vector<char*> pointers_{nullptr};
};

// The most arguments a response file supplies; later lines are not read.
constexpr int max_response_arguments = 6;

enum class ResponseRead {
  done,        // the arguments are in place (possibly none)
  not_opened,  // the file can't be opened; the message is written
  read_failed, // a read error: no argument is taken, nothing is written
  wide_text,   // UTF-32 text: no argument is taken, nothing is written
};

// Reads entry 1 of argv (which begins with '@'; the rest, untrimmed, names
// the file) through fs as DOS text: CRs dropped, a 0x1A as the last byte
// ignored, a leading UTF-8 byte-order mark passed over. Each line without
// its line end is one argument, of any length; empty lines and lines that
// begin with ';' are skipped. A line that holds a NUL byte gives its text up
// to and including the NUL, which every command refuses where it uses the
// argument. Reading stops after six arguments or at the end of the file.
// Without a byte-order mark the file is in the console's code page. When
// the file can't be opened, writes the error message to the console's
// standard output; a read error takes no argument at all.
ResponseRead expand_response_file(char** argv, ResponseArguments& out, platform::FileSystem& fs,
                                  platform::Console& console);

}  // namespace quill::front
