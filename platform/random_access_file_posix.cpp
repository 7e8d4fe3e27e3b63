/*
 * Reads and writes whole spans at given offsets through one descriptor, which the object owns and
 * closes. pread and pwrite take the offset with each call and leave the descriptor's own position
 * alone, so no seek is needed between calls. Both loops go on until the span is done, since the
 * host may transfer less than asked.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/random_access_file.h"

namespace quill::platform {

namespace {

class PosixRandomAccessFile final : public RandomAccessFile {
 public:
  explicit PosixRandomAccessFile(int fd) : fd_(fd) {}
  ~PosixRandomAccessFile() override { ::close(fd_); }
  PosixRandomAccessFile(const PosixRandomAccessFile&) = delete;
  PosixRandomAccessFile& operator=(const PosixRandomAccessFile&) = delete;

  long long size() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || status.st_size < 0) return -1;
    return static_cast<long long>(status.st_size);
  }

  bool read_at(long long offset, std::span<char> out) override {
    std::size_t done = 0;
    // With 10 bytes wanted at offset 100 and 4 read, the next call asks for 6 at 104. An empty
    // span succeeds without a host call.
    while (done < out.size()) {
      ssize_t n = ::pread(fd_, out.data() + done, out.size() - done,
                          static_cast<off_t>(offset + static_cast<long long>(done)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;  // an error, or the file was cut short behind our back
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  bool write_at(long long offset, std::span<const char> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(offset + static_cast<long long>(done)));
      if (n < 0 && errno == EINTR) continue;
      // Bytes written before a failure stay in the file.
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> open_random_access_file(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  int fd;
  // Without O_CREAT, a missing file fails here instead of being created.
  do fd = ::open(path, O_RDWR | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixRandomAccessFile>(fd);
}

}  // namespace quill::platform
