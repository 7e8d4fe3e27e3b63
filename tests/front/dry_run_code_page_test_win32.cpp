// A dry run of a profile in the ANSI code page reads it as the real run
// does: its change is shown as its text, behind a line naming the code
// page, with the status and the lines the real run gives.
#include <windows.h>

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

TEST(DryRunCodePage, AnAnsiProfilesChangeIsShownAsItsText) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  TempDir dir;
  const std::string path = dir.file("app.ini");
  const std::string ansi = "[Main]\r\nTitle=Caf\xE9\r\n";
  write_file(path, ansi);
  RunOptions dry;
  dry.environment = {"QUILL_DRY_RUN=yes"};
  const std::vector<std::string> args = {"write", path, "Main", "Title", "Th\xC3\xA9"};
  ProgramRun shown = run_quill(args, dry);
  EXPECT_EQ(shown.status, 1);
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(read_file(path), ansi);
  EXPECT_EQ(shown.out.find(console_text("# " + path +
                                        " is in code page 1252; the lines below show its text, "
                                        "not its bytes.")),
            0u);
  EXPECT_NE(shown.out.find(console_text("-Title=Caf\xC3\xA9")), std::string::npos);
  EXPECT_NE(shown.out.find(console_text("+Title=Th\xC3\xA9")), std::string::npos);

  ProgramRun made = run_quill(args);
  EXPECT_EQ(made.status, shown.status);
  EXPECT_EQ(read_file(path), "[Main]\r\nTitle=Th\xE9\r\n");
}

TEST(DryRunCodePage, ACharacterThePageLacksIsRefusedAsInTheRealRun) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  TempDir dir;
  const std::string path = dir.file("app.ini");
  const std::string ansi = "[Main]\r\nTitle=Caf\xE9\r\n";
  write_file(path, ansi);
  RunOptions dry;
  dry.environment = {"QUILL_DRY_RUN=1"};
  const std::vector<std::string> args = {"write", path, "Main", "Title", "\xD0\x9F"};
  ProgramRun shown = run_quill(args, dry);
  ProgramRun made = run_quill(args);
  EXPECT_EQ(shown.out, "");
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(made.status, 0);
  EXPECT_EQ(shown.err, made.err);
  EXPECT_NE(made.err.find("code page 1252 cannot hold"), std::string::npos);
  EXPECT_EQ(read_file(path), ansi);
}

}  // namespace
