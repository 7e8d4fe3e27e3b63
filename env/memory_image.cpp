#include "env/memory_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quill::env {

std::unique_ptr<MemoryImage> MemoryImage::open(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  int fd = ::open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || status.st_size < 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<MemoryImage>(
      new MemoryImage(fd, static_cast<std::size_t>(status.st_size)));
}

MemoryImage::~MemoryImage() { ::close(fd_); }

bool MemoryImage::load(std::size_t address, std::span<char> out) const {
  std::size_t done = 0;
  while (done < out.size()) {
    ssize_t n =
        ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // an error, or the file was cut short behind our back
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool MemoryImage::store(std::size_t address, std::span<const char> bytes) {
  // A write past the current end would grow the file; refuse it should the
  // file have shrunk since it was opened.
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || status.st_size < 0 ||
      static_cast<std::size_t>(status.st_size) < address + bytes.size())
    return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(address + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::unique_ptr<DosMemory> open_host_memory() {
  if (std::unique_ptr<MemoryImage> image = MemoryImage::open(std::getenv(memory_image_variable)))
    return image;
  return std::make_unique<AbsentMemory>();
}

}  // namespace quill::env
