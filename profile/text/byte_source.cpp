#include "profile/text/byte_source.h"

#include <algorithm>
#include <cstring>

namespace quill::profile {

long FileBytes::read(char* buffer, std::size_t size) {
  long n = fs_.read(file_, buffer, size);
  if (n < 0) note_failure();
  if (n == 0 && size > 0) note_end_at(read_to_);
  if (n > 0) read_to_ += n;
  return n;
}

long FileBytes::read_at(long long offset, char* buffer, std::size_t size) {
  long n = fs_.read_at(file_, offset, buffer, size);
  if (n == 0 && size > 0) note_end_at(offset);
  return n;
}

long long FileBytes::size() {
  long long now = fs_.regular_size(file_);
  if (now >= 0) note_end_at(now);
  return now;
}

long FileBytes::copy_to(platform::TextOutput& out, long long offset, std::size_t size) {
  long n = out.copy_from(file_, offset, size);
  if (n < 0 && out.source_ended_at() >= 0) note_end_at(out.source_ended_at());
  return n;
}

void FileBytes::note_end_at(long long offset) {
  if (offset >= size_seen_) return;
  ended_early_ = true;
  note_failure();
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
