#include <signal.h>

#include <cstring>
#include <initializer_list>

#include "platform/held_signals.h"

namespace quill::platform {

static_assert(sizeof(sigset_t) <= 256, "saved signal state must fit");

HeldSignals::HeldSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  sigset_t held;
  sigemptyset(&held);
  // Every signal whose default is to end the process and that can be held.
  for (int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM,
                            SIGVTALRM, SIGPROF, SIGPIPE, SIGXCPU})
    sigaddset(&held, signal_number);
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
