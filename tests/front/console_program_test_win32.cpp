// The built program as a Windows batch file meets it: line ends on its
// standard output, a value read into a variable with `for /f`, and
// arguments that are not ASCII.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"
#include "support/command_interpreter_win32.h"
#include "support/failed_start_retry.h"

namespace {

using quill::test::command_interpreter;
using quill::test::program_path;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_quill;
using quill::test::run_until_started;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

class ConsoleProgram : public testing::Test {
 protected:
  void SetUp() override {
    write_file(profile_, "[Main]\r\nTitle=Order Desk\r\nEmpty=\r\n");
    ASSERT_EQ(profile_.find(' '), std::string::npos);
  }

  TempDir dir_;
  const std::string profile_ = dir_.file("app.ini");
};

TEST_F(ConsoleProgram, LinesOnStandardOutputAndErrorEndInCrLf) {
  RunOptions raw;
  raw.raw_line_ends = true;
  ProgramRun read = run_quill({"read", profile_, "Main", "Title"}, raw);
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.out, "Order Desk\r\n");
  ProgramRun listed = run_quill({"read_section", profile_, "Main"}, raw);
  EXPECT_EQ(listed.out, "Title=Order Desk\r\nEmpty=\r\n");
  ProgramRun unknown = run_quill({"frob"}, raw);
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "\r\nquill : I don't understand the command 'frob' ...exiting.\r\n"
            "Enter 'quill' alone to get help.\r\n");
}

TEST_F(ConsoleProgram, ForSlashFReadsTheValueIntoAVariable) {
  const std::string batch = dir_.file("get.cmd");
  // The brackets show any CR left at the end of the variable. Neither path
  // holds a blank, so neither needs quotes.
  write_file(batch,
             "@echo off\r\n"
             "for /f \"delims=\" %%v in ('" + program_path() + " read " + profile_ +
                 " Main Title') do set TITLE=%%v\r\n"
             "echo [%TITLE%]\r\n" +
                 program_path() + " read " + profile_ + " Main Nope > nul\r\n"
             "if errorlevel 1 (echo found) else (echo not found)\r\n");
  RunOptions options;
  options.detach_terminal = false;  // a batch file runs in a console
  // The batch file only reads, so a run again begins as the first did.
  ProgramRun run = run_until_started(
      [&] { return run_program(command_interpreter(), {"cmd", "/c", batch}, options); });
  EXPECT_EQ(run.out, "[Order Desk]\nnot found\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(ConsoleProgram, ArgumentsBeyondAsciiReachTheFileInItsEncoding) {
  if (GetACP() != 1252 || GetOEMCP() != 437)
    GTEST_SKIP() << "code pages " << GetACP() << " and " << GetOEMCP();
  // "Grüße" and a section name in Greek, given as wide text on the command
  // line. The profile holds ASCII alone, so it is in the ANSI code page.
  const std::string value = "Gr\xC3\xBC\xC3\x9F" "e";
  const std::string section = "\xCE\xA9mega";
  const std::string before = read_file(profile_);
  EXPECT_EQ(run_quill({"write", profile_, "Main", "Greeting", value}).status, 1);
  const std::string ansi = before + "Greeting=Gr\xFC\xDF" "e\r\n";
  EXPECT_EQ(read_file(profile_), ansi);
  ProgramRun read = run_quill({"read", profile_, "Main", "Greeting"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.out, "Gr\x81\xE1" "e\n");  // code page 437, as a pipe takes it
  // Code page 1252 has no omega.
  ProgramRun refused = run_quill({"write", profile_, section, "Greeting", value});
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.err, "quill : " + profile_ +
                             " was not changed: the new text holds a character that code page "
                             "1252 cannot hold.\n");
  EXPECT_EQ(read_file(profile_), ansi);

  // A profile in UTF-8 takes it in UTF-8, and so does a new one where
  // QUILL_ENCODING asks for it.
  const std::string utf8 = dir_.file("utf8.ini");
  write_file(utf8, "[Main]\r\nTitle=Caf\xC3\xA9\r\n");
  EXPECT_EQ(run_quill({"write", utf8, section, "Greeting", value}).status, 1);
  EXPECT_EQ(read_file(utf8), "[Main]\r\nTitle=Caf\xC3\xA9\r\n\r\n[" + section + "]\r\nGreeting=" +
                                 value + "\r\n");
  const std::string fresh = dir_.file("new.ini");
  RunOptions in_utf8;
  in_utf8.environment = {"QUILL_ENCODING=UTF-8"};
  EXPECT_EQ(run_quill({"write", fresh, section, "Greeting", value}, in_utf8).status, 1);
  EXPECT_EQ(read_file(fresh), "[" + section + "]\r\nGreeting=" + value + "\r\n");
  const std::string fresh_ansi = dir_.file("ansi.ini");
  EXPECT_EQ(run_quill({"write", fresh_ansi, "Main", "Greeting", value}).status, 1);
  EXPECT_EQ(read_file(fresh_ansi), "[Main]\r\nGreeting=Gr\xFC\xDF" "e\r\n");
}

TEST_F(ConsoleProgram, AProfileWithANameBeyondAsciiIsReadAndWritten) {
  const std::string name = dir_.file("\xC3\xA9t\xC3\xA9.ini");  // "été.ini"
  EXPECT_EQ(run_quill({"write", name, "Main", "k", "v"}).status, 1);
  ProgramRun read = run_quill({"read", name, "Main", "k"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.out, "v\n");
  // The name on disk is the wide form of the UTF-8 argument.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir_.path()) / L"\u00e9t\u00e9.ini"));
}

}  // namespace
