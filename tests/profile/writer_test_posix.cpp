// The writer where a POSIX host is needed: a child process that changes its
// working directory, and a FIFO given as the profile.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "profile/profile.h"
#include "support/run_program.h"
#include "writer_test_support.h"

namespace {

using namespace quill::profile::test;
using quill::test::names_in;
using quill::test::read_file;
namespace fs = std::filesystem;

// Runs call in a child process and returns its result, or -1 when it did
// not end within the time allowed (the child is then killed).
int in_child(const std::function<int()>& call, int seconds = 10) {
  pid_t pid = fork();
  if (pid == 0) _exit(call() & 0xff);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WriterTest, DefaultFileIsWinIniInTheWorkingDirectory) {
  // In a child, so this process keeps its working directory.
  EXPECT_EQ(in_child([&] {
              if (chdir(dir_.path().c_str()) != 0) return 99;
              return static_cast<int>(profile_write_winini("S", "k", "value"));
            }),
            5);
  EXPECT_EQ(read_file(dir_.file("win.ini")), "[S]\r\nk=value\r\n");
  EXPECT_EQ(names_in(dir_.path()), Names{"win.ini"});
}

TEST_F(WriterTest, DirectoryOrFifoAsProfileFailsWithoutHanging) {
  const std::string directory = dir_.file("dir.ini");
  const std::string fifo = dir_.file("fifo.ini");
  ASSERT_TRUE(fs::create_directory(directory));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {directory, fifo}) {
    for (const EntryPoint& e : entry_points()) {
      SCOPED_TRACE(path + " " + e.name);
      EXPECT_EQ(in_child([&] { return e.call("S", "k", "v", path.c_str()); }), 0);
    }
    EXPECT_EQ(in_child([&] { return profile_clean_up(path.c_str()); }), 0);
  }
  EXPECT_TRUE(fs::is_directory(directory));
  EXPECT_TRUE(fs::is_empty(directory));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(dir_.path()), (Names{"dir.ini", "fifo.ini"}));
}

}  // namespace
