// What read and read_section report when their output cannot be written:
// standard output on a full device, which a POSIX host offers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::run_program;
using quill::test::TempDir;
using quill::test::write_file;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Runs quill with its standard output on a full device.
ProgramRun run_into_full_device(const std::vector<std::string>& args) {
  std::string script = "exec \"$0\" \"$@\" >/dev/full";
  std::vector<std::string> argv = {"sh", "-c", script, QUILL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program("/bin/sh", argv);
}

TEST(ReadOutput, AnOutputThatCannotBeWrittenGivesZeroAndOneLine) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this host";
  TempDir dir;
  const std::string path = dir.file("out.ini");
  // Short output fails at the flush at exit, long output while it is written.
  write_file(path, "[S]\r\nk=1\r\nlong=" + repeat('v', 300000) + "\r\n");
  const std::vector<std::vector<std::string>> commands = {
      {"read", path, "S", "k"},
      {"read", path, "S", "long"},
      {"read", path, "S", "missing"},  // even the empty line of nothing found
      {"read_section", path, "S"},
  };
  const std::string expected_err = "quill : the output could not be written (No space left on device).\n";
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[3 % args.size()]);
    ProgramRun run = run_into_full_device(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, expected_err);
  }
  // A command that prints nothing is not affected.
  ProgramRun none = run_into_full_device({"read_section", path, "Nowhere"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "");
  ProgramRun write = run_into_full_device({"write", path, "S", "k", "2"});
  EXPECT_EQ(write.status, 1);
  EXPECT_EQ(write.err, "");
}

}  // namespace
