// Standard input that fails as a POSIX host can make it fail (closed, a
// directory, an I/O error in the middle, injected by strace), and a script
// larger than the memory a run may take: each is status 0 with one line on
// standard error, and the profile is left byte for byte as it was.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_program.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUILL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILL_UNDER_ASAN 1
#endif
#endif

namespace {

using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

const std::string base = "[S]\r\nk=old\r\n";
const char* const strace = "/usr/bin/strace";

class InputErrors : public testing::Test {
 protected:
  void SetUp() override {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash to set up standard input";
    write_file(profile(), base);
  }
  std::string profile() const { return dir_.file("p.ini"); }

  // Runs quill with the words given, behind a shell that sets standard
  // input up by redirection.
  ProgramRun quill_with(const std::string& words, const std::string& redirection,
                        const RunOptions& options = {}) {
    std::string script = "exec ";
    script += QUILL_BINARY;
    script += " " + words + " " + redirection;
    return run_program("/bin/bash", {"bash", "-c", script}, options);
  }

  void expect_unchanged(const ProgramRun& run, const std::string& err) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(read_file(profile()), base);
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"p.ini"});
  }

  TempDir dir_;
};

TEST_F(InputErrors, AClosedOrDirectoryStandardInputIsAReadError) {
  const std::string script_message = "quill : can't read the script '-'; nothing was changed\n";
  const std::string word_message =
      "quill : standard input could not be read; the command was not carried out.\n";
  for (const char* redirection : {"<&-", "< /"}) {
    SCOPED_TRACE(redirection);
    expect_unchanged(quill_with("apply " + profile() + " -", redirection), script_message);
    expect_unchanged(quill_with("write " + profile() + " S k -", redirection), word_message);
  }
}

std::string many_edits(int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "write S key" + std::to_string(i) + " value\n";
  return script;
}

// Whether strace is there and may trace here (ptrace may be forbidden).
bool strace_works() {
  if (access(strace, X_OK) != 0 || access("/bin/true", X_OK) != 0) return false;
  return run_program(strace, {"strace", "-qq", "-o", "/dev/null", "/bin/true"}).status == 0;
}

// The leak checker of a sanitizer build cannot work under ptrace.
RunOptions traced() {
  RunOptions options;
  options.environment = {"ASAN_OPTIONS=detect_leaks=0"};
  return options;
}

// A shell command that runs quill under strace with the read of standard
// input numbered which (from 1) failing with EIO. strace counts every read
// of the run, so a first run without a failure counts the reads in front
// of it (a dynamically linked build reads its libraries first); that run
// has count_words, which read standard input as words does but change
// nothing.
std::string with_failing_input_read(const std::string& words, const std::string& count_words,
                                    int which, const RunOptions& options, const TempDir& dir) {
  const std::string trace = dir.file("reads.trace");
  std::string count = std::string(strace) + " -qq -o " + trace + " -e trace=read ";
  count += QUILL_BINARY;
  count += " " + count_words;
  run_program("/bin/bash", {"bash", "-c", count}, options);
  const std::string reads = read_file(trace);
  std::remove(trace.c_str());
  int number = 0;
  int of_input = 0;
  for (std::size_t at = 0; at < reads.size();) {
    std::size_t end = reads.find('\n', at);
    if (end == std::string::npos) end = reads.size();
    if (reads.compare(at, 5, "read(") == 0) {
      ++number;
      if (reads.compare(at, 7, "read(0,") == 0 && ++of_input == which) break;
    }
    at = end + 1;
  }
  std::string command = std::string(strace) + " -qq -o /dev/null -e trace=read -e inject=read:error=EIO:when=" +
                        std::to_string(number) + " ";
  command += QUILL_BINARY;
  command += " " + words;
  return command;
}

TEST_F(InputErrors, AScriptFailingInTheMiddleChangesNothing) {
  if (!strace_works()) GTEST_SKIP() << "no strace to inject a read error";
  RunOptions options = traced();
  options.input = many_edits(5000);
  ASSERT_GT(options.input->size(), 4u * 4096);
  std::string script = with_failing_input_read(
      "apply " + profile() + " -", "apply " + dir_.file("none/p.ini") + " -", 4, options, dir_);
  ProgramRun run = run_program("/bin/bash", {"bash", "-c", script}, options);
  expect_unchanged(run, "quill : can't read the script '-'; nothing was changed\n");
}

TEST_F(InputErrors, AWordFailingAfterItsFirstBlockIsNotWritten) {
  if (!strace_works()) GTEST_SKIP() << "no strace to inject a read error";
  RunOptions options = traced();
  options.input = std::string(6000, 'a');
  std::string script = with_failing_input_read(
      "write " + profile() + " S k -", "write " + dir_.file("none/p.ini") + " S k -", 2, options, dir_);
  ProgramRun run = run_program("/bin/bash", {"bash", "-c", script}, options);
  expect_unchanged(run, "quill : standard input could not be read; the command was not carried out.\n");
}

TEST_F(InputErrors, AScriptLargerThanTheMemoryAllowedIsAStatusNotAnAbort) {
#ifdef QUILL_UNDER_ASAN
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  // About 11 MB of script against a limit of 16 MiB of address space; a
  // small script runs under the same limit.
  std::string value(100, 'v');
  std::string script;
  for (int i = 0; i < 100000; ++i) script += "write S k" + std::to_string(i) + " " + value + "\n";
  write_file(dir_.file("big.txt"), script);
  auto limited = [&](const std::string& script_file) {
    std::string command = "ulimit -v 16000 && exec ";
    command += QUILL_BINARY;
    command += " apply " + profile() + " " + script_file;
    return run_program("/bin/bash", {"bash", "-c", command});
  };
  ProgramRun run = limited(dir_.file("big.txt"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : there was not enough memory; nothing was changed.\n");
  EXPECT_EQ(read_file(profile()), base);
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"big.txt", "p.ini"}));

  write_file(dir_.file("small.txt"), "write S k new\n");
  run = limited(dir_.file("small.txt"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(profile()), "[S]\r\nk=new\r\n");
#endif
}

}  // namespace
