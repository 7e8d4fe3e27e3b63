// DOS memory over a caller's byte string, which must outlive it: it aborts on
// any access that the base class should have refused, and remembers the span
// of addresses written.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "env/dos_memory.h"

namespace quill::fuzz {

class ImageMemory final : public env::DosMemory {
 public:
  explicit ImageMemory(std::string& bytes) : bytes_(bytes) {}

  std::size_t extent() const override { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  // The written addresses: [first_written, end_written), empty when none.
  std::size_t first_written() const { return first_written_; }
  std::size_t end_written() const { return end_written_; }
  bool written() const { return end_written_ != first_written_; }
  void forget_writes() { first_written_ = end_written_ = 0; }

 protected:
  bool load(std::size_t address, std::span<char> out) const override;
  bool store(std::size_t address, std::span<const char> bytes) override;

 private:
  std::string& bytes_;
  std::size_t first_written_ = 0;
  std::size_t end_written_ = 0;
};

}  // namespace quill::fuzz
