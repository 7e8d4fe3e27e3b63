// A pseudo-terminal for driving the console keyboard from a test: a child
// process takes the terminal as its controlling terminal, the test types on
// the other end and looks at the terminal's settings from outside.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quill::test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
  }
  ~PseudoTerminal() {
    close_master();
    if (slave_ >= 0) ::close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Hangs the terminal up for whoever has it as controlling terminal.
  void close_master() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }

  // In a freshly forked child: a new session whose controlling terminal is
  // this one, with the pair's descriptors closed again.
  void adopt_in_child() const {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    ::close(master_);
    ::close(slave_);
  }

  // Sends keys as if typed.
  void type(std::string_view keys) const {
    if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("typing on the terminal");
  }

  // What the terminal has shown since the last call (echo, for one), without waiting.
  std::string shown() const {
    std::string text;
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      char chunk[256];
      ssize_t n = ::read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, static_cast<std::size_t>(n));
    }
    return text;
  }

  termios settings() const {
    termios t{};
    if (tcgetattr(slave_, &t) != 0) throw std::runtime_error("tcgetattr");
    return t;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// The settings that matter, as text, so two can be compared and a
// difference shows in a failure.
inline std::string describe(const termios& t) {
  char text[128];
  std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o ispeed %u ospeed %u cc",
                static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag),
                static_cast<unsigned>(cfgetispeed(&t)), static_cast<unsigned>(cfgetospeed(&t)));
  std::string result = text;
  for (cc_t c : t.c_cc) {
    result += ' ';
    result += std::to_string(static_cast<unsigned>(c));
  }
  return result;
}

// Appends what fd delivers to text until text holds at least size bytes, fd
// ends, or timeout_ms pass. True when the size was reached.
inline bool read_at_least(int fd, std::string& text, std::size_t size, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (text.size() < size) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char chunk[4096];
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

// Waits for a child; after timeout_ms kills it. Returns the wait status, or
// -1 when the child had to be killed.
inline int wait_for_child(pid_t pid, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(2000);
  }
}

// In a child: every signal back to its default course and none blocked, so
// that what the test provokes does not depend on how the test was started.
inline void reset_signals_in_child() {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGTTOU, SIGTTIN, SIGPIPE})
    signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace quill::test
