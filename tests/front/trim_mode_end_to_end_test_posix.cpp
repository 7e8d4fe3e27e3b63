// QUILL_TRIM=1 on the POSIX host: standard input read as a file through
// /dev/stdin, and arguments longer than a Windows command line may be.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/run_program.h"

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

namespace {

RunOptions with_setting(const std::optional<std::string>& setting) {
  RunOptions options;
  if (setting) options.environment.push_back("QUILL_TRIM=" + *setting);
  return options;
}

}  // namespace

namespace {

// A pipe can't be read twice, so a trimmed value is held until its line
// ends; the answers are those of a file.
TEST(TrimPipe, ReadsFromStandardInputAsFromAFile) {
  const std::string text = "[s]\nq = \" a b \"  \nk = 1\nq = 2\ne = \"\"\n";
  RunOptions options = with_setting("1");
  options.input = text;
  ProgramRun section = run_quill({"read_section", "/dev/stdin", " s "}, options);
  EXPECT_EQ(section.out, "q= a b \nk=1\nq=2\ne=\n");
  EXPECT_EQ(section.status, 1);
  ProgramRun value = run_quill({"read", "/dev/stdin", "s", "q"}, options);
  EXPECT_EQ(value.out, " a b \n");
  EXPECT_EQ(value.status, 1);
  // A pair of quotes alone is no value.
  ProgramRun empty = run_quill({"read", "/dev/stdin", "s", "e"}, options);
  EXPECT_EQ(empty.out, "\n");
  EXPECT_EQ(empty.status, 0);

  TempDir dir;
  std::string path = dir.file("s.ini");
  write_file(path, text);
  EXPECT_EQ(run_quill({"read_section", path, " s "}, with_setting("1")).out, section.out);
}

}  // namespace

namespace {

// Lines longer than the engine's first look at a line: decided on whole.
TEST(TrimLongLines, KeyLinesOfAnyLengthAreFoundAndChanged) {
  const std::string v(100000, 'v');
  TempDir dir;
  std::string path = dir.file("long.ini");
  RunOptions options = with_setting("1");

  write_file(path, "[s]\n  ; k = " + v + "\nj = \"" + v + "\"  \n");
  EXPECT_EQ(run_quill({"uncomment_pair", path, "s", "k", v}, options).status, 1);
  EXPECT_TRUE(read_file(path) == "[s]\n   k = " + v + "\nj = \"" + v + "\"  \n");

  ProgramRun read = run_quill({"read", path, "s", "j"}, options);
  EXPECT_EQ(read.status, 1);
  EXPECT_TRUE(read.out == v + "\n");

  EXPECT_EQ(run_quill({"write", path, "s", "j", "short"}, options).status, 1);
  EXPECT_TRUE(read_file(path) == "[s]\n   k = " + v + "\nj = \"short\"  \n");

  // A header behind a long run of blanks is still a header.
  write_file(path, "[a]\nx = 1\n" + std::string(70000, ' ') + "[s]\nk = 1\n");
  EXPECT_EQ(run_quill({"write", path, "s", "k", "2"}, options).status, 1);
  EXPECT_TRUE(read_file(path) == "[a]\nx = 1\n" + std::string(70000, ' ') + "[s]\nk = 2\n");
}

}  // namespace
