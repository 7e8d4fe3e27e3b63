// The help pager of the built program, driven through a pseudo-terminal as
// a user would drive it.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <functional>
#include <string>
#include <vector>

#include "front/help_pages.h"
#include "platform/keyboard_terminal.h"
#include "support/run_program.h"

namespace {

using quill::front::help_pages;
using quill::test::describe;
using quill::test::PseudoTerminal;

// What the pager writes for the pages shown, in order, behind base.
std::string pages(const std::string& base, const std::string& shown) {
  std::string text;
  // Pages are named by digit characters, so '1' picks help_pages[0]. For shown "13" the result is
  // base, help_pages[0], base, help_pages[2]. A character below '1' or past the last page would
  // index outside the array.
  for (char page : shown) text += base + help_pages[page - '1'];
  return text;
}

// The built program with the pseudo-terminal as its controlling terminal,
// standard input from /dev/null, standard output and error into pipes.
class TerminalRun {
 public:
  // The program run is the built one in each case, while argv[0] may be another name, which lets a
  // test choose the name the pager prints. child_setup runs in the child after the signals are
  // reset and before exec, so a signal it ignores stays ignored in the program.
  TerminalRun(PseudoTerminal& terminal, const std::vector<std::string>& argv,
              const std::function<void()>& child_setup = {}) {
    if (pipe(out_fds_) != 0 || pipe(err_fds_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      terminal.adopt_in_child();
      quill::test::reset_signals_in_child();
      // SIGQUIT dumps core by default; a limit of zero keeps the test for that signal from leaving
      // a core file.
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (child_setup) child_setup();
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
      dup2(out_fds_[1], 1);
      dup2(err_fds_[1], 2);
      // The copies on 0, 1 and 2 are all the program needs. A read end left open here would keep
      // the pipe from breaking once the parent closes its own.
      for (int fd : {null_fd, out_fds_[0], out_fds_[1], err_fds_[0], err_fds_[1]}) close(fd);
      // The pointers refer to the strings in argv, which outlive the call to execv, and the list
      // must end with a null pointer.
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(QUILL_BINARY, args.data());
      // Reached when execv fails. _exit skips the exit handlers and stream buffers copied from the
      // test process by fork.
      _exit(127);
    }
    // While the parent held a write end, the pipes would never report end of file and finish could
    // not read to the end.
    close(out_fds_[1]);
    close(err_fds_[1]);
  }

  ~TerminalRun() {
    // A status of -2 means finish was not called, as when an ASSERT left the test early, so the
    // child still has to be killed and reaped. After finish the pid may belong to another process
    // and must not be signalled.
    if (pid_ > 0 && status_ == -2) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_fds_[0]);
    close(err_fds_[0]);
  }

  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Waits until standard error holds as many bytes as expected; true when
  // it then holds exactly those.
  bool error_output_reaches(const std::string& expected) {
    // err_ gathers all output since the start, so expected is the full text so far, not just the
    // newest page.
    quill::test::read_at_least(err_fds_[0], err_, expected.size());
    return err_ == expected;
  }

  // Waits for the program to end; the wait status, -1 when it had to be killed.
  int finish() {
    status_ = quill::test::wait_for_child(pid_);
    // npos is a size no output reaches, so this collects whatever is left, including text written
    // after the last expected page.
    quill::test::read_at_least(err_fds_[0], err_, std::string::npos, 2000);
    quill::test::read_at_least(out_fds_[0], out_, std::string::npos, 2000);
    return status_;
  }

  pid_t pid() const { return pid_; }
  const std::string& err() const { return err_; }
  const std::string& out() const { return out_; }

 private:
  int out_fds_[2] = {-1, -1};
  int err_fds_[2] = {-1, -1};
  pid_t pid_ = -1;
  int status_ = -2;  // -2 while running
  std::string out_, err_;
};

// With ICANON off a key arrives without Enter, and with ECHO off it isn't shown; both must be off.
bool in_key_mode(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

TEST(PagerOnTerminal, ShowsThePageOfEachKeyAndRestoresTheTerminal) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string base;
    std::vector<std::string> keys;  // typed one after another, each once its page shows
    std::string shown;
    int status;
  };
  const Case cases[] = {
      {"help, 3, Enter", {QUILL_BINARY, "help"}, "quill", {"3", "\r"}, "13", 1},
      {"no arguments, Enter", {QUILL_BINARY}, "quill", {"\r"}, "1", 0},
      {"the page on screen again, then a function key",
       {"/x/QUILL.EXE", "help"}, "QUILL", {"1", "2", "2", "\x1b"}, "1122", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal terminal;
    const std::string before = describe(terminal.settings());
    TerminalRun run(terminal, c.argv);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      // Page 1 shows before any key, so i + 1 pages are due before key i. For keys "3", Enter and
      // shown "13": wait for "1", type 3, wait for "13", type Enter. The last key ends the pager
      // and adds no page.
      ASSERT_TRUE(run.error_output_reaches(pages(c.base, c.shown.substr(0, i + 1)))) << run.err();
      ASSERT_TRUE(in_key_mode(terminal.settings())) << describe(terminal.settings());
      terminal.type(c.keys[i]);
    }
    int status = run.finish();
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    EXPECT_EQ(run.err(), pages(c.base, c.shown) + "\n");
    EXPECT_EQ(run.out(), "");
    EXPECT_EQ(terminal.shown(), "") << "keys were echoed";
    EXPECT_EQ(describe(terminal.settings()), before);
  }
}

TEST(PagerOnTerminal, SignalRestoresTheTerminalAndStillEndsTheProgram) {
  struct Case {
    const char* name;
    // The typed cases reach the program as signals only if the terminal still turns control
    // characters into signals while in key mode.
    std::function<void(PseudoTerminal&, pid_t)> send;
    int signal_number;
  };
  const Case cases[] = {
      {"Ctrl-C typed", [](PseudoTerminal& t, pid_t) { t.type("\x03"); }, SIGINT},
      {"Ctrl-\\ typed", [](PseudoTerminal& t, pid_t) { t.type("\x1c"); }, SIGQUIT},
      {"SIGTERM", [](PseudoTerminal&, pid_t pid) { kill(pid, SIGTERM); }, SIGTERM},
      {"SIGHUP", [](PseudoTerminal&, pid_t pid) { kill(pid, SIGHUP); }, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PseudoTerminal terminal;
    const std::string before = describe(terminal.settings());
    TerminalRun run(terminal, {QUILL_BINARY, "help"});
    ASSERT_TRUE(run.error_output_reaches(pages("quill", "1"))) << run.err();
    ASSERT_TRUE(in_key_mode(terminal.settings()));
    c.send(terminal, run.pid());
    int status = run.finish();
    // The program must die by the signal itself; exiting with a status of its own would fail here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(describe(terminal.settings()), before);
    EXPECT_EQ(run.err(), pages("quill", "1"));
  }
}

TEST(PagerOnTerminal, GoesOnAfterASuspendKeyWithKeysReadAsBefore) {
  PseudoTerminal terminal;
  const std::string before = describe(terminal.settings());
  TerminalRun run(terminal, {QUILL_BINARY, "help"});
  ASSERT_TRUE(run.error_output_reaches(pages("quill", "1"))) << run.err();
  terminal.type("\x1a");  // Ctrl-Z
  // A process group without a shell is not stopped; if it was, go on.
  usleep(300 * 1000);
  // SIGCONT has no effect on a process that isn't stopped, so sending it is right in both cases.
  kill(run.pid(), SIGCONT);
  usleep(100 * 1000);
  ASSERT_TRUE(in_key_mode(terminal.settings())) << describe(terminal.settings());
  terminal.type("2");
  ASSERT_TRUE(run.error_output_reaches(pages("quill", "12"))) << run.err();
  terminal.type("\r");
  int status = run.finish();
  ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(run.err(), pages("quill", "12") + "\n");
  EXPECT_EQ(terminal.shown(), "");
  EXPECT_EQ(describe(terminal.settings()), before);
}

TEST(PagerOnTerminal, EndsWhenTheTerminalGoesAway) {
  // With the hang-up signal at its default the program ends by it; with the
  // signal ignored the terminal's end of input ends the pager.
  for (bool ignore_hangup : {false, true}) {
    SCOPED_TRACE(ignore_hangup ? "SIGHUP ignored" : "SIGHUP at its default");
    PseudoTerminal terminal;
    TerminalRun run(terminal, {QUILL_BINARY, "help"},
                    [ignore_hangup] { if (ignore_hangup) signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(run.error_output_reaches(pages("quill", "1"))) << run.err();
    // Closing the master side hangs up the terminal: the kernel sends SIGHUP to the session
    // leader, and later reads from the terminal find no more input.
    terminal.close_master();
    int status = run.finish();
    ASSERT_NE(status, -1) << "the pager waited on a terminal that is gone";
    if (ignore_hangup) {
      ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(run.err(), pages("quill", "1") + "\n");
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << "wait status " << status;
      EXPECT_EQ(WTERMSIG(status), SIGHUP);
    }
  }
}

}  // namespace
