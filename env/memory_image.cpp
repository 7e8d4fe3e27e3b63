/*
 * Serves DosMemory's raw access from an open file and chooses which memory callers get. The extent
 * is fixed when the file is opened, while store asks for the file's size again before each write.
 */
#include "env/memory_image.h"

#include "platform/process_start.h"
#include "platform/random_access_file.h"

namespace quill::env {

std::unique_ptr<MemoryImage> MemoryImage::open(const char* path) {
  std::unique_ptr<platform::RandomAccessFile> file = platform::open_random_access_file(path);
  if (!file) return nullptr;
  long long size = file->size();
  // Tested before the cast: a negative size would turn into an enormous extent.
  if (size < 0) return nullptr;
  return std::unique_ptr<MemoryImage>(new MemoryImage(std::move(file), static_cast<std::size_t>(size)));
}

MemoryImage::MemoryImage(std::unique_ptr<platform::RandomAccessFile> file, std::size_t size)
    : file_(std::move(file)), size_(size) {}

// Defined here because the header only declares RandomAccessFile, and deleting it through
// unique_ptr needs the complete type.
MemoryImage::~MemoryImage() = default;

bool MemoryImage::load(std::size_t address, std::span<char> out) const {
  return file_->read_at(static_cast<long long>(address), out);
}

bool MemoryImage::store(std::size_t address, std::span<const char> bytes) {
  // A write past the current end would grow the file; refuse it should the
  // file have shrunk since it was opened.
  long long size = file_->size();
  // If the file has shrunk to 600 bytes, 10 bytes at address 595 would end at 605 and are refused.
  if (size < 0 || static_cast<unsigned long long>(size) < address + bytes.size()) return false;
  return file_->write_at(static_cast<long long>(address), bytes);
}

std::unique_ptr<DosMemory> open_memory(const std::optional<std::string>& image_path) {
  if (image_path) {
    if (std::unique_ptr<MemoryImage> image = MemoryImage::open(image_path->c_str())) return image;
  }
  // The result is never null, so callers dereference it without a test.
  return std::make_unique<AbsentMemory>();
}

std::unique_ptr<DosMemory> open_host_memory() {
  return open_memory(platform::environment_value(memory_image_variable));
}

}  // namespace quill::env
