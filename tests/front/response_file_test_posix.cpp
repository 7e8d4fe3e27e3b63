// Response files where a POSIX host differs: a pipe named as a file, and
// names taken exactly as written (other hosts drop a trailing blank).
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "response_file_test_support.h"

namespace {

using namespace quill::front::test;

TEST_F(ResponseFile, StopsReadingAfterTheSixthArgument) {
  // A pipe whose writer stays open: reading on would wait for ever.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string lines = "1\n2\n3\n4\n5\n6\n7";
  ASSERT_EQ(write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::string name = "/dev/fd/" + std::to_string(fds[0]);
  auto done = std::async(std::launch::async, [&] { return expand(name); });
  bool finished = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  close(fds[1]);  // lets a reader that went on come to an end
  ASSERT_TRUE(finished) << "the expansion read past the sixth argument";
  EXPECT_TRUE(done.get());
  close(fds[0]);
  EXPECT_EQ(arguments(), (Args{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(ResponseFile, TheNameIsNotTrimmed) {
  write_file(dir_.file("args"), "read\n");
  const std::string name = dir_.file("args") + " ";
  EXPECT_FALSE(expand(name));
  EXPECT_EQ(printed_, "Error; couldn't open the response file:" + name + ".\n");
}

}  // namespace
