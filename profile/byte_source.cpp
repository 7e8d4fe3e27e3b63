/*
 * Reads file bytes, noting failed reads.
 */
#include "profile/byte_source.h"

namespace quill::profile {

// Only negative counts are noted; callers still receive them.
long FileBytes::read(char* buffer, std::size_t size) {
  long n = fs_.read(file_, buffer, size);
  if (n < 0) note_failure();
  return n;
}

}  // namespace quill::profile
