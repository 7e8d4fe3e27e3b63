#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/pipe_feeder.h"
#include "support/run_program.h"

namespace quill::test {

namespace {

// Writes chunks to fd with a pause between them, so that reads come back
// short; gives up (rather than hanging) when no one reads for a long time.
void feed(int fd, const std::vector<std::string>& chunks) {
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (const std::string& chunk : chunks) {
    std::size_t done = 0;
    while (done < chunk.size()) {
      if (std::chrono::steady_clock::now() > deadline) return;
      ssize_t n = write(fd, chunk.data() + done, chunk.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
      } else {
        return;  // the reader has gone
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

PipeFeeder::PipeFeeder(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {
  signal(SIGPIPE, SIG_IGN);
}

void PipeFeeder::through_dev_fd(const Reader& reader) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::thread writer([&] {
    feed(fds[1], chunks_);
    close(fds[1]);
  });
  reader("/dev/fd/" + std::to_string(fds[0]));
  close(fds[0]);  // lets a writer blocked on a full pipe give up
  writer.join();
}

void PipeFeeder::through_fifo(const Reader& reader) {
  TempDir dir;
  const std::string path = dir.file("fifo.ini");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::thread writer([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int fd;
    // Non-blocking opens fail until the reader has opened its end.
    while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (fd < 0) return;
    feed(fd, chunks_);
    close(fd);
  });
  reader(path);
  writer.join();
}

}  // namespace quill::test
