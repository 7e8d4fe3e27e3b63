// Profile text as the reader sees it, read front to back in large blocks
// into one reused buffer: CR bytes are no text wherever they stand, a 0x1A
// that is the file's last byte is not text, a UTF-8 byte-order mark at the
// start is no part of the first line, and a line runs to its LF however long
// it is. Every byte is examined a bounded number of times: headers are
// found by a search for '[' and the few bytes in front of it, lines are
// skipped by a search for LF, and text is handed on in runs straight from
// the buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/file_system.h"

namespace quill::profile {

class LineScanner {
 public:
  static constexpr std::size_t block_size = 512 * 1024;

  explicit LineScanner(platform::FileSystem& fs);
  ~LineScanner();
  LineScanner(const LineScanner&) = delete;
  LineScanner& operator=(const LineScanner&) = delete;

  // Opens a file (or pipe) for reading; false when it can't be opened.
  // Plain text that is no profile (response files, scripts) keeps a leading
  // byte-order mark as text of its first line.
  enum class ByteOrderMark { skip, keep };
  bool open(const char* path, ByteOrderMark mark = ByteOrderMark::skip);
  // True once a read has failed; the failure also ends the input.
  bool failed() const { return failed_; }
  // True when the file opened begins with a UTF-16 or UTF-32 byte-order
  // mark (with ByteOrderMark::skip): it then reads as empty.
  bool wide_text() const { return wide_text_; }

  // Moves to the next line whose first text byte is '[' and consumes that
  // '['. False at the end of the input.
  bool next_header();
  // At the start of a line: the line's first text byte (LF for an empty
  // line), or -1 at the end of the input. Consumes nothing but CRs.
  int first_byte();
  // Consumes white space other than LF (tab, VT, FF, CR, space); then as
  // first_byte: the next byte of the line, LF at its end, or -1.
  int skip_blanks();
  // Consumes the rest of the current line and its LF.
  void skip_line();
  // Hands the current line's text up to the first stop byte to sink in runs
  // and consumes it. True when stop ended the text (stop is consumed too);
  // false when the line ended first (at its LF, a NUL or the end of the
  // input, none of them consumed). A stop of '\n' takes the whole line.
  template <typename Sink>
  bool take_until(char stop, Sink&& sink);

  // The file offset of the next byte to consume.
  long long offset() const { return buffer_start_ + static_cast<long long>(at_); }
  // True when text already consumed can be read again (a regular file).
  bool can_reread() const { return rereadable_; }
  // Hands the text of the bytes from offset from up to offset to (no LF or
  // NUL among them) to sink again, CRs dropped; false on a read error.
  template <typename Sink>
  bool reread(long long from, long long to, Sink&& sink);

 private:
  static constexpr std::size_t reread_size = 64 * 1024;
  long read_again(long long offset, std::size_t size);  // into reread_buffer_
  bool refill();  // more bytes behind at_; false when none came
  bool at_end() { return at_ == limit_ && !refill(); }
  void set_limit();

  platform::FileSystem& fs_;
  platform::FileHandle file_;
  std::unique_ptr<char[]> buffer_;
  std::size_t at_ = 0;     // next byte to consume
  std::size_t limit_ = 0;  // end of what may be consumed now
  std::size_t end_ = 0;    // bytes in the buffer
  long long buffer_start_ = 0;  // file offset of buffer_[0]
  std::unique_ptr<char[]> reread_buffer_;
  bool rereadable_ = false;
  bool eof_ = true;
  bool failed_ = false;
  bool wide_text_ = false;
  // Everything consumed since the last LF (or the start) was CR bytes.
  bool line_start_ = true;
};

template <typename Sink>
bool LineScanner::take_until(char stop, Sink&& sink) {
  for (;;) {
    if (at_end()) return false;
    const char* from = buffer_.get() + at_;
    const char* to = buffer_.get() + limit_;
    // The text ends at the first LF or NUL; each is searched once per block.
    const char* bound = to;
    if (const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(bound - from)))
      bound = static_cast<const char*>(lf);
    bool line_ends = bound < to;
    if (const void* nul = std::memchr(from, '\0', static_cast<std::size_t>(bound - from))) {
      bound = static_cast<const char*>(nul);
      line_ends = true;
    }
    bool stopped = false;
    if (stop != '\n') {
      if (const void* s = std::memchr(from, stop, static_cast<std::size_t>(bound - from))) {
        bound = static_cast<const char*>(s);
        stopped = true;
      }
    }
    for (const char* run = from; run < bound;) {
      const void* cr = std::memchr(run, '\r', static_cast<std::size_t>(bound - run));
      const char* run_end = cr ? static_cast<const char*>(cr) : bound;
      if (run_end > run) {
        sink(std::string_view(run, static_cast<std::size_t>(run_end - run)));
        line_start_ = false;
      }
      run = cr ? run_end + 1 : bound;
    }
    at_ = static_cast<std::size_t>(bound - buffer_.get());
    if (stopped) {
      ++at_;
      line_start_ = false;
      return true;
    }
    if (line_ends) return false;
  }
}

template <typename Sink>
bool LineScanner::reread(long long from, long long to, Sink&& sink) {
  while (from < to) {
    std::size_t want = to - from < static_cast<long long>(reread_size)
                           ? static_cast<std::size_t>(to - from)
                           : reread_size;
    long n = read_again(from, want);
    if (n <= 0) return false;
    const char* p = reread_buffer_.get();
    const char* end = p + n;
    while (p < end) {
      const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
      const char* run_end = cr ? static_cast<const char*>(cr) : end;
      if (run_end > p) sink(std::string_view(p, static_cast<std::size_t>(run_end - p)));
      p = cr ? run_end + 1 : end;
    }
    from += n;
  }
  return true;
}

}  // namespace quill::profile
