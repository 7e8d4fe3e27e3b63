// Scripts and response files saved with a UTF-8 byte-order mark in front,
// as older editors on Windows save them: the mark is no text, so the first
// command word is read as it stands.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using quill::test::console_text;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

const std::string mark = "\xEF\xBB\xBF";

TEST(ByteOrderMark, AScriptFileOrStandardInputBeginsWithOne) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  const std::string script = mark + "write S k new\r\n" + mark + "; a mark inside is text\r\n";
  write_file(dir.file("s.txt"), script);
  write_file(profile, "[S]\r\nk=old\r\n");
  ProgramRun run = run_quill({"apply", profile, dir.file("s.txt")});
  EXPECT_EQ(run.status, 2);  // the second line's mark is text, so no comment
  EXPECT_EQ(run.err, console_text("quill : line 2 of the script: I don't understand the command '" +
                                  mark + ";'\n"));
  EXPECT_EQ(read_file(profile), "[S]\r\nk=old\r\n");

  for (bool from_input : {false, true}) {
    SCOPED_TRACE(from_input ? "standard input" : "file");
    write_file(profile, "[S]\r\nk=old\r\n");
    write_file(dir.file("s.txt"), mark + "write S k new\r\n-w S j 2\r\n");
    RunOptions options;
    if (from_input) options.input = read_file(dir.file("s.txt"));
    run = run_quill({"apply", profile, from_input ? "-" : dir.file("s.txt")}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(profile), "[S]\r\nk=new\r\nj=2\r\n");
  }
}

TEST(ByteOrderMark, AResponseFileBeginsWithOne) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  write_file(profile, "[S]\r\nk=old\r\n");
  write_file(dir.file("args"), mark + "write\r\n" + profile + "\r\nS\r\nk\r\nnew\r\n");
  std::string argument = "@";
  argument += dir.file("args");
  ProgramRun run = run_quill({argument});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(profile), "[S]\r\nk=new\r\n");
}

}  // namespace
