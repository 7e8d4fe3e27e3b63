// An open file, directory or lock on the host, owned: it closes itself when
// it goes, can be moved but not copied, and is one pointer wide so any
// host's own handle fits.
#pragma once

#include <cstdint>
#include <utility>

namespace quill::platform {

class FileHandle {
 public:
  using Native = std::intptr_t;

  FileHandle() = default;
  explicit FileHandle(Native native) : native_(native) {}
  ~FileHandle() { reset(); }
  FileHandle(FileHandle&& other) noexcept : native_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      reset();
      native_ = other.release();
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // False for "no handle" and for the host's own invalid values.
  bool valid() const { return is_valid_native(native_); }
  Native native() const { return native_; }
  // Gives up ownership without closing.
  Native release() { return std::exchange(native_, invalid_native()); }
  // Closes the handle, ignoring the outcome; use the file system's close
  // where the outcome matters.
  void reset() {
    if (valid()) close_native(native_);
    native_ = invalid_native();
  }

 private:
  // Provided by each host's implementation file.
  static Native invalid_native();
  static bool is_valid_native(Native native);
  static void close_native(Native native);

  Native native_ = invalid_native();
};

}  // namespace quill::platform
