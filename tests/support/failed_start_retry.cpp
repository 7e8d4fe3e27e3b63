/*
 * Tells a failed start by one phrase in a run's standard error and repeats the run on that alone,
 * so exit status and standard output play no part.
 */
#include "support/failed_start_retry.h"

#include <cstdio>
#include <thread>

namespace quill::test {

bool interpreter_could_not_start(const ProgramRun& run) {
  // The part both interpreters' messages share; quill says nothing like it.
  return run.err.find(" as an internal or external command") != std::string::npos;
}

ProgramRun run_until_started(const std::function<ProgramRun()>& start, StartRetry retry) {
  ProgramRun run = start();
  // Starts at 2 because the run above was the first; with attempts at 1 or less, start is still
  // called once.
  for (int attempt = 2; attempt <= retry.attempts && interpreter_could_not_start(run); ++attempt) {
    std::fprintf(stderr, "the command interpreter could not start a program; run %d of %d:\n%s",
                 attempt, retry.attempts, run.err.c_str());
    std::this_thread::sleep_for(retry.pause);
    run = start();
  }
  return run;
}

}  // namespace quill::test
