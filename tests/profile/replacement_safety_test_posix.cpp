// The built program replacing profiles while it is killed, interrupted,
// limited or run many times at once: the profile is always whole, its
// permission bits, owner and links are kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace quill::test {
namespace {

pid_t start_quill(const std::vector<std::string>& args) {
  pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    std::string program = QUILL_BINARY;
    argv.push_back(program.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string big_profile(int sections) {
  std::string text;
  for (int s = 0; s < sections; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 10; ++k) text += "key" + std::to_string(k) + "=a value of some length\r\n";
  }
  text += "[Last]\r\nbeta=old\r\n";
  return text;
}

// A write killed or interrupted at any moment leaves the old or the new
// content, never a mix, a partial file or no file. Returns the number of
// rounds that left another file beside the profile.
// Each round costs a whole replacement of an 18 MB profile, flush included
// (about 60 ms on a disk), and the strikes are spread over that time: a
// profile this large is what lets a strike land in each phase of the
// replacement, so the tests below take a few seconds.
int interrupt_at_random_moments(int signal_number, int rounds, bool temporary_may_remain) {
  TempDir dir;
  std::string path = dir.file("big.ini");
  std::string before = big_profile(60000);
  std::string after = before.substr(0, before.size() - 10) + "beta=new\r\n";
  std::mt19937 random(7);
  int saw_old = 0, saw_new = 0, left_behind = 0;
  for (int round = 0; round < rounds; ++round) {
    write_file(path, before);
    pid_t pid = start_quill({"write", path, "Last", "beta", "new"});
    // The first round strikes at once, the others anywhere in the run.
    if (round > 0) usleep(std::uniform_int_distribution<int>(0, 60000)(random));
    kill(pid, signal_number);
    wait_for(pid);
    std::string now = read_file(path);
    EXPECT_TRUE(now == before || now == after) << "round " << round << ": " << now.size() << " bytes";
    if (now != before && now != after) return left_behind;
    (now == before ? saw_old : saw_new)++;
    std::vector<std::string> names = names_in(dir.path());
    if (names.size() > 1) ++left_behind;
    if (!temporary_may_remain) {
      EXPECT_EQ(names, std::vector<std::string>{"big.ini"}) << "round " << round;
    }
    for (const std::string& name : names)
      if (name != "big.ini") unlink(dir.file(name).c_str());
  }
  ::testing::Test::RecordProperty("old_files_seen", saw_old);
  ::testing::Test::RecordProperty("new_files_seen", saw_new);
  return left_behind;
}

TEST(ReplacementSafety, KilledAtAnyMomentLeavesTheOldOrTheNewFile) {
  // The new content has no name until the commit, so only a kill in the
  // few instructions between naming it and the rename leaves it behind.
  EXPECT_LE(interrupt_at_random_moments(SIGKILL, 24, true), 1);
}

TEST(ReplacementSafety, InterruptedAtAnyMomentCompletesOrAbandonsWithNothingLeft) {
  interrupt_at_random_moments(SIGTERM, 24, false);
  interrupt_at_random_moments(SIGINT, 24, false);
}

TEST(ReplacementSafety, EveryCatchableEndingSignalIsHeldUntilTheReplacementIsOver) {
  for (int signal_number : {SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                            SIGPIPE, SIGXCPU}) {
    SCOPED_TRACE(strsignal(signal_number));
    interrupt_at_random_moments(signal_number, 6, false);
  }
}

// Another program renames its own file over the profile while a write of it
// runs, at moments spread over the write: its file is never lost. The write
// either came first (and the other file then replaced the new one), saw
// the other file before it began (and rewrote that), or found it in its
// place at the end and refused.
TEST(ReplacementSafety, AFileRenamedOverTheProfileDuringAWriteIsNeverLost) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  std::string other = dir.file("theirs.ini");
  const std::string before = big_profile(30000);  // about 8 MB
  const std::string theirs = "[Theirs]\r\n" + before;
  auto edited = [](const std::string& text) {
    return text.substr(0, text.size() - 10) + "beta=new\r\n";
  };
  // How long one write takes here, so the renames fall inside writes.
  write_file(path, before);
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_quill({"write", path, "Last", "beta", "new"}).status, 1);
  int span_us = static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
  std::mt19937 random(11);
  int refused = 0;
  for (int round = 0; round < 48 && (round < 8 || refused == 0); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    write_file(path, before);
    write_file(other, theirs);
    pid_t pid = start_quill({"write", path, "Last", "beta", "new"});
    usleep(std::uniform_int_distribution<int>(0, span_us)(random));
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    int status = wait_for(pid);
    ASSERT_TRUE(WIFEXITED(status));
    std::string now = read_file(path);
    bool kept = now == theirs, rewritten = now == edited(theirs);
    EXPECT_TRUE(kept || rewritten) << "the other program's file is gone: " << now.size()
                                   << " bytes, " << (now == edited(before) ? "ours" : "neither");
    if (WEXITSTATUS(status) == 0) {
      EXPECT_TRUE(kept);
      ++refused;
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
  ::testing::Test::RecordProperty("refused", refused);
  // On a loaded machine every rename may miss the writes' windows; what was
  // checked still held, but the race itself was not run (the swap at the
  // last moment is also checked without timing, through a fake).
  if (refused == 0) GTEST_SKIP() << "no rename fell inside a write";
}

// A copy inside the host that returns early (as some file systems do, and
// any when the file shrinks) at its first, second or third call: the rest
// goes through the buffer, and the result is whole. A copy that fails
// refuses the write.
TEST(ReplacementSafety, ACopyInsideTheHostThatStopsEarlyLosesNothing) {
  const char* strace = "/usr/bin/strace";
  if (access(strace, X_OK) != 0) GTEST_SKIP() << "no strace on this host";
  if (run_program(strace, {"strace", "-o", "/dev/null", "/bin/true"}).status != 0)
    GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  std::string path = dir.file("p.ini");
  std::string before;
  for (int s = 0; s < 50000; ++s)
    before += "[Section" + std::to_string(s) + "]\r\nkey0=some value\r\nkey1=more\r\n\r\n";
  const std::string first_lines = "[Section0]\r\nkey0=some value\r\n";
  const std::string expected = "[Section0]\r\nkey0=new\r\n" + before.substr(first_lines.size());
  struct Case {
    std::string injection;
    int status;
  };
  const Case cases[] = {
      {"inject=copy_file_range:retval=0:when=1", 1},
      {"inject=copy_file_range:retval=0:when=2", 1},
      {"inject=copy_file_range:retval=0:when=3", 1},
      {"inject=copy_file_range:retval=0:when=2+", 1},
      {"inject=copy_file_range:error=EIO:when=1", 0},
  };
  // The leak check of a sanitizer build cannot run under a tracer, and would
  // end the program with a status of its own.
  RunOptions traced;
  traced.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.injection);
    write_file(path, before);
    ProgramRun run =
        run_program(strace, {"strace", "-f", "-o", "/dev/null", "-e", c.injection, QUILL_BINARY,
                             "write", path, "Section0", "key0", "new"},
                    traced);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_TRUE(read_file(path) == (c.status == 1 ? expected : before))
        << read_file(path).size() << " bytes";
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

TEST(ReplacementSafety, ParallelWritersOfDifferentKeysLoseNothing) {
  TempDir dir;
  std::string path = dir.file("shared.ini");
  write_file(path, "[S]\r\nfirst=1\r\n");
  std::vector<pid_t> writers;
  for (int i = 0; i < 64; ++i) {
    std::string key = "key", value = "v";
    key += std::to_string(i);
    value += std::to_string(i);
    writers.push_back(start_quill({"write", path, "S", key, value}));
  }
  for (pid_t pid : writers) {
    int status = wait_for(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  }
  std::string text = read_file(path);
  for (int i = 0; i < 64; ++i) {
    std::string line = "\r\nkey";
    line += std::to_string(i);
    line += "=v";
    line += std::to_string(i);
    line += "\r\n";
    EXPECT_NE(text.find(line), std::string::npos) << "key" << i << " lost";
  }
  EXPECT_EQ(text.substr(0, 14), "[S]\r\nfirst=1\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"shared.ini"});
}

TEST(ReplacementSafety, AWriterWaitingForTheLockCanStillBeInterrupted) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  // Another writer holds the directory's lock.
  int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  pid_t pid = start_quill({"write", path, "A", "x", "2"});
  usleep(300000);
  kill(pid, SIGTERM);
  // It must end while the lock is still held by the other writer.
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) usleep(20000);
  }
  close(held);
  if (!ended) waitpid(pid, &status, 0);
  EXPECT_TRUE(ended) << "the interrupt waited for the lock";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(read_file(path), "[A]\r\nx=1\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

TEST(ReplacementSafety, PermissionBitsAreKept) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(run_quill({"write", path, "A", "x", "2"}).status, 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(run_quill({"clean_up", path}).status, 1);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(ReplacementSafety, OwnerAndGroupAreKeptWhereTheProcessMaySetThem) {
  if (geteuid() != 0) GTEST_SKIP() << "only a privileged process may hand a file to another owner";
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
  ASSERT_EQ(run_quill({"write", path, "A", "x", "2"}).status, 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
  EXPECT_EQ(read_file(path), "[A]\r\nx=2\r\n");
}

TEST(ReplacementSafety, ASymbolicLinkStaysALinkAndItsTargetIsRewritten) {
  TempDir dir;
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("links").c_str(), 0755), 0);
  std::string target = dir.file("real/app.ini");
  std::string link = dir.file("links/app.ini");
  write_file(target, "[A]\r\nx=1\r\n");
  ASSERT_EQ(symlink("../real/app.ini", link.c_str()), 0);
  ASSERT_EQ(run_quill({"write", link, "A", "x", "2"}).status, 1);
  struct stat st;
  ASSERT_EQ(lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  char pointed[256] = {};
  ASSERT_GT(readlink(link.c_str(), pointed, sizeof pointed - 1), 0);
  EXPECT_STREQ(pointed, "../real/app.ini");
  EXPECT_EQ(read_file(target), "[A]\r\nx=2\r\n");
  EXPECT_EQ(names_in(dir.file("real")), std::vector<std::string>{"app.ini"});
  EXPECT_EQ(names_in(dir.file("links")), std::vector<std::string>{"app.ini"});
}

TEST(ReplacementSafety, AFileSizeLimitShowsAsAFailedWrite) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  std::string before = big_profile(500);  // about 190 KB
  write_file(path, before);
  std::string command = "ulimit -f 64; exec \"$0\" write \"$1\" Last beta new";
  ProgramRun run = run_program("/bin/sh", {"sh", "-c", command, QUILL_BINARY, path});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

TEST(ReplacementSafety, AProfileThatIsNoRegularFileIsLeftAlone) {
  TempDir dir;
  std::string fifo = dir.file("fifo.ini");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  RunOptions quick;
  quick.timeout_seconds = 20;
  EXPECT_EQ(run_quill({"write", fifo, "A", "x", "1"}, quick).status, 0);
  EXPECT_EQ(run_quill({"clean_up", fifo}, quick).status, 0);
  EXPECT_EQ(run_quill({"write", dir.path(), "A", "x", "1"}, quick).status, 0);
  EXPECT_EQ(run_quill({"delete", fifo, "A", "x"}, quick).status, 0);
  std::vector<std::string> expected{"fifo.ini"};
  EXPECT_EQ(names_in(dir.path()), expected);
}

}  // namespace
}  // namespace quill::test
