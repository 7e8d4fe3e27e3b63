// Held signals on Windows: Ctrl-C, Ctrl-Break and the closing of the console
// (or a log-off or shut-down) reach the process as console control events,
// each on a thread of its own. While a replacement runs, a handler keeps such
// an event waiting until the replacement is over, then lets it take its
// ordinary course (the process ends). A closing console gives the process a
// few seconds, far longer than a replacement takes.
#include <windows.h>

#include <atomic>

#include "platform/held_signals.h"

namespace quill::platform {

namespace {

// Manual-reset: signalled while nothing is held.
HANDLE released_event() {
  static HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  return event;
}

std::atomic<int> hold_depth{0};

BOOL WINAPI wait_for_release(DWORD) {
  if (HANDLE released = released_event()) WaitForSingleObject(released, INFINITE);
  return FALSE;  // on to the next handler: by default the process ends
}

}  // namespace

HeldSignals::HeldSignals() {
  if (hold_depth++ > 0) return;
  if (HANDLE released = released_event()) ResetEvent(released);
  SetConsoleCtrlHandler(wait_for_release, TRUE);
}

HeldSignals::~HeldSignals() {
  if (--hold_depth > 0) return;
  // An event that came meanwhile now ends the process; its handler thread
  // runs on, so the handler is removed only after it has been let go.
  if (HANDLE released = released_event()) SetEvent(released);
  SetConsoleCtrlHandler(wait_for_release, FALSE);
}

}  // namespace quill::platform
