// The write commands on what only a POSIX host has: a FIFO as the profile,
// a source file this process has no right to read, and a command line long
// enough for a value beyond a 16-bit count (Windows caps it at 32767).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;
namespace fs = std::filesystem;

TEST(WriteCommandsEndToEnd, FifoAsProfileFailsWithoutHanging) {
  TempDir dir;
  const std::string fifo = dir.file("app.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  RunOptions options;
  options.timeout_seconds = 20;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"write", fifo, "A", "x", "5"},
        std::vector<std::string>{"delete", fifo, "A", "x"},
        std::vector<std::string>{"clean_up", fifo}}) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(run_quill(args, options).status, 0);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(WriteCommandsMergePosix, SourceWithoutTheRightToReadChangesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads any file";
  TempDir dir;
  const std::string target = dir.file("target.ini");
  const std::string source = dir.file("source.ini");
  write_file(target, "[A]\r\nx=0\r\n");
  write_file(source, "[A]\r\nx=1\r\n");
  fs::permissions(source, fs::perms::none);
  EXPECT_EQ(run_quill({"merge", target, source}).status, 0);
  EXPECT_EQ(read_file(target), "[A]\r\nx=0\r\n");
}

TEST(WriteCommandsEndToEnd, AValueLongerThanA16BitCountStillReportsSuccess) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  const std::string value(40000, 'v');
  EXPECT_EQ(run_quill({"write", path, "A", "x", value}).status, 1);
  EXPECT_EQ(run_quill({"write_quoted", path, "A", "x", value}).status, 1);
  std::string expected = "[A]\r\nx=\"";
  expected += value;
  expected += "\"\r\n";
  EXPECT_EQ(read_file(path), expected);
  std::string fresh = dir.file("new.ini");
  EXPECT_EQ(run_quill({"write", fresh, "S", "k", value}).status, 1);
}

}  // namespace
