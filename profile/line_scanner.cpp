/*
 * Finds the '[' bytes that open lines and steps through the text behind them, using one buffer of
 * fixed size. Bytes from at_ to limit_ may be consumed; once they are used up, refill moves what
 * is left to the front and reads more, so pointers into the buffer don't outlast it. Whether a
 * line has just begun is carried from block to block in line_start_, which the methods that pass
 * over text keep up to date for next_header.
 */
#include "profile/line_scanner.h"

#include <string_view>

#include "profile/text_conventions.h"

namespace quill::profile {

namespace {

constexpr char end_of_file_mark = 0x1A;
constexpr char byte_order_mark[] = "\xEF\xBB\xBF";
constexpr std::size_t byte_order_mark_size = 3;

const char* find(const char* from, const char* to, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

// The start of the run of CR bytes that ends at to (to itself when none).
const char* skip_back_crs(const char* from, const char* to) {
  while (to > from && to[-1] == '\r') --to;
  return to;
}

}  // namespace

LineScanner::LineScanner(platform::FileSystem& fs) : fs_(fs), buffer_(new char[block_size]) {}

LineScanner::~LineScanner() {
  if (file_.valid()) fs_.close(file_);
}

bool LineScanner::open(const char* path, ByteOrderMark mark) {
  if (file_.valid()) fs_.close(file_);
  file_ = fs_.open_read(path);
  at_ = limit_ = end_ = buffer_start_ = 0;
  failed_ = false;
  wide_text_ = false;
  line_start_ = true;
  eof_ = !file_.valid();
  if (eof_) return false;
  rereadable_ = fs_.regular_size(file_) > 0;
  // Returns before anything is read, so with keep a wide text is not detected either and
  // wide_text_ stays false.
  if (mark == ByteOrderMark::keep) return true;
  // One read may bring fewer bytes than a mark needs, so this goes on until there are enough or
  // the input ends. Nothing has been consumed yet, so end_ counts from the file's start.
  while (end_ < wide_mark_size && refill()) {
  }
  if (begins_wide_text(std::string_view(buffer_.get(), end_))) {
    // UTF-16 or UTF-32: no text of a profile's, so it reads as empty.
    at_ = limit_ = end_;
    eof_ = true;
    wide_text_ = true;
    return true;
  }
  if (end_ >= byte_order_mark_size &&
      std::memcmp(buffer_.get(), byte_order_mark, byte_order_mark_size) == 0)
    at_ = byte_order_mark_size;
  return true;
}

void LineScanner::set_limit() {
  limit_ = end_;
  // A 0x1A may be the file's last byte; it waits until that is known.
  if (!eof_ && limit_ > at_ && buffer_[limit_ - 1] == end_of_file_mark) --limit_;
}

// Returns true only when more bytes may be consumed than before. The buffer doesn't grow: it must
// have room behind the bytes moved to the front, since a read of no bytes would pass for the end
// of the input.
bool LineScanner::refill() {
  if (eof_) return false;
  std::size_t before = limit_ - at_;
  if (at_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + at_, end_ - at_);
    buffer_start_ += static_cast<long long>(at_);
    end_ -= at_;
    limit_ -= at_;
    at_ = 0;
  }
  // A read that brings a held 0x1A alone frees nothing: read on.
  while (!eof_ && limit_ - at_ == before) {
    long n = fs_.read(file_, buffer_.get() + end_, block_size - end_);
    if (n <= 0) {
      eof_ = true;
      failed_ = n < 0;
      // Only one final 0x1A is dropped, and before set_limit, which at the end of the input lets
      // all remaining bytes be consumed.
      if (end_ > 0 && buffer_[end_ - 1] == end_of_file_mark) --end_;
    } else {
      end_ += static_cast<std::size_t>(n);
    }
    set_limit();
  }
  return limit_ - at_ > before;
}

bool LineScanner::next_header() {
  for (;;) {
    if (at_end()) return false;
    const char* from = buffer_.get() + at_;
    const char* to = buffer_.get() + limit_;
    const char* bracket = find(from, to, '[');
    if (!bracket) {
      // CRs at the block's end don't count: after "x\n\r" a '[' that begins the next block still
      // opens a line. A block of CRs alone leaves line_start_ as it was.
      const char* text_end = skip_back_crs(from, to);
      if (text_end > from) line_start_ = text_end[-1] == '\n';
      at_ = limit_;
      continue;
    }
    // A '[' opens a line when only CRs stand between it and an LF.
    const char* before = skip_back_crs(from, bracket);
    bool opens_line = before > from ? before[-1] == '\n' : line_start_;
    if (opens_line) {
      at_ = static_cast<std::size_t>(bracket + 1 - buffer_.get());
      line_start_ = false;
      return true;
    }
    // No later byte of this line can open one: go on behind its LF.
    if (const char* lf = find(bracket, to, '\n')) {
      at_ = static_cast<std::size_t>(lf + 1 - buffer_.get());
      line_start_ = true;
    } else {
      at_ = limit_;
      line_start_ = false;
    }
  }
}

// Uses a buffer of its own, made on first need, so the scan's bytes and position stay untouched.
// The size must not exceed reread_size.
long LineScanner::read_again(long long offset, std::size_t size) {
  if (!reread_buffer_) reread_buffer_.reset(new char[reread_size]);
  return fs_.read_at(file_, offset, reread_buffer_.get(), size);
}

// Peeks: CRs are consumed, the byte returned is not, and an empty line gives its LF. The cast to
// unsigned char keeps a byte 0xFF apart from the -1 that means the end.
int LineScanner::first_byte() {
  for (;;) {
    if (at_end()) return -1;
    const char* p = buffer_.get() + at_;
    const char* to = buffer_.get() + limit_;
    while (p < to && *p == '\r') ++p;
    at_ = static_cast<std::size_t>(p - buffer_.get());
    if (p < to) return static_cast<unsigned char>(*p);
  }
}

int LineScanner::skip_blanks() {
  for (;;) {
    if (at_end()) return -1;
    const char* p = buffer_.get() + at_;
    const char* to = buffer_.get() + limit_;
    while (p < to && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f' || *p == '\r')) ++p;
    // A '[' behind blanks opens no line for next_header, and this keeps that true once the blanks
    // are no longer there to look back at.
    if (p > buffer_.get() + at_) line_start_ = false;
    at_ = static_cast<std::size_t>(p - buffer_.get());
    if (p < to) return static_cast<unsigned char>(*p);
  }
}

// Consumes the LF too, however many blocks the line spans, so that a '[' right behind it is found
// as a header.
void LineScanner::skip_line() {
  for (;;) {
    if (at_end()) {
      line_start_ = true;
      return;
    }
    const char* from = buffer_.get() + at_;
    const char* to = buffer_.get() + limit_;
    if (const char* lf = find(from, to, '\n')) {
      at_ = static_cast<std::size_t>(lf + 1 - buffer_.get());
      line_start_ = true;
      return;
    }
    at_ = limit_;
  }
}

}  // namespace quill::profile
