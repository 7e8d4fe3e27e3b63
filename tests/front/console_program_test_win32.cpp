// The built program as a Windows batch file meets it: line ends on its
// standard output, a value read into a variable with `for /f`, and
// arguments that are not ASCII.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

std::string command_interpreter() {
  char directory[MAX_PATH];
  UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  return std::string(directory, length) + "\\cmd.exe";
}

// The program's path with the host's separators, as a batch file names it.
std::string program_path() {
  char full[MAX_PATH];
  GetFullPathNameA(QUILL_BINARY, MAX_PATH, full, nullptr);
  return full;
}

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
  ProgramRun run = run_program(command_interpreter(), {"cmd", "/c", batch}, options);
  EXPECT_EQ(run.out, "[Order Desk]\nnot found\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(ConsoleProgram, ArgumentsBeyondAsciiReachTheFileAsUtf8) {
  // "Grüße" and a section name in Greek, given as wide text on the command line.
  const std::string value = "Gr\xC3\xBC\xC3\x9F" "e";
  const std::string section = "\xCE\xA9mega";
  EXPECT_EQ(run_quill({"write", profile_, section, "Greeting", value}).status, 1);
  EXPECT_EQ(read_file(profile_), "[Main]\r\nTitle=Order Desk\r\nEmpty=\r\n\r\n[" + section +
                                     "]\r\nGreeting=" + value + "\r\n");
  ProgramRun read = run_quill({"read", profile_, section, "Greeting"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.out, value + "\n");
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
