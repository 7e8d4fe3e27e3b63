// A buffer that starts on a page, for reads from a file: a read that lands
// at the same place within a page as the file offset it reads from is the
// host's fastest copy. It is carved from an ordinary allocation a page
// larger, which the heap hands out again cheaply to the next reader (an
// aligned allocation of this size would be a fresh mapping each time).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace quill::profile {

inline constexpr std::size_t page_size = 4096;

class PageBuffer {
 public:
  PageBuffer() = default;
  explicit PageBuffer(std::size_t size) : raw_(new char[size + page_size]) {
    const auto at = reinterpret_cast<std::uintptr_t>(raw_.get());
    start_ = raw_.get() + (page_size - at % page_size) % page_size;
  }
  PageBuffer(PageBuffer&& other) noexcept
      : raw_(std::move(other.raw_)), start_(std::exchange(other.start_, nullptr)) {}
  PageBuffer& operator=(PageBuffer&& other) noexcept {
    raw_ = std::move(other.raw_);
    start_ = std::exchange(other.start_, nullptr);
    return *this;
  }

  char* get() const { return start_; }
  char& operator[](std::size_t i) const { return start_[i]; }
  explicit operator bool() const { return start_ != nullptr; }

 private:
  std::unique_ptr<char[]> raw_;
  char* start_ = nullptr;
};

}  // namespace quill::profile
