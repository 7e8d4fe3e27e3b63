#include "platform/text_output.h"

#include <cstring>

namespace quill::platform {

TextOutput::TextOutput(FileSystem& fs, const FileHandle& file)
    : fs_(&fs), file_(&file), buffer_(new char[block_size]) {}

TextOutput::TextOutput(std::string& memory) : memory_(&memory) {
  if (!memory.empty()) last_ = static_cast<unsigned char>(memory.back());
}

void TextOutput::note(HostError e) {
  if (succeeded(e)) return;
  failed_ = true;
  error_ = e;
}

void TextOutput::drain() {
  if (used_ > 0 && !failed_) note(fs_->write(*file_, buffer_.get(), used_));
  used_ = 0;
}

void TextOutput::write_raw(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  last_ = static_cast<unsigned char>(bytes.back());
  if (memory_) {
    memory_->append(bytes);
    return;
  }
  // Large runs go to the file straight from where they lie, saving a copy.
  if (bytes.size() >= direct_size || bytes.size() > block_size - used_) {
    drain();
    if (bytes.size() >= direct_size) {
      if (!failed_) note(fs_->write(*file_, bytes.data(), bytes.size()));
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void TextOutput::write_text(std::string_view text) {
  while (!text.empty()) {
    std::size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      write_raw(text);
      return;
    }
    write_raw(text.substr(0, lf));
    end_line();
    text.remove_prefix(lf + 1);
  }
}

long TextOutput::copy_from(const FileHandle& in, long long offset, std::size_t size) {
  if (memory_) return FileSystem::copy_unsupported;
  drain();
  if (failed_) return -1;
  std::size_t done = 0;
  while (done < size) {
    long n = fs_->copy_range(in, offset + static_cast<long long>(done), *file_, size - done);
    if (n == FileSystem::copy_unsupported && done == 0) return n;
    if (n < 0) {
      note(HostError::other);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  if (done > 0) {
    // The copied bytes never pass through here: the last one is read back.
    char last = 0;
    if (fs_->read_at(in, offset + static_cast<long long>(done) - 1, &last, 1) != 1) {
      note(HostError::other);
      return -1;
    }
    last_ = static_cast<unsigned char>(last);
  }
  return static_cast<long>(done);
}

bool TextOutput::flush() {
  drain();
  return !failed_;
}

}  // namespace quill::platform
