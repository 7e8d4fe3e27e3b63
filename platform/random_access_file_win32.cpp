/*
 * Opens an existing disk file and moves bytes to and from it at offsets the caller names. Opening
 * checks the path, the handle and the kind of file before the handle passes to the object
 * returned. That object sends the position along with each transfer, so its reads and writes need
 * no seek between them and can come in any order.
 */
#include <windows.h>

#include <algorithm>

#include "platform/owned_handle_win32.h"
#include "platform/random_access_file.h"
#include "platform/wide_text_win32.h"

namespace quill::platform {

namespace {

OVERLAPPED at_offset(long long offset) {
  OVERLAPPED place{};
  // The offset is split into halves: 0x123456789 gives Offset 0x23456789 and OffsetHigh 1. The
  // file is opened without FILE_FLAG_OVERLAPPED, so calls given this structure still wait for
  // their result.
  place.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
  place.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  return place;
}

// Transfers are split so each fits the DWORD count of one call.
constexpr std::size_t max_transfer = 1u << 30;

class Win32RandomAccessFile final : public RandomAccessFile {
 public:
  explicit Win32RandomAccessFile(OwnedHandle file) : file_(std::move(file)) {}

  long long size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.get(), &size) || size.QuadPart < 0) return -1;
    return static_cast<long long>(size.QuadPart);
  }

  bool read_at(long long offset, std::span<char> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      OVERLAPPED place = at_offset(offset + static_cast<long long>(done));
      DWORD want = static_cast<DWORD>(std::min(out.size() - done, max_transfer));
      DWORD got = 0;
      // A short read carries on from done. Zero bytes means the file ended before out was full, so
      // false can leave out partly filled.
      if (!ReadFile(file_.get(), out.data() + done, want, &got, &place) || got == 0) return false;
      done += got;
    }
    return true;
  }

  bool write_at(long long offset, std::span<const char> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED place = at_offset(offset + static_cast<long long>(done));
      DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, max_transfer));
      DWORD put = 0;
      // Runs written before a failure stay in the file; nothing is rolled back.
      if (!WriteFile(file_.get(), bytes.data() + done, want, &put, &place) || put == 0) return false;
      done += put;
    }
    return true;
  }

 private:
  OwnedHandle file_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> open_random_access_file(const char* path) {
  if (path == nullptr || *path == '\0') return nullptr;
  // Others may go on reading and writing the image as a running machine would.
  OwnedHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return nullptr;
  DWORD type = GetFileType(file.get());
  // CreateFileW opens pipes and consoles by name too, but those have no offsets to read at.
  if (type != FILE_TYPE_DISK) return nullptr;
  return std::make_unique<Win32RandomAccessFile>(std::move(file));
}

}  // namespace quill::platform
