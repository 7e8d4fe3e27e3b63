// Standard output and error on POSIX: the program's UTF-8 text as it lies,
// through the C library's streams.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/console.h"

namespace quill::platform {

namespace {
int output_error = 0;  // the first failure of standard output, as errno gave it

void note_output_failure() {
  if (output_error == 0) output_error = errno != 0 ? errno : EIO;
}
}  // namespace

void write_output(std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) note_output_failure();
}

void write_error(std::string_view text) {
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool flush_output() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_output_failure();
  return output_error == 0;
}

std::string output_failure() { return output_error != 0 ? std::strerror(output_error) : ""; }

}  // namespace quill::platform
