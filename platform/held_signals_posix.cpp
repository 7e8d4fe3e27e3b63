#include <signal.h>

#include <cstring>

#include "platform/held_signals.h"

namespace quill::platform {

static_assert(sizeof(sigset_t) <= 256, "saved signal state must fit");

namespace {

// Every signal whose default is to end the process, but those that can't be
// held (SIGKILL, SIGSTOP) and those that report a fault of the program's own
// (an illegal instruction, a bad address, an arithmetic fault, a trap, an
// abort), which the host delivers held or not. The real-time signals come
// on top.
constexpr int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
    SIGXCPU,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPOLL
    SIGPOLL,  // the same signal as SIGIO on some hosts
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGSYS
    SIGSYS,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

}  // namespace

HeldSignals::HeldSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  sigset_t held;
  sigemptyset(&held);
  for (int signal_number : ending_signals) sigaddset(&held, signal_number);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    sigaddset(&held, signal_number);
#endif
  sigset_t old;
  sigprocmask(SIG_BLOCK, &held, &old);
  std::memcpy(saved_, &old, sizeof old);
}

HeldSignals::~HeldSignals() {
  sigset_t old;
  std::memcpy(&old, saved_, sizeof old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace quill::platform
