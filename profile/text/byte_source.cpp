#include "profile/text/byte_source.h"

#include <algorithm>
#include <cstring>

namespace quill::profile {

long FileBytes::read(char* buffer, std::size_t size) {
  long n = fs_.read(file_, buffer, size);
  if (n < 0) note_failure();
  return n;
}

long MemoryBytes::read(char* buffer, std::size_t size) {
  long n = read_at(static_cast<long long>(at_), buffer, size);
  at_ += static_cast<std::size_t>(n);
  return n;
}

long MemoryBytes::read_at(long long offset, char* buffer, std::size_t size) {
  if (offset < 0) return -1;
  std::size_t from = static_cast<std::size_t>(offset);
  if (from >= bytes_.size()) return 0;
  std::size_t n = std::min(size, bytes_.size() - from);
  std::memcpy(buffer, bytes_.data() + from, n);
  return static_cast<long>(n);
}

}  // namespace quill::profile
