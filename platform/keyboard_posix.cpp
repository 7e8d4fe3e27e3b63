// The console keyboard on POSIX hosts: the controlling terminal, opened as
// /dev/tty and switched out of line mode while keys are read.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/keyboard.h"

namespace quill::platform {

namespace {

// What the signal handler needs, set up before the handlers go in and
// cleared after they are gone.
volatile std::sig_atomic_t terminal_fd = -1;
termios found_settings;  // as the terminal was
termios key_settings;    // while keys are read

// Signals that end or stop the process from outside, and SIGCONT, after
// which the key settings are applied again.
constexpr int watched_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT};
constexpr std::size_t watched_count = std::size(watched_signals);
struct sigaction previous_actions[watched_count];
bool handler_installed[watched_count];

bool keyboard_open = false;  // one console keyboard at a time owns the state above

std::size_t watched_index(int signal_number) {
  std::size_t i = 0;
  while (i < watched_count && watched_signals[i] != signal_number) ++i;
  return i;
}

void apply(const termios& settings) {
  int fd = terminal_fd;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &settings);
}

// Puts the terminal back, then lets the signal do what it would have done
// without us. Only async-signal-safe calls.
void on_signal(int signal_number) {
  int saved_errno = errno;
  if (signal_number == SIGCONT) {
    // Back from a stop; whoever ran meanwhile may have changed the settings.
    apply(key_settings);
    errno = saved_errno;
    return;
  }
  apply(found_settings);
  std::size_t i = watched_index(signal_number);
  struct sigaction ours;
  sigaction(signal_number, &previous_actions[i], &ours);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(signal_number);
  // Still running: the signal stopped the process and it has been continued.
  sigprocmask(SIG_BLOCK, &just_this, nullptr);
  sigaction(signal_number, &ours, nullptr);
  apply(key_settings);
  errno = saved_errno;
}

sigset_t watched_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : watched_signals) sigaddset(&set, s);
  return set;
}

// Keeps the watched signals away while the shared state changes.
class WatchedSignalsHeld {
 public:
  WatchedSignalsHeld() {
    sigset_t set = watched_set();
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~WatchedSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  WatchedSignalsHeld(const WatchedSignalsHeld&) = delete;
  WatchedSignalsHeld& operator=(const WatchedSignalsHeld&) = delete;

 private:
  sigset_t old_;
};

void install_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_mask = watched_set();
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < watched_count; ++i) {
    handler_installed[i] = false;
    if (sigaction(watched_signals[i], nullptr, &previous_actions[i]) != 0) continue;
    // A signal that is ignored, or handled by someone else, is left alone.
    if (previous_actions[i].sa_handler != SIG_DFL) continue;
    handler_installed[i] = sigaction(watched_signals[i], &action, nullptr) == 0;
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < watched_count; ++i)
    if (handler_installed[i]) sigaction(watched_signals[i], &previous_actions[i], nullptr);
}

class NoKeyboard final : public Keyboard {
 public:
  std::optional<unsigned char> read_key() override { return std::nullopt; }
};

class TerminalKeyboard final : public Keyboard {
 public:
  // Takes over fd, whose settings are already in found_settings.
  explicit TerminalKeyboard(int fd) : fd_(fd) {
    key_settings = found_settings;
    key_settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL));
    key_settings.c_cc[VMIN] = 1;
    key_settings.c_cc[VTIME] = 0;
    WatchedSignalsHeld held;
    terminal_fd = fd_;
    install_handlers();
    // TCSANOW, not TCSAFLUSH: keys typed ahead are kept.
    tcsetattr(fd_, TCSANOW, &key_settings);
  }

  ~TerminalKeyboard() override {
    {
      WatchedSignalsHeld held;
      tcsetattr(fd_, TCSANOW, &found_settings);
      terminal_fd = -1;
      remove_handlers();
    }
    ::close(fd_);
    keyboard_open = false;
  }

  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  std::optional<unsigned char> read_key() override {
    unsigned char byte = 0;
    for (;;) {
      ssize_t n = ::read(fd_, &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && errno == EINTR) continue;
      return std::nullopt;  // end of input (a hang-up) or a failure
    }
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<Keyboard> open_console_keyboard() {
  if (keyboard_open) return std::make_unique<NoKeyboard>();
  int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::make_unique<NoKeyboard>();
  if (tcgetattr(fd, &found_settings) != 0) {
    ::close(fd);
    return std::make_unique<NoKeyboard>();
  }
  keyboard_open = true;
  return std::make_unique<TerminalKeyboard>(fd);
}

}  // namespace quill::platform
