// A profile in the ANSI code page (1252) as a batch file meets it: names
// and values beyond ASCII read and written in the file's own bytes, what a
// read prints in the console's code page, a character the code page lacks
// refused, a value read with for /f and written back unchanged (or with a
// '?' for each character the console's code page lacks), and the README's
// test of the exit status telling every status apart.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/run_program.h"
#include "support/command_interpreter_win32.h"
#include "support/failed_start_retry.h"

namespace {

using quill::test::command_interpreter;
using quill::test::program_path;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_until_started;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

using Files = std::vector<std::pair<std::string, std::string>>;

class AnsiBatch : public testing::Test {
 protected:
  void SetUp() override {
    // The batch files below are written in code page 437, as the command
    // interpreter of such a system reads them.
    if (GetACP() != 1252 || GetOEMCP() != 437)
      GTEST_SKIP() << "code pages " << GetACP() << " and " << GetOEMCP();
  }

  // Lays out the files (name and bytes) beside the batch file and runs it,
  // all again where the interpreter could not start quill.exe.
  ProgramRun run_batch(const Files& files, const std::string& lines, RunOptions options = {}) {
    const std::string batch = dir_.file("run.cmd");
    options.detach_terminal = false;  // a batch file runs in a console
    return run_until_started([&] {
      for (const auto& [name, bytes] : files) write_file(dir_.file(name), bytes);
      write_file(batch, "@echo off\r\ncd /d " + dir_.path() + "\r\n" + lines);
      return run_program(command_interpreter(), {"cmd", "/c", batch}, options);
    });
  }

  TempDir dir_;
  const std::string quill_ = program_path();
};

TEST_F(AnsiBatch, NamesAndValuesBeyondAsciiAreReadAndWrittenInTheFilesBytes) {
  RunOptions options;
  options.environment = {"RU=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"};  // wide, whatever the page
  ProgramRun run = run_batch(
      {{"ansi.ini", "[S]\r\ncaf\xE9=cr\xE8me\r\n"}},
      quill_ + " read ansi.ini S caf\x82\r\n"                 // "café" in code page 437
      "echo %errorlevel%\r\n" +
      quill_ + " write ansi.ini S new \"\x82t\x82 \x81\"\r\n"  // "été ü"
      "echo %errorlevel%\r\n" +
      quill_ + " write ansi.ini S ru \"%RU%\"\r\n"
      "echo %errorlevel%\r\n" +
      quill_ + " read ansi.ini S new\r\n",
      options);
  // What quill prints reaches the pipe in the console's code page, 437 for
  // a program without a console.
  EXPECT_EQ(run.out, "cr\x8Ame\n1\n1\n0\n\x82t\x82 \x81\n");
  EXPECT_EQ(run.err, "quill : ansi.ini was not changed: the new text holds a character that "
                     "code page 1252 cannot hold.\n");
  EXPECT_EQ(read_file(dir_.file("ansi.ini")), "[S]\r\ncaf\xE9=cr\xE8me\r\nnew=\xE9t\xE9 \xFC\r\n");
}

TEST_F(AnsiBatch, AValueReadWithForSlashFIsWrittenBackAsItWas) {
  // for /f decodes what it reads in the console's code page, which only a
  // console has: chcp sets it to the ANSI code page here.
  if (GetConsoleCP() == 0) GTEST_SKIP() << "no console";
  // chcp changes the console the rest of this run shares: its code pages
  // are put back after.
  const UINT input_page = GetConsoleCP(), output_page = GetConsoleOutputCP();
  ProgramRun run = run_batch(
      {{"rt.ini", "[S]\r\nname=caf\xE9 cr\xE8me\r\n"}},
      "chcp 1252 >nul\r\n"
      "for /f \"delims=\" %%v in ('" + quill_ + " read rt.ini S name') do set V=%%v\r\n" +
      quill_ + " write rt.ini S copy \"%V%\"\r\n"
      "echo %errorlevel%\r\n");
  SetConsoleCP(input_page);
  SetConsoleOutputCP(output_page);
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(read_file(dir_.file("rt.ini")),
            "[S]\r\nname=caf\xE9 cr\xE8me\r\ncopy=caf\xE9 cr\xE8me\r\n");
}

TEST_F(AnsiBatch, AValueReadWithForSlashFComesBackWithAQuestionMarkForEachCharacterThePageLacks) {
  // The read prints in the console's code page (437 here, 1252 after a
  // chcp), neither of which has Cyrillic: the batch file is handed "?" for
  // each such character and quill writes what it is handed.
  ProgramRun run = run_batch(
      {{"utf8.ini", "[S]\r\nname=Hi \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n"}},
      "for /f \"delims=\" %%v in ('" + quill_ + " read utf8.ini S name') do set V=%%v\r\n" +
      quill_ + " write utf8.ini S copy \"%V%\"\r\n"
      "echo %errorlevel%\r\n");
  EXPECT_EQ(run.out, "1\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir_.file("utf8.ini")),
            "[S]\r\nname=Hi \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n"
            "copy=Hi ??????\r\n");
}

TEST_F(AnsiBatch, TheReadmesTestOfTheStatusTellsEachApart) {
  const std::string status_test =
      "if errorlevel 4 (echo the response file could not be opened\r\n"
      ") else if errorlevel 3 (echo too few arguments\r\n"
      ") else if errorlevel 2 (echo the command word is not known\r\n"
      ") else if errorlevel 1 (echo written\r\n"
      ") else (echo not written)\r\n"
      "if \"%errorlevel%\"==\"1\" (echo status 1) else (echo not status 1)\r\n";
  // No run's standard error is sent to nul: the interpreter's line saying
  // it could not start quill.exe would go with it.
  ProgramRun run = run_batch({{"p.ini", "[S]\r\nk=v\r\n"}},
                             quill_ + " write p.ini S k new\r\n" + status_test +
                             quill_ + " write p.ini S k \"\"\r\n" + status_test +
                             quill_ + " wirte p.ini S k new\r\n" + status_test +
                             quill_ + " write p.ini S\r\n" + status_test +
                             quill_ + " @missing.rsp >nul\r\n" + status_test);
  EXPECT_EQ(run.out,
            "written\nstatus 1\n"
            "not written\nnot status 1\n"
            "the command word is not known\nnot status 1\n"
            "too few arguments\nnot status 1\n"
            "the response file could not be opened\nnot status 1\n");
}

}  // namespace
