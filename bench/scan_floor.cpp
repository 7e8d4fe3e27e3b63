// The floor of a read: the file read front to back with read() into one
// reused, page-aligned 512 KiB buffer while memchr looks for every "[" in
// it. Prints the count so the scan cannot be left out.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quill_scan_floor FILE\n");
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  constexpr std::size_t size = 512 * 1024;
  // Aligned as the file's pages are: the kernel's copy is then at its fastest.
  std::unique_ptr<char, decltype(&std::free)> buffer(
      static_cast<char*>(std::aligned_alloc(4096, size)), &std::free);
  if (!buffer) return 1;
  long long brackets = 0;
  for (;;) {
    ssize_t n = read(fd, buffer.get(), size);
    if (n <= 0) break;
    const char* p = buffer.get();
    const char* end = p + n;
    while ((p = static_cast<const char*>(std::memchr(p, '[', static_cast<std::size_t>(end - p))))) {
      ++brackets;
      ++p;
    }
  }
  close(fd);
  std::printf("%lld\n", brackets);
  return 0;
}
