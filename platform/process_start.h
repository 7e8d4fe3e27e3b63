// What the host hands a starting process: its arguments, as UTF-8 strings with
// the program's path as entry 0, and its console streams set up for the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quill::platform {

class ProcessStart {
 public:
  // Takes the arguments main received. Hosts whose command line is wide text
  // read it again from the host and convert it once; the others keep argv.
  ProcessStart(int argc, char** argv);
  ProcessStart(const ProcessStart&) = delete;
  ProcessStart& operator=(const ProcessStart&) = delete;

  int argc() const { return static_cast<int>(vector_.size()) - 1; }
  // NUL-terminated entries, then a null entry; valid while this object lives.
  char** argv() { return vector_.data(); }

 private:
  std::vector<std::string> owned_;  // converted entries, when the host's differ
  std::vector<char*> vector_;
};

// The value of the process's environment variable name, in UTF-8; nothing
// when it is not set.
std::optional<std::string> environment_value(const char* name);

}  // namespace quill::platform
