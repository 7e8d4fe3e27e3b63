// A batch file run again when the command interpreter could not start a
// program it names. Under wine on a loaded machine `cmd` now and then fails
// to start quill.exe, and the retry of our own start never sees that start.
// Only that failure is retried, a bounded number of times: any other run,
// however wrong its result, comes back as it came.
#pragma once

#include <chrono>
#include <functional>

#include "support/run_program.h"

namespace quill::test {

// True when the run's standard error holds the interpreter's line saying
// it could not start a command: wine's "Can't recognize '...' as an
// internal or external command, or batch script.", or Windows' "'...' is
// not recognized as an internal or external command,".
bool interpreter_could_not_start(const ProgramRun& run);

struct StartRetry {
  int attempts = 3;                      // runs in all, the first included
  std::chrono::milliseconds pause{200};  // before each run again
};

// Runs start until the interpreter started every program, at most
// retry.attempts times, and returns the last run. start lays out the batch
// file and the files it works on afresh, so each run begins alike.
ProgramRun run_until_started(const std::function<ProgramRun()>& start, StartRetry retry = {});

}  // namespace quill::test
