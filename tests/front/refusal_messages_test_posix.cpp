// Refusals the real POSIX host gives, each with its line: a missing
// directory, a FIFO and a directory under the profile's name, and the rights
// an ordinary user lacks (skipped as root, who has them).
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

const std::string base = "[S]\r\nk=old\r\n;c\r\n";

// The file is named as the user gave it, a relative name too.
TEST(RefusalMessagesHost, TheFileAsTheUserGaveIt) {
  TempDir dir;
  RunOptions options;
  options.directory = dir.path();
  ProgramRun run = run_quill({"write", "missing/app.ini", "S", "k", "v"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : missing/app.ini was not changed: its directory does not exist.\n");

  ASSERT_EQ(mkfifo(dir.file("fifo.ini").c_str(), 0644), 0);
  run = run_quill({"clean_up", "fifo.ini"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : fifo.ini was not changed: it is not a regular file.\n");

  std::filesystem::create_directory(dir.file("sub"));
  run = run_quill({"delete_section", "sub", "S"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : sub was not changed: it is not a regular file.\n");
}

TEST(RefusalMessagesHost, RightsTheUserLacks) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  write_file(dir.file("ro.ini"), base);
  ASSERT_EQ(chmod(dir.file("ro.ini").c_str(), 0444), 0);
  ProgramRun run = run_quill({"write", dir.file("ro.ini"), "S", "k", "new"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + dir.file("ro.ini") + " was not changed: you may not write it.\n");
  EXPECT_EQ(read_file(dir.file("ro.ini")), base);

  std::filesystem::create_directory(dir.file("locked"));
  write_file(dir.file("locked/p.ini"), base);
  ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
  run = run_quill({"write", dir.file("locked/p.ini"), "S", "k", "new"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + dir.file("locked/p.ini") +
                         " was not changed: you may not write in its directory or follow the link to it.\n");
  EXPECT_EQ(read_file(dir.file("locked/p.ini")), base);
  chmod(dir.file("locked").c_str(), 0755);
}

}  // namespace
