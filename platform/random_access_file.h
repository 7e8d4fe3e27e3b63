// A file read and written in place at any offset, for data kept in a file of
// fixed size (such as an image of a machine's memory).
#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace quill::platform {

class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  // The file's size now, or -1 when the host can't tell.
  virtual long long size() = 0;
  // Reads all of out from offset; false on an error or when the file ends first.
  virtual bool read_at(long long offset, std::span<char> out) = 0;
  // Writes all of bytes at offset; false on an error.
  virtual bool write_at(long long offset, std::span<const char> bytes) = 0;
};

// Opens an existing file for reading and writing; null when it can't be.
std::unique_ptr<RandomAccessFile> open_random_access_file(const char* path);

}  // namespace quill::platform
