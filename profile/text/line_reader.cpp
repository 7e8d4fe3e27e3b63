#include "profile/text/line_reader.h"

#include <utility>

namespace quill::profile {

LineReader::LineReader(platform::FileSystem& fs) : fs_(fs) {}

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::string& path, ByteOrderMark mark,
                      std::optional<MarklessRule> markless) {
  if (!open_file(path)) return false;
  own_text_.emplace(*own_bytes_, markless.value_or(MarklessRule::for_profiles(fs_)));
  attach(own_text_->text(), mark);
  unsupported_encoding_ = !own_text_->encoding().supported();
  return true;
}

bool LineReader::open_bytes(const std::string& path, ByteOrderMark mark) {
  if (!open_file(path)) return false;
  attach(*own_bytes_, mark);
  return true;
}

bool LineReader::open_file(const std::string& path) {
  close();
  platform::HostResult<platform::FileHandle> opened = fs_.open_read(path);
  open_error_ = opened.error;
  if (!opened.ok()) return false;
  own_file_ = std::move(opened.value);
  own_bytes_.emplace(fs_, own_file_);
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
    buffer_ = PageBuffer(capacity_);
  }
  if (mark == ByteOrderMark::keep) return;
  while (at_hand() < byte_order_mark.size() && fill()) {
  }
  if (std::string_view(next(), at_hand()).substr(0, byte_order_mark.size()) == byte_order_mark) {
    byte_order_mark_ = true;
    consume(byte_order_mark.size());
  }
}

void LineReader::reset() {
  line_ends_ = LineEnds::unknown;
  settled_to_ = 0;
  exchanging_out_ = nullptr;
  rereadable_ = byte_order_mark_ = unsupported_encoding_ = copy_unsupported_ = false;
  base_ = 0;
  start_ = at_ = limit_ = end_ = 0;
  ended_ = true;
  open_error_ = platform::HostError::none;
}

void LineReader::close() {
  source_ = nullptr;
  own_text_.reset();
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
  if (line_ends_ == LineEnds::unknown) settle_line_ends();
}

void LineReader::exchange_back_in(platform::TextOutput& out) {
  exchanging_out_ = &out;
  out.exchange_cr_lf(cr_line_ends());
}

void LineReader::exchange_cr_lf(char* from, std::size_t size) {
  for (char* p = from; p < from + size; ++p) {
    if (*p == '\r')
      *p = '\n';
    else if (*p == '\n')
      *p = '\r';
  }
}

void LineReader::settle_line_ends() {
  const char* buffer = buffer_.get();
  // A final 0x1A dropped may have taken back the last byte looked at.
  std::size_t i = settled_to_ < end_ ? settled_to_ : end_;
  while (i < end_ && buffer[i] != '\r' && buffer[i] != '\n') ++i;
  if (i == end_) {
    settled_to_ = end_;
    return;
  }
  if (buffer[i] == '\n') {
    line_ends_ = LineEnds::lf;
    return;
  }
  std::size_t run_end = i;
  while (run_end < end_ && buffer[run_end] == '\r') ++run_end;
  if (run_end < end_ || ended_) {
    line_ends_ = run_end < end_ && buffer[run_end] == '\n' ? LineEnds::lf : LineEnds::cr;
    if (line_ends_ == LineEnds::cr) {
      exchange_cr_lf(buffer_.get() + i, end_ - i);
      if (exchanging_out_) exchanging_out_->exchange_cr_lf(true);
    }
    return;
  }
  // The run of CRs goes on past what is read: nothing from its start on is
  // handed on yet.
  settled_to_ = i;
  if (limit_ > i) limit_ = i;
}

void LineReader::carry_unconsumed() {
  const std::size_t lead = static_cast<std::size_t>((base_ + static_cast<long long>(at_)) %
                                                    static_cast<long long>(page_size));
  if (at_ <= lead) return;
  // What moves is usually the start of one line: a few bytes.
  const std::size_t shift = at_ - lead;
  std::memmove(buffer_.get() + lead, buffer_.get() + at_, end_ - at_);
  base_ += static_cast<long long>(shift);
  end_ -= shift;
  limit_ -= shift;
  settled_to_ = (settled_to_ > at_ ? settled_to_ : at_) - shift;
  start_ = at_ = lead;
}

void LineReader::grow() {
  std::size_t grown = capacity_ * 2;
  PageBuffer bigger(grown);
  std::memcpy(bigger.get() + start_, buffer_.get() + start_, end_ - start_);
  buffer_ = std::move(bigger);
  capacity_ = grown;
}

bool LineReader::fill() {
  if (ended_) return false;
  std::size_t before = at_hand();
  carry_unconsumed();
  // A read that brings a held 0x1A alone frees nothing: read on.
  while (!ended_ && at_hand() == before) {
    if (end_ == capacity_) grow();
    long n = source_->read(buffer_.get() + end_, capacity_ - end_);
    if (n <= 0) {
      ended_ = true;
    } else {
      if (cr_line_ends()) exchange_cr_lf(buffer_.get() + end_, static_cast<std::size_t>(n));
      end_ += static_cast<std::size_t>(n);
    }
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
  start_ = at_ = limit_ = end_ = 0;
}

}  // namespace quill::profile
