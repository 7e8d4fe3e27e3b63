// Profile text as it lies on disk, for the rewrite engine and the
// clean-up: a view of the line reader that shows physical lines, each with
// its own line end (CR LF, or LF alone) and its offset. Lines of any length
// are examined by their first bytes and copied or skipped without being
// held in memory; bytes already passed can be copied again from a source
// that gives them again.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/text/byte_set.h"
#include "profile/text/byte_source.h"
#include "profile/text/line_reader.h"

namespace quill::profile {

class PhysicalLines {
 public:
  static constexpr std::size_t block_size = LineReader::block_size;
  static constexpr std::string_view byte_order_mark = LineReader::byte_order_mark;

  explicit PhysicalLines(platform::FileSystem& fs) : reader_(fs) {}

  // Opens a file (or pipe) for reading, its bytes as they lie; false when
  // it can't be opened. (A replacement reads the old file's text through
  // the source it opens in the file's encoding.)
  bool open(const std::string& path);
  // Reads source from where it stands (its first byte), which stays the
  // caller's. open_part reads a part of a text lifted out of it: a leading
  // byte-order mark there is text (the text's own went before it), and its
  // first line end is the whole text's.
  void open(ByteSource& source);
  void open_part(ByteSource& source, std::string_view text_first_line_end);
  void close();
  // True once a read has failed; the failure also ends the input.
  bool failed() const { return reader_.failed(); }
  // Bytes passed can be read again from their offset.
  bool seekable() const { return reader_.rereadable(); }
  bool has_byte_order_mark() const { return reader_.has_byte_order_mark(); }
  // The lines are written to out, new lines among them: out gets the line
  // ends of the text (which the lines show as LF where they are CR).
  void writes_to(platform::TextOutput& out) { reader_.exchange_back_in(out); }
  // The text's lines end in CR alone (settled once its first line end is read).
  bool cr_line_ends() const { return reader_.cr_line_ends(); }
  // The first line's line end, once that line has been passed; CR LF while
  // none is known (no line yet, or a first line without a line end).
  std::string_view first_line_end() const;
  // The file offset of the next byte not consumed.
  long long position() const { return reader_.offset(); }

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
  // Writes the CRs that begin the line, which the head passes over; copy
  // and take from 0 write them too.
  void copy_leading_crs(platform::TextOutput& out) { emit_leading_crs(out); }
  // Whether the line looked at begins with such CRs.
  bool has_leading_crs() const { return leading_crs_ > 0; }
  // Passes the line's bytes without the line end to sink in pieces: from 0,
  // all of them (leading CRs included); otherwise from byte from of the
  // head on.
  void consume_line(const std::function<void(std::string_view)>& sink, std::size_t from = 0);
  // The line end of the line last consumed: "\r\n", "\n", or empty for a
  // last line without one.
  std::string_view line_end() const { return line_end_; }
  // Writes that line end as the file has it.
  void copy_line_end(platform::TextOutput& out);
  // Writes the line last peeked, taken whole (its bytes given, leading CRs
  // included), as the file has it.
  void copy_taken_line(platform::TextOutput& out, std::string_view bytes) {
    copy_as_read(out, bytes, line_offset_);
  }
  // Writes the text's byte-order mark, read at its start.
  void copy_byte_order_mark(platform::TextOutput& out);

  // Writes the bytes from offset from up to to, already consumed, again;
  // false when they can no longer be had (a pipe) or a read failed.
  bool copy_again(platform::TextOutput& out, long long from, long long to);

  // Copies whole lines as they lie until a line whose first byte behind
  // CRs and bytes of indentation is mark, and whose bytes behind the mark
  // may_be_wanted does not rule out (it is shown those at hand); true when
  // such a line is next, false at the end.
  bool copy_to_next_header(platform::TextOutput& out, char mark, const ByteSet& indentation,
                           const std::function<bool(std::string_view)>& may_be_wanted);
  // After copy_to_next_header reached the end: true when the last line it
  // copied has no line end (CRs aside: a last line of CRs alone reads as
  // no line).
  bool copied_open_line() const { return copied_open_line_; }
  // Copies all that is left as it lies.
  void copy_rest(platform::TextOutput& out);

  // Ends a text written to be read as a profile: when its last byte is a
  // 0x1A (a line that ended in one before the file's final 0x1A), one more
  // follows, which reads as the end mark, so the line's own stays text.
  static void end_text(platform::TextOutput& out);

 private:
  void reset();
  void emit(platform::TextOutput& out, const char* from, std::size_t size);
  void emit_leading_crs(platform::TextOutput& out);
  // Writes bytes the reader consumed from offset on, as they were read.
  void copy_as_read(platform::TextOutput& out, std::string_view bytes, long long offset);
  void note_first_line_end(bool cr);
  template <typename Sink>
  void walk_line(Sink&& sink);

  LineReader reader_;
  bool peeked_ = false;
  long long line_offset_ = 0;
  long long leading_crs_ = 0;  // CRs of the current line consumed from the buffer
  std::string_view line_end_;
  int first_line_end_ = 0;  // 0 unknown, 1 LF, 2 CR LF, 3 none
  std::string_view given_first_line_end_;  // a part's: the whole text's
  bool previous_was_cr_ = false;  // the last byte copied in bulk was a CR
  bool copied_open_line_ = false;  // the last byte but CRs copied to a header was no LF
};

}  // namespace quill::profile
