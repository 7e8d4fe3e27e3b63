// While a replacement holds signals, every signal whose default ends the
// process waits: sent to the process, it stays pending and the process
// lives on. Each one sent is taken back before the hold ends.
#include "platform/held_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include <ctime>
#include <string>
#include <vector>

namespace quill::test {
namespace {

// Every signal whose default action ends the process (with or without a
// core), but SIGKILL and SIGSTOP, which nothing holds, and the signals that
// report a fault of the program's own.
std::vector<int> ending_signals() {
  std::vector<int> signals{SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                           SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU};
#ifdef SIGIO
  signals.push_back(SIGIO);
#endif
#ifdef SIGPOLL
  signals.push_back(SIGPOLL);
#endif
#ifdef SIGPWR
  signals.push_back(SIGPWR);
#endif
#ifdef SIGSTKFLT
  signals.push_back(SIGSTKFLT);
#endif
#ifdef SIGSYS
  signals.push_back(SIGSYS);
#endif
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
  return signals;
}

std::string name_of(int signal_number) {
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX)
    return "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
  const char* text = strsignal(signal_number);
  return text ? text : std::to_string(signal_number);
}

sigset_t current_mask() {
  sigset_t mask;
  sigprocmask(SIG_SETMASK, nullptr, &mask);
  return mask;
}

TEST(HeldSignals, EverySignalThatWouldEndTheProcessWaitsWhileHeld) {
  const sigset_t before = current_mask();
  {
    platform::HeldSignals held;
    const sigset_t mask = current_mask();
    for (int signal_number : ending_signals()) {
      SCOPED_TRACE(name_of(signal_number));
      ASSERT_EQ(sigismember(&mask, signal_number), 1) << "not held";
      ASSERT_EQ(raise(signal_number), 0);
      sigset_t pending;
      sigpending(&pending);
      EXPECT_EQ(sigismember(&pending, signal_number), 1);
      // Taken back while still held, so the end of the hold delivers nothing.
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, signal_number);
      const timespec no_wait{0, 0};
      EXPECT_EQ(sigtimedwait(&one, nullptr, &no_wait), signal_number);
    }
  }
  const sigset_t after = current_mask();
  for (int signal_number : ending_signals()) {
    SCOPED_TRACE(name_of(signal_number));
    EXPECT_EQ(sigismember(&after, signal_number), sigismember(&before, signal_number))
        << "the mask was not given back";
  }
}

}  // namespace
}  // namespace quill::test
