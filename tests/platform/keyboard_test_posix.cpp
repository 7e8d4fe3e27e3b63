// The console keyboard, run in a child process whose controlling terminal is
// a pseudo-terminal that the test types on.
#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/keyboard_terminal.h"

namespace {

using quill::platform::open_console_keyboard;
using quill::test::describe;
using quill::test::PseudoTerminal;
using quill::test::read_at_least;
using quill::test::wait_for_child;

void report(int fd, char c) {
  if (write(fd, &c, 1) != 1) _exit(3);
}

TEST(KeyboardWithoutTerminal, ReadsNothingAndDoesNotTouchStandardInput) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "3\n", 2), 2);  // a key on standard input must not count
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    quill::test::reset_signals_in_child();
    setsid();  // a new session has no controlling terminal
    dup2(input[0], 0);
    auto keyboard = open_console_keyboard();
    _exit(keyboard->read_key() ? 1 : 0);
  }
  close(input[0]);
  int status = wait_for_child(pid);
  close(input[1]);
  ASSERT_NE(status, -1) << "read_key waited without a terminal";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "read_key returned a key without a terminal";
}

class KeyboardOnTerminal : public ::testing::Test {
 protected:
  // Forks a child that takes the terminal and runs body, which reports
  // through the pipe's write end.
  template <typename Body>
  void start(Body body) {
    ASSERT_EQ(pipe(report_), 0);
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      close(report_[0]);
      terminal_.adopt_in_child();
      quill::test::reset_signals_in_child();
      body(report_[1]);
      _exit(0);
    }
    close(report_[1]);
  }

  void TearDown() override {
    if (pid_ > 0) {
      int status = wait_for_child(pid_);
      EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "child status " << status;
    }
    if (report_[0] >= 0) close(report_[0]);
  }

  PseudoTerminal terminal_;
  int report_[2] = {-1, -1};
  pid_t pid_ = -1;
};

TEST_F(KeyboardOnTerminal, DeliversEachByteUnechoedAndRestoresTheSettings) {
  const std::string before = describe(terminal_.settings());
  start([](int out) {
    auto keyboard = open_console_keyboard();
    report(out, 'R');
    // A second console keyboard while the first lives gets no terminal.
    report(out, open_console_keyboard()->read_key() ? 'x' : '-');
    for (int i = 0; i < 3; ++i) {
      auto key = keyboard->read_key();
      report(out, key ? static_cast<char>(*key) : '?');
    }
    keyboard.reset();
    report(out, 'D');
  });
  std::string got;
  ASSERT_TRUE(read_at_least(report_[0], got, 2)) << got;
  EXPECT_EQ(got, "R-");

  const termios during = terminal_.settings();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << describe(during);
  EXPECT_NE(during.c_lflag & ISIG, 0u) << "Ctrl-C must still interrupt";
  EXPECT_EQ(during.c_cc[VMIN], 1);

  // No line end follows: each byte must arrive on its own. The escape byte
  // is the first of what a function key sends.
  terminal_.type("ab\x1b");
  ASSERT_TRUE(read_at_least(report_[0], got, 6)) << got;
  EXPECT_EQ(got, "R-ab\x1b" "D");
  EXPECT_EQ(terminal_.shown(), "") << "keys were echoed";
  EXPECT_EQ(describe(terminal_.settings()), before);
}

TEST_F(KeyboardOnTerminal, EndOfTheTerminalEndsReading) {
  start([](int out) {
    signal(SIGHUP, SIG_IGN);  // survive the hang-up to see what read_key makes of it
    auto keyboard = open_console_keyboard();
    report(out, 'R');
    report(out, keyboard->read_key() ? 'k' : '-');
  });
  std::string got;
  ASSERT_TRUE(read_at_least(report_[0], got, 1));
  terminal_.close_master();
  ASSERT_TRUE(read_at_least(report_[0], got, 2)) << got;
  EXPECT_EQ(got, "R-");
}

}  // namespace
