// DOS memory held in a file: byte k of the file is the byte at absolute
// address k. This is how a DOS machine whose memory is exposed as a file (an
// emulator with file-backed guest memory, for one) is reached from this host.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "dos_memory.h"

namespace quill::env {

// The environment variable that names the memory image file.
inline constexpr const char* memory_image_variable = "QUILL_DOS_MEMORY";

class MemoryImage final : public DosMemory {
 public:
  // Opens the file for reading and writing in place; null when it cannot be
  // opened. The file's size when opened is the extent of the memory; writes
  // never go past it, so the file keeps its size.
  static std::unique_ptr<MemoryImage> open(const char* path);

  ~MemoryImage() override;
  MemoryImage(const MemoryImage&) = delete;
  MemoryImage& operator=(const MemoryImage&) = delete;

  std::size_t extent() const override { return size_; }

 protected:
  bool load(std::size_t address, std::span<char> out) const override;
  bool store(std::size_t address, std::span<const char> bytes) override;

 private:
  MemoryImage(int fd, std::size_t size) : fd_(fd), size_(size) {}

  int fd_;
  std::size_t size_;
};

// The memory of the DOS machine this run works on: the image named by
// QUILL_DOS_MEMORY, or, when that is not set or cannot be opened, memory that
// refuses every access.
std::unique_ptr<DosMemory> open_host_memory();

}  // namespace quill::env
