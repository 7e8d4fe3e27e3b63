#include "profile/raw_line_source.h"

#include <algorithm>
#include <cstring>

#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

constexpr char ctrl_z = '\x1a';
// Runs shorter than this are written from the buffer; longer ones are
// copied inside the host where it can.
constexpr std::size_t host_copy_min = 64 * 1024;
constexpr std::size_t again_block = 64 * 1024;

const char* find_byte(const char* from, const char* to, char c) {
  return static_cast<const char*>(std::memchr(from, c, static_cast<std::size_t>(to - from)));
}

// A block of CRs, for writing leading CRs that are only counted.
std::string_view crs(long long count) {
  static const std::string block(4096, '\r');
  return std::string_view(block).substr(0, static_cast<std::size_t>(
                                               std::min<long long>(count, 4096)));
}

}  // namespace

RawLineSource::RawLineSource(platform::FileSystem& fs) : fs_(fs) {}

RawLineSource::~RawLineSource() { close(); }

bool RawLineSource::open(const std::string& path) { return open(fs_.open_read(path)); }

bool RawLineSource::open(platform::FileHandle file) {
  close();
  file_ = std::move(file);
  if (!file_.valid()) return false;
  seekable_ = fs_.regular_size(file_) >= 0;
  // A source opened again (a batch reads one text after another) keeps
  // its buffer; one grown for a long line goes back to the usual size.
  if (!buffer_ || capacity_ != block_size) {
    capacity_ = block_size;
    buffer_.reset(new char[capacity_]);
  }
  while (end_ < byte_order_mark.size() && fill()) {
  }
  if (std::string_view(buffer_.get(), end_).substr(0, 3) == byte_order_mark && limit_ >= 3) {
    byte_order_mark_ = true;
    begin_ = 3;
  }
  return true;
}

platform::FileHandle RawLineSource::release() {
  platform::FileHandle file = std::move(file_);
  close();
  return file;
}

void RawLineSource::close() {
  if (file_.valid()) (void)fs_.close(file_);
  file_ = {};
  seekable_ = copy_unsupported_ = byte_order_mark_ = false;
  base_ = 0;
  begin_ = end_ = limit_ = 0;
  eof_ = failed_ = peeked_ = false;
  leading_crs_ = 0;
  line_end_ = {};
  first_line_end_ = 0;
}

std::string_view RawLineSource::first_line_end() const {
  return first_line_end_ == 1 ? std::string_view("\n") : std::string_view("\r\n");
}

void RawLineSource::set_limit() {
  // A 0x1A at the end of what is read is held back until more bytes show
  // that it is not the file's last one.
  limit_ = end_;
  if (limit_ > begin_ && buffer_[limit_ - 1] == ctrl_z) --limit_;
  if (eof_ && limit_ < end_) end_ = limit_;  // the file's last byte: no text
}

bool RawLineSource::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    base_ += static_cast<long long>(begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == capacity_) {
    std::size_t grown = capacity_ * 2;
    std::unique_ptr<char[]> bigger(new char[grown]);
    std::memcpy(bigger.get(), buffer_.get(), end_);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  }
  long n = fs_.read(file_, buffer_.get() + end_, capacity_ - end_);
  if (n < 0) failed_ = true;
  if (n <= 0) {
    eof_ = true;
    set_limit();
    return false;
  }
  end_ += static_cast<std::size_t>(n);
  set_limit();
  return true;
}

void RawLineSource::note_first_line_end(bool cr) {
  if (first_line_end_ == 0) first_line_end_ = cr ? 2 : 1;
}

bool RawLineSource::peek_line(std::size_t want, Head& head) {
  if (!peeked_) {
    line_offset_ = position() - leading_crs_;
    peeked_ = true;
  }
  want = std::max<std::size_t>(want, 2);  // a CR is shown with what follows it
  // Pass over the CRs that begin the line: all of a run but a last one
  // that an LF follows, which belongs to the line end.
  for (;;) {
    while (limit_ - begin_ >= 2 && buffer_[begin_] == '\r' && buffer_[begin_ + 1] != '\n') {
      ++begin_;
      ++leading_crs_;
    }
    if (limit_ - begin_ >= 2 || (begin_ < limit_ && buffer_[begin_] != '\r') || !fill()) break;
  }
  if (limit_ - begin_ == 1 && buffer_[begin_] == '\r') {  // a last line of CRs alone
    ++begin_;
    ++leading_crs_;
  }
  if (begin_ == limit_ && eof_ && leading_crs_ == 0) {
    peeked_ = false;
    return false;
  }
  std::size_t scanned = 0;
  for (;;) {
    std::size_t available = limit_ - begin_;
    std::size_t look = std::min(available, want);
    const char* start = buffer_.get() + begin_;
    if (const char* lf = find_byte(start + scanned, start + look, '\n')) {
      std::size_t length = static_cast<std::size_t>(lf - start);
      if (length > 0 && start[length - 1] == '\r') --length;
      head = {std::string_view(start, length), true};
      return true;
    }
    scanned = look;
    if (available >= want) {
      head = {std::string_view(start, want), false};
      return true;
    }
    if (eof_) {
      head = {std::string_view(start, available), true};
      return true;
    }
    fill();
  }
}

template <typename Sink>
void RawLineSource::walk_line(Sink&& sink) {
  for (long long left = leading_crs_; left > 0;) {
    std::string_view block = crs(left);
    sink(block);
    left -= static_cast<long long>(block.size());
  }
  leading_crs_ = 0;
  for (;;) {
    const char* start = buffer_.get() + begin_;
    std::size_t available = limit_ - begin_;
    if (const char* lf = find_byte(start, start + available, '\n')) {
      std::size_t length = static_cast<std::size_t>(lf - start);
      bool cr = length > 0 && start[length - 1] == '\r';
      if (cr) --length;
      if (length > 0) sink(std::string_view(start, length));
      note_first_line_end(cr);
      line_end_ = cr ? "\r\n" : "\n";
      begin_ += static_cast<std::size_t>(lf - start) + 1;
      break;
    }
    // A CR at the end of what is here may be the line end's: it waits.
    std::size_t give = available;
    if (give > 0 && start[give - 1] == '\r' && !eof_) --give;
    if (give > 0) sink(std::string_view(start, give));
    begin_ += give;
    if (eof_ && begin_ == limit_) {
      if (first_line_end_ == 0) first_line_end_ = 3;
      line_end_ = {};
      break;
    }
    fill();
  }
  peeked_ = false;
}

void RawLineSource::skip_line() {
  walk_line([](std::string_view) {});
}

void RawLineSource::copy_content(platform::TextOutput& out, std::size_t from) {
  if (from > 0) {
    leading_crs_ = 0;
    begin_ += from;
  }
  walk_line([&](std::string_view piece) { out.write_raw(piece); });
}

void RawLineSource::consume_line(const std::function<void(std::string_view)>& sink,
                                 std::size_t from) {
  if (from > 0) {
    leading_crs_ = 0;
    begin_ += from;
  }
  walk_line(sink);
}

void RawLineSource::take_content(std::string& into) {
  walk_line([&](std::string_view piece) { into += piece; });
}

void RawLineSource::emit(platform::TextOutput& out, std::size_t from, std::size_t size) {
  if (size == 0) return;
  if (seekable_ && !copy_unsupported_ && size >= host_copy_min) {
    long copied = out.copy_from(file_, base_ + static_cast<long long>(from), size);
    if (copied == platform::FileSystem::copy_unsupported) {
      copy_unsupported_ = true;
    } else {
      // Fewer bytes only when the file shrank; the buffer still holds them.
      std::size_t done = copied < 0 ? size : static_cast<std::size_t>(copied);
      if (done < size) out.write_raw(std::string_view(buffer_.get() + from + done, size - done));
      return;
    }
  }
  out.write_raw(std::string_view(buffer_.get() + from, size));
}

void RawLineSource::emit_leading_crs(platform::TextOutput& out) {
  for (; leading_crs_ > 0;) {
    std::string_view block = crs(leading_crs_);
    out.write_raw(block);
    leading_crs_ -= static_cast<long long>(block.size());
  }
}

bool RawLineSource::copy_again(platform::TextOutput& out, long long from, long long to) {
  if (from >= to) return true;
  if (from >= base_) {
    out.write_raw(std::string_view(buffer_.get() + (from - base_), static_cast<std::size_t>(to - from)));
    return true;
  }
  if (!seekable_) return false;
  if (!copy_unsupported_) {
    long copied = out.copy_from(file_, from, static_cast<std::size_t>(to - from));
    if (copied == platform::FileSystem::copy_unsupported)
      copy_unsupported_ = true;
    else
      return copied == to - from;
  }
  std::unique_ptr<char[]> block(new char[again_block]);
  while (from < to) {
    std::size_t want = static_cast<std::size_t>(std::min<long long>(to - from, again_block));
    long n = fs_.read_at(file_, from, block.get(), want);
    if (n <= 0) {
      failed_ = true;
      return false;
    }
    out.write_raw(std::string_view(block.get(), static_cast<std::size_t>(n)));
    from += n;
  }
  return true;
}

namespace {

// Whether a header whose name begins at from (the bytes up to to at hand)
// may name section: false only when those bytes rule it out.
bool may_name(const char* from, const char* to, std::string_view section) {
  std::size_t n = section.size();
  if (static_cast<std::size_t>(to - from) <= n) return true;
  for (std::size_t i = 0; i < n; ++i) {
    if (from[i] == '\r') return true;  // dropped for the match: decided on the line
    if (fold_ascii(from[i]) != fold_ascii(section[i])) return false;
  }
  char next = from[n];
  return next == ']' || next == '\n' || next == '\r' || next == '\0';
}

}  // namespace

bool RawLineSource::copy_to_next_header(platform::TextOutput& out, std::string_view section) {
  // At a line start here; CRs that began this line and were counted belong
  // to the bytes copied unless the line turns out to be a header.
  bool line_start = true;  // buffer_[begin_] begins a line (after counted CRs)
  previous_was_cr_ = false;
  copied_open_line_ = false;
  // Notes whether the bytes copied so far end inside a line, CRs aside.
  auto note_copied = [&](std::size_t from, std::size_t size) {
    for (std::size_t i = from + size; i > from; --i)
      if (buffer_[i - 1] != '\r') {
        copied_open_line_ = buffer_[i - 1] != '\n';
        return;
      }
  };
  for (;;) {
    if (begin_ == limit_) {
      if (!fill() && begin_ == limit_) {
        emit_leading_crs(out);
        return false;
      }
      continue;
    }
    const char* data = buffer_.get();
    const char* from = data + begin_;
    const char* to = data + limit_;
    if (first_line_end_ == 0) {
      if (const char* lf = find_byte(from, to, '\n'))
        note_first_line_end(lf > from ? lf[-1] == '\r' : previous_was_cr_);
    }
    // A header line: a "[" behind nothing but CRs since the last LF.
    const char* header = nullptr;
    for (const char* bracket = find_byte(from, to, '['); bracket;
         bracket = find_byte(bracket + 1, to, '[')) {
      const char* p = bracket;
      while (p > from && p[-1] == '\r') --p;
      if ((p > from ? p[-1] == '\n' : line_start) && may_name(bracket + 1, to, section)) {
        header = p;
        break;
      }
    }
    if (header) {
      std::size_t stop = static_cast<std::size_t>(header - data);
      if (stop > begin_) {
        emit_leading_crs(out);
        emit(out, begin_, stop - begin_);
        note_copied(begin_, stop - begin_);
        previous_was_cr_ = data[stop - 1] == '\r';
        begin_ = stop;
      }
      return true;
    }
    // No header here. What follows the last LF waits when it is CRs alone
    // (the line may still turn out to be a header); a long run of them is
    // counted instead of kept.
    const char* tail = to;
    while (tail > from && tail[-1] == '\r') --tail;
    bool crs_alone = tail > from ? tail[-1] == '\n' : line_start;
    std::size_t keep = crs_alone && !eof_ ? static_cast<std::size_t>(to - tail) : 0;
    std::size_t give = limit_ - begin_ - keep;
    if (give > 0) {
      emit_leading_crs(out);
      emit(out, begin_, give);
      note_copied(begin_, give);
      previous_was_cr_ = data[begin_ + give - 1] == '\r';
      begin_ += give;
    }
    line_start = crs_alone;
    if (keep > capacity_ / 2) {
      leading_crs_ += static_cast<long long>(keep);
      begin_ += keep;
      previous_was_cr_ = true;
    }
    if (!fill() && eof_ && begin_ == limit_) {
      emit_leading_crs(out);
      return false;
    }
  }
}

void RawLineSource::copy_rest(platform::TextOutput& out) {
  emit_leading_crs(out);
  emit(out, begin_, limit_ - begin_);
  begin_ = limit_;
  if (seekable_ && !copy_unsupported_ && !eof_) {
    // The rest is copied inside the host, up to a final 0x1A.
    long long from = base_ + static_cast<long long>(limit_);
    long long size = fs_.regular_size(file_);
    if (size > from) {
      char last = 0;
      if (fs_.read_at(file_, size - 1, &last, 1) != 1) {
        failed_ = true;
        return;
      }
      long long to = last == ctrl_z ? size - 1 : size;
      long copied = out.copy_from(file_, from, static_cast<std::size_t>(to - from));
      if (copied != platform::FileSystem::copy_unsupported) {
        eof_ = true;
        base_ = to;
        begin_ = end_ = limit_ = 0;
        return;
      }
      copy_unsupported_ = true;
    }
  }
  while (fill() || begin_ < limit_) {
    emit(out, begin_, limit_ - begin_);
    begin_ = limit_;
  }
}

void RawLineSource::end_text(platform::TextOutput& out) {
  if (out.ends_with(ctrl_z)) out.write_raw(std::string_view(&ctrl_z, 1));
}

}  // namespace quill::profile
