// The physical lines of a profile file as they lie on disk, each with its
// own line end (CR LF, or LF alone), read through the file system in large
// blocks into one reused buffer. A UTF-8 byte-order mark at the start is not
// part of the first line, and a 0x1A that is the file's last byte is not
// text. Lines of any length are examined by their first bytes and copied or
// skipped without being held in memory; bytes already passed can be copied
// again from a regular file.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_output.h"

namespace quill::profile {

class RawLineSource {
 public:
  static constexpr std::size_t block_size = 512 * 1024;
  static constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

  explicit RawLineSource(platform::FileSystem& fs);
  ~RawLineSource();
  RawLineSource(const RawLineSource&) = delete;
  RawLineSource& operator=(const RawLineSource&) = delete;

  // Opens a file (or pipe) for reading; false when it can't be opened.
  bool open(const std::string& path);
  // Reads an open file from its first byte (its position must be there),
  // which it then owns; false for an invalid handle.
  bool open(platform::FileHandle file);
  void close();
  // Stops reading and hands the open file back to the caller, unclosed.
  platform::FileHandle release();
  // True once a read has failed; the failure also ends the input.
  bool failed() const { return failed_; }
  // A regular file: bytes passed can be read again from their offset.
  bool seekable() const { return seekable_; }
  bool has_byte_order_mark() const { return byte_order_mark_; }
  // The first line's line end, once that line has been passed; CR LF while
  // none is known (no line yet, or a first line without a line end).
  std::string_view first_line_end() const;
  // The file offset of the next byte not consumed.
  long long position() const { return base_ + static_cast<long long>(begin_); }

  struct Head {
    // The line's first bytes, without its line end. CR bytes at the start
    // of the line are passed over (they count as leading CRs, see below),
    // so the head begins with the first byte that is no CR.
    std::string_view bytes;
    bool complete = false;  // bytes is all of the line after its leading CRs
  };
  // Shows up to want bytes of the next line without consuming it; false at
  // the end of the input. The view lasts until the next call.
  bool peek_line(std::size_t want, Head& head);
  // The file offset of the peeked line's first byte (its leading CRs included).
  long long line_offset() const { return line_offset_; }

  // Consumption of the peeked line; each records the line's own line end.
  void skip_line();
  // Writes the line's bytes, without the line end: from 0, all of them
  // (leading CRs included); otherwise from byte from of the head on.
  void copy_content(platform::TextOutput& out, std::size_t from = 0);
  // Appends the line's bytes, leading CRs included, without the line end.
  void take_content(std::string& into);
  // Passes the line's bytes without the line end to sink in pieces: from 0,
  // all of them (leading CRs included); otherwise from byte from of the
  // head on.
  void consume_line(const std::function<void(std::string_view)>& sink, std::size_t from = 0);
  // The line end of the line last consumed: "\r\n", "\n", or empty for a
  // last line without one.
  std::string_view line_end() const { return line_end_; }

  // Writes the bytes from offset from up to to, already consumed, again;
  // false when they can no longer be had (a pipe) or a read failed.
  bool copy_again(platform::TextOutput& out, long long from, long long to);

  // Copies whole lines as they lie until a line whose first byte after its
  // leading CRs is "[" and which may name section (the bytes at hand don't
  // rule it out); true when such a line is next, false at the end.
  bool copy_to_next_header(platform::TextOutput& out, std::string_view section);
  // After copy_to_next_header reached the end: true when the last line it
  // copied has no line end (CRs aside).
  bool copied_open_line() const { return copied_open_line_; }
  // Copies all that is left as it lies.
  void copy_rest(platform::TextOutput& out);

  // Ends a text written to be read as a profile: when its last byte is a
  // 0x1A (a line that ended in one before the file's final 0x1A), one more
  // follows, which reads as the end mark, so the line's own stays text.
  static void end_text(platform::TextOutput& out);

 private:
  bool fill();  // reads more bytes behind what is kept; false when none came
  void set_limit();
  void emit(platform::TextOutput& out, std::size_t from, std::size_t size);
  void emit_leading_crs(platform::TextOutput& out);
  void note_first_line_end(bool cr);
  template <typename Sink>
  void walk_line(Sink&& sink);

  platform::FileSystem& fs_;
  platform::FileHandle file_;
  bool seekable_ = false;
  bool copy_unsupported_ = false;
  bool byte_order_mark_ = false;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  long long base_ = 0;     // file offset of buffer_[0]
  std::size_t begin_ = 0;  // next byte to consume
  std::size_t end_ = 0;    // bytes in the buffer
  std::size_t limit_ = 0;  // end of what may be consumed (a final 0x1A waits)
  bool eof_ = false;
  bool failed_ = false;
  bool peeked_ = false;
  long long line_offset_ = 0;
  long long leading_crs_ = 0;  // CRs of the current line consumed from the buffer
  std::string_view line_end_;
  int first_line_end_ = 0;  // 0 unknown, 1 LF, 2 CR LF, 3 none
  bool previous_was_cr_ = false;  // the last byte copied in bulk was a CR
  bool copied_open_line_ = false;  // the last byte but CRs copied to a header was no LF
};

}  // namespace quill::profile
