/*
 * Serves bounds-checked reads and writes on a byte buffer, keeping one range that spans the bytes
 * stored.
 */
#include "fuzz/image_memory.h"

#include <algorithm>
#include <cstring>

#include "fuzz/scratch_file.h"

namespace quill::fuzz {

bool ImageMemory::load(std::size_t address, std::span<char> out) const {
  // Comparing sizes by subtraction, after the address test, avoids a sum that could wrap.
  check(address <= bytes_.size() && out.size() <= bytes_.size() - address,
        "a read outside the memory reached it");
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + address, out.size());
  return true;
}

bool ImageMemory::store(std::size_t address, std::span<const char> bytes) {
  check(address <= bytes_.size() && bytes.size() <= bytes_.size() - address,
        "a write outside the memory reached it");
  if (bytes.empty()) return true;
  std::memcpy(bytes_.data() + address, bytes.data(), bytes.size());
  // Equal ends mean nothing stored yet; later stores widen the range across gaps: 4 bytes at 10,
  // then 2 at 20, give 10 to 22.
  if (end_written_ == first_written_) {
    first_written_ = address;
    end_written_ = address + bytes.size();
  } else {
    first_written_ = std::min(first_written_, address);
    end_written_ = std::max(end_written_, address + bytes.size());
  }
  return true;
}

}  // namespace quill::fuzz
