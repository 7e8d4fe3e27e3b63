// The host's own errors on opening a profile or a merge source, injected
// into the built program's system calls: a file that may not be read or
// gives an I/O error on its open or stat is a host failure (status 3 with
// QUILL_STATUS=posix, one line), while a missing file and a directory still
// hold nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace quill::test {
namespace {

const char* const strace = "/usr/bin/strace";

TEST(ReadErrorsPosix, TheHostsErrorsOnOpeningAFileAreFailures) {
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace on this host";
  if (run_program(strace, {"strace", "-o", "/dev/null", "/bin/true"}).status != 0)
    GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  const std::string profile = dir.file("app.ini");
  const std::string target = dir.file("target.ini");
  write_file(profile, "[Main]\r\nTitle=Order Desk\r\n");
  write_file(target, "[Main]\r\nx=1\r\n");
  // The leak check of a sanitizer build cannot run under a tracer.
  RunOptions options;
  options.environment = {"QUILL_STATUS=posix", "ASAN_OPTIONS=detect_leaks=0"};
  struct Case {
    std::string calls;  // the calls the fault is injected into, on the profile alone
    std::string error;
    std::string why;
  };
  const Case cases[] = {
      {"openat", "EACCES", "you may not read it"},
      {"openat", "EIO", "a read error occurred"},
      {"fstat,newfstatat,statx", "EIO", "a read error occurred"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls + " " + c.error);
    auto traced = [&](std::vector<std::string> args) {
      std::vector<std::string> command = {"strace", "-o", "/dev/null", "-P", profile,
                                          "-e", "trace=" + c.calls,
                                          "-e", "inject=" + c.calls + ":error=" + c.error,
                                          QUILL_BINARY};
      command.insert(command.end(), args.begin(), args.end());
      return run_program(strace, command, options);
    };
    ProgramRun read = traced({"read", profile, "Main", "Title"});
    EXPECT_EQ(read.status, 3);
    EXPECT_EQ(read.out, "");
    EXPECT_EQ(read.err, "quill : " + profile + " could not be opened: " + c.why + ".\n");
    ProgramRun merged = traced({"merge", target, profile});
    EXPECT_EQ(merged.status, 3);
    EXPECT_EQ(merged.err, "quill : " + target + " was not changed: the source " + profile +
                              " could not be opened (" + c.why + ").\n");
    EXPECT_EQ(read_file(target), "[Main]\r\nx=1\r\n");
  }
  // Nothing to read is no failure.
  RunOptions posix;
  posix.environment = {"QUILL_STATUS=posix"};
  for (const std::string& nothing : {dir.file("missing.ini"), dir.path()}) {
    SCOPED_TRACE(nothing);
    ProgramRun read = run_quill({"read", nothing, "Main", "Title"}, posix);
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.err, "");
    ProgramRun merged = run_quill({"merge", target, nothing}, posix);
    EXPECT_EQ(merged.status, 1);
    EXPECT_EQ(merged.err, "");
  }
}

}  // namespace
}  // namespace quill::test
