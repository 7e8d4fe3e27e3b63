// DOS memory held in a file: byte k of the file is the byte at absolute
// address k. This is how a DOS machine whose memory is exposed as a file (an
// emulator with file-backed guest memory, for one) is reached from this host.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "dos_memory.h"

namespace quill::platform {
class RandomAccessFile;  // the host's access to the file
}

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
  MemoryImage(std::unique_ptr<platform::RandomAccessFile> file, std::size_t size);

  std::unique_ptr<platform::RandomAccessFile> file_;
  std::size_t size_;
};

// The memory held by the image file at image_path, or, when there is none
// or it cannot be opened, memory that refuses every access.
std::unique_ptr<DosMemory> open_memory(const std::optional<std::string>& image_path);

// For the library's own entry points (parent_environment.h): the image
// named by QUILL_DOS_MEMORY, as open_memory opens it.
std::unique_ptr<DosMemory> open_host_memory();

}  // namespace quill::env
