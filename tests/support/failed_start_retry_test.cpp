// The retry of a batch file whose interpreter could not start a program:
// what counts as that failure, and that only it is run again, a bounded
// number of times, with the last run handed back.
#include "support/failed_start_retry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quill::test::interpreter_could_not_start;
using quill::test::ProgramRun;
using quill::test::run_until_started;
using quill::test::StartRetry;

const std::string wine_message =
    "Can't recognize 'C:\\q\\quill.exe read app.ini Main Title' as an internal or external "
    "command, or batch script.\n";
const std::string windows_message =
    "'C:\\q\\quill.exe' is not recognized as an internal or external command,\n"
    "operable program or batch file.\n";

TEST(InterpreterCouldNotStart, ReadsTheInterpretersLineOnStandardErrorAlone) {
  struct Case {
    const char* name;
    ProgramRun run;
    bool could_not_start;
  };
  const std::vector<Case> cases = {
      {"wine's cmd", {1, "", wine_message}, true},
      {"Windows' cmd", {1, "", windows_message}, true},
      {"after lines the batch file printed",
       {0, "1\n", "quill : a refusal.\n" + wine_message},
       true},
      {"quill's own refusal",
       {0, "", "quill : app.ini was not changed: it is read-only.\n"},
       false},
      {"a wrong result without a word", {1, "unexpected\n", ""}, false},
      {"the words on standard output only", {1, wine_message, ""}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(interpreter_could_not_start(c.run), c.could_not_start) << c.name;
}

// A start that answers with the runs given, in turn, and counts its calls.
struct FakeStart {
  std::vector<ProgramRun> runs;
  int calls = 0;
  ProgramRun operator()() { return runs.at(static_cast<std::size_t>(calls++)); }
};

const StartRetry no_pause{3, std::chrono::milliseconds(0)};

TEST(RunUntilStarted, AStartTheInterpreterFailedOnceIsRunAgainAndTheSecondRunComesBack) {
  FakeStart fake{{{1, "", wine_message}, {1, "[Order Desk]\n", ""}}};
  ProgramRun run = run_until_started([&] { return fake(); }, no_pause);
  EXPECT_EQ(fake.calls, 2);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "[Order Desk]\n");
  EXPECT_EQ(run.err, "");
}

TEST(RunUntilStarted, AWrongResultIsNeverRunAgain) {
  FakeStart fake{
      {{0, "not found\n", "quill : something else went wrong.\n"}, {1, "[Order Desk]\n", ""}}};
  ProgramRun run = run_until_started([&] { return fake(); }, no_pause);
  EXPECT_EQ(fake.calls, 1);
  EXPECT_EQ(run.out, "not found\n");
  EXPECT_EQ(run.err, "quill : something else went wrong.\n");
}

TEST(RunUntilStarted, AStartThatKeepsFailingIsTriedAsOftenAsAllowedAndItsLastRunComesBack) {
  FakeStart fake{{{1, "", wine_message},
                  {1, "", wine_message},
                  {1, "", windows_message},
                  {1, "late\n", ""}}};
  ProgramRun run = run_until_started([&] { return fake(); }, no_pause);
  EXPECT_EQ(fake.calls, 3);
  EXPECT_EQ(run.err, windows_message);  // the caller's checks then fail on it

  FakeStart once{{{1, "", wine_message}, {1, "late\n", ""}}};
  run_until_started([&] { return once(); }, StartRetry{1, std::chrono::milliseconds(0)});
  EXPECT_EQ(once.calls, 1);
}

}  // namespace
