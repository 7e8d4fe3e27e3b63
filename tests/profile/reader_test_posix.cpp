// The profile reader on files that only a POSIX host has: those of the
// process file system, which report a size of 0 and still hold text.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "profile/profile.h"
#include "support/run_program.h"

namespace {

// prefix followed by the decimal digits of n.
std::string numbered(const char* prefix, std::size_t n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

TEST(ReaderFiles, FilesThatReportNoSizeAreReadToTheirEnd) {
  // Files of the process file system report a size of 0 and still hold
  // text. A child's command line is one: its last argument here holds a
  // section and a key. The child waits in the shell's own read on a pipe
  // this test holds, so it starts no process of its own that could outlive
  // it (a forked sleep would keep the test's output open until it ended).
  const char* argv[] = {"sh", "-c", "read line", "sh", "\n[S]\r\nk=v\r\n", nullptr};
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(pipe_ends[0], STDIN_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    execv("/bin/sh", const_cast<char* const*>(argv));
    _exit(127);
  }
  close(pipe_ends[0]);
  const std::string path = numbered("/proc/", static_cast<std::size_t>(child)) + "/cmdline";
  // Wait until the child runs the shell, not a copy of this program.
  std::string cmdline;
  for (int i = 0; i < 500 && cmdline.find("read line") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cmdline = quill::test::read_file(path);
  }
  char buffer[16];
  std::int16_t result = profile_get_string("S", "k", "", buffer, sizeof buffer, path.c_str());
  char sections[16];
  std::int16_t count = profile_list_sections(sections, sizeof sections, path.c_str());
  close(pipe_ends[1]);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_NE(cmdline.find("[S]"), std::string::npos) << "the child did not start";
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(buffer, "v");
  EXPECT_EQ(count, 1);
}

}  // namespace
