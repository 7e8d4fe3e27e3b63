// A buffer that starts on a page, for reads from a file: a read that lands
// at the same place within a page as the file offset it reads from is the
// host's fastest copy.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace quill::profile {

inline constexpr std::size_t page_size = 4096;

struct PageFree {
  void operator()(char* p) const { ::operator delete[](p, std::align_val_t(page_size)); }
};
using PageBuffer = std::unique_ptr<char[], PageFree>;

inline PageBuffer page_buffer(std::size_t size) {
  return PageBuffer(static_cast<char*>(::operator new[](size, std::align_val_t(page_size))));
}

}  // namespace quill::profile
