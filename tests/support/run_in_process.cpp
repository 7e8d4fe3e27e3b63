/*
 * Runs the program's entry routine inside the calling process and returns its exit status with
 * what it wrote to stdout and stderr. Two StreamCapture objects point the standard descriptors at
 * files, run_entry works on a made-up argument vector, and finish() puts the descriptors back and
 * reads the files. The redirection holds for the whole process, so output of other threads lands
 * in it too.
 */
#include "support/run_in_process.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "front/entry.h"
#include "front/run_context.h"
#include "support/run_program.h"

namespace quill::test {

namespace {

// Points a standard stream at a temporary file for the object's lifetime.
// The file lies in a directory of its own: the C runtime's tmpfile() makes
// its files where some hosts (the Windows runtime: the drive's root) refuse
// them or let parallel runs collide.
class StreamCapture {
 public:
  explicit StreamCapture(std::FILE* stream)
      : stream_(stream), file_(std::fopen(directory_.file("capture").c_str(), "w+b")) {
    if (!file_) throw std::runtime_error("no file to capture a stream in");
    // Text buffered earlier must go to the old target before the descriptor is switched.
    std::fflush(stream_);
    saved_ = dup(fileno(stream_));
    dup2(fileno(file_), fileno(stream_));
  }
  ~StreamCapture() { finish(); }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // A second call, such as the destructor's, returns the text already read.
  std::string finish() {
    if (saved_ >= 0) {
      std::fflush(stream_);
      dup2(saved_, fileno(stream_));
      close(saved_);
      saved_ = -1;
      std::rewind(file_);
      int c;
      while ((c = std::fgetc(file_)) != EOF) text_.push_back(static_cast<char>(c));
      std::fclose(file_);
      text_ = as_text_mode(text_);
    }
    return text_;
  }

 private:
  // Declared before file_, whose initialiser needs the directory.
  TempDir directory_;
  std::FILE* stream_;
  std::FILE* file_;
  int saved_ = -1;
  std::string text_;
};

}  // namespace

front::RunContext host_context(platform::FileSystem& fs, profile::NameRules rules) {
  static env::ImageParentEnvironment no_memory(std::nullopt);
  return front::RunContext{fs,
                           profile::file_replacer(),
                           platform::host_console(),
                           platform::host_shell_assignments(),
                           no_memory,
                           rules};
}

ProgramRun run_entry_in_process(const std::vector<std::string>& args, platform::FileSystem& fs,
                                profile::NameRules rules) {
  return run_entry_in_process(args, host_context(fs, rules));
}

ProgramRun run_entry_in_process(const std::vector<std::string>& args,
                                const front::RunContext& context) {
  // Filled before argv takes pointers into it, as a later insertion could move the strings. Two
  // args give a count of 3 and four entries with the closing null.
  std::vector<std::string> words = {"quill"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ProgramRun run;
  StreamCapture out(stdout);
  StreamCapture err(stderr);
  run.status = front::run_entry(static_cast<int>(words.size()), argv.data(), context);
  run.err = err.finish();
  run.out = out.finish();
  return run;
}

}  // namespace quill::test
