// The retry of a batch file against the real command interpreter: its line
// for a program it could not start is the one the retry looks for, from a
// command and from inside for /f, and a batch file whose first run named a
// program that is not there is run again, once, to its right result.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/command_interpreter_win32.h"
#include "support/failed_start_retry.h"
#include "support/run_program.h"

namespace {

using quill::test::command_interpreter;
using quill::test::interpreter_could_not_start;
using quill::test::program_path;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_until_started;
using quill::test::RunOptions;
using quill::test::StartRetry;
using quill::test::TempDir;
using quill::test::write_file;

class BatchStartRetry : public testing::Test {
 protected:
  ProgramRun run_batch(const std::string& lines) {
    write_file(batch_, "@echo off\r\ncd /d " + dir_.path() + "\r\n" + lines);
    RunOptions options;
    options.detach_terminal = false;  // a batch file runs in a console
    return run_program(command_interpreter(), {"cmd", "/c", batch_}, options);
  }

  TempDir dir_;
  const std::string batch_ = dir_.file("run.cmd");
  const std::string missing_ = dir_.file("missing.exe");
};

TEST_F(BatchStartRetry, TheInterpretersLineForAProgramItCouldNotStartIsRecognised) {
  EXPECT_TRUE(interpreter_could_not_start(run_batch(missing_ + " read app.ini Main Title\r\n")));
  EXPECT_TRUE(interpreter_could_not_start(run_batch(
      "for /f \"delims=\" %%v in ('" + missing_ + " read app.ini Main Title') do set T=%%v\r\n")));
  // quill started and refused the key: no start failed.
  write_file(dir_.file("app.ini"), "[Main]\r\nTitle=Order Desk\r\n");
  ProgramRun refused = run_batch(program_path() + " write app.ini Main a=b x\r\n");
  EXPECT_NE(refused.err, "");
  EXPECT_FALSE(interpreter_could_not_start(refused));
}

TEST_F(BatchStartRetry, ABatchFileWhoseProgramCouldNotStartRunsAgainToItsResult) {
  write_file(dir_.file("app.ini"), "[Main]\r\nTitle=Order Desk\r\n");
  int runs = 0;
  ProgramRun run = run_until_started(
      [&] {
        // The first run names a program that is not there, as a start
        // that failed would leave it.
        const std::string program = runs++ == 0 ? missing_ : program_path();
        return run_batch("for /f \"delims=\" %%v in ('" + program +
                         " read app.ini Main Title') do set T=%%v\r\necho [%T%]\r\n");
      },
      StartRetry{3, std::chrono::milliseconds(0)});
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(run.out, "[Order Desk]\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir_.file("app.ini")), "[Main]\r\nTitle=Order Desk\r\n");
}

}  // namespace
