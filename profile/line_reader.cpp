#include "profile/line_reader.h"

#include <utility>

#include "profile/text_conventions.h"

namespace quill::profile {

LineReader::LineReader(platform::FileSystem& fs) : fs_(fs) {}

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path, ByteOrderMark mark) {
  close();
  own_file_ = fs_.open_read(path);
  if (!own_file_.valid()) return false;
  own_bytes_.emplace(fs_, own_file_);
  attach(*own_bytes_, mark);
  return true;
}

void LineReader::open(ByteSource& source, ByteOrderMark mark) {
  close();
  attach(source, mark);
}

void LineReader::attach(ByteSource& source, ByteOrderMark mark) {
  source_ = &source;
  ended_ = false;
  rereadable_ = source.rereadable();
  // A reader opened again (a batch reads one text after another) keeps its
  // buffer; one grown for a long line goes back to the usual size.
  if (!buffer_ || capacity_ != block_size) {
    capacity_ = block_size;
    buffer_.reset(new char[capacity_]);
  }
  if (mark == ByteOrderMark::keep) return;
  while (at_hand() < wide_mark_size && fill()) {
  }
  if (begins_wide_text(std::string_view(next(), at_hand()))) {
    wide_text_ = true;
    at_ = limit_ = end_;
    ended_ = true;
    return;
  }
  if (std::string_view(next(), at_hand()).substr(0, byte_order_mark.size()) == byte_order_mark) {
    byte_order_mark_ = true;
    consume(byte_order_mark.size());
  }
}

void LineReader::reset() {
  rereadable_ = byte_order_mark_ = wide_text_ = copy_unsupported_ = false;
  base_ = 0;
  at_ = limit_ = end_ = 0;
  ended_ = true;
}

void LineReader::close() {
  source_ = nullptr;
  own_bytes_.reset();
  if (own_file_.valid()) (void)fs_.close(own_file_);
  own_file_ = {};
  reset();
}

void LineReader::set_limit() {
  limit_ = end_;
  // A 0x1A at the end of what is read waits until more bytes show that it
  // is not the source's last one; as the last one it is no text.
  if (limit_ > at_ && buffer_[limit_ - 1] == end_of_file_mark) {
    --limit_;
    if (ended_) end_ = limit_;
  }
}

bool LineReader::fill() {
  if (ended_) return false;
  std::size_t before = at_hand();
  if (at_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
    base_ += static_cast<long long>(at_);
    end_ -= at_;
    limit_ -= at_;
    at_ = 0;
  }
  // A read that brings a held 0x1A alone frees nothing: read on.
  while (!ended_ && at_hand() == before) {
    if (end_ == capacity_) {
      std::size_t grown = capacity_ * 2;
      std::unique_ptr<char[]> bigger(new char[grown]);
      std::memcpy(bigger.get(), buffer_.get(), end_);
      buffer_ = std::move(bigger);
      capacity_ = grown;
    }
    long n = source_->read(buffer_.get() + end_, capacity_ - end_);
    if (n <= 0)
      ended_ = true;
    else
      end_ += static_cast<std::size_t>(n);
    set_limit();
  }
  return at_hand() > before;
}

long LineReader::copy_out(platform::TextOutput& out, long long offset, std::size_t size) {
  if (!rereadable_ || copy_unsupported_) return platform::FileSystem::copy_unsupported;
  long copied = source_->copy_to(out, offset, size);
  if (copied == platform::FileSystem::copy_unsupported) copy_unsupported_ = true;
  return copied;
}

void LineReader::finished_at(long long end) {
  ended_ = true;
  base_ = end;
  at_ = limit_ = end_ = 0;
}

}  // namespace quill::profile
