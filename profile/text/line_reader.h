// The one block reader beneath the engine's two views of profile text
// (physical_lines.h for rewrites and the clean-up, text_lines.h for reads):
// bytes from a ByteSource, read front to back in large blocks into one
// reused buffer. Here and nowhere else: the fill, the hold-back of a 0x1A
// that may be the file's last byte (which is no text), the UTF-8
// byte-order mark at the start, the buffer's growth for a long look at a
// line, the reading again of bytes already passed, the kind of line end
// the text has, and the limits on how much of the text the views look at
// or hold.
//
// Lines end in LF (a CR in front of it is the line end's) and CRs elsewhere
// are no text, unless the text's first line end is a lone CR: its first CR
// stands in front of no LF behind a run of CRs, and no LF comes before it.
// Such a text's lines end in CR, and its LFs are no text. The reader then
// hands on its bytes with CR and LF exchanged, so that the views split
// every text alike; what is written from them has them exchanged back
// (platform::TextOutput::exchange_cr_lf).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/text/byte_source.h"
#include "profile/text/page_buffer.h"
#include "profile/text/text_source.h"

namespace quill::profile {

class LineReader {
 public:
  // --- How much is read, looked at and held ---
  // The bytes read at once, and the buffer's usual size.
  static constexpr std::size_t block_size = 512 * 1024;
  // The buffer starts on a page, and every read lands in it at the same
  // place within a page as the source offset it reads from: the host's
  // copy behind a read is much slower when the two are apart.
  static constexpr std::size_t page_size = profile::page_size;
  // The first look at a line: of a read, and (at least) of a rewrite,
  // which looks further where the names and value it is given are longer.
  static constexpr std::size_t read_look = 256;
  static constexpr std::size_t rewrite_look = 64 * 1024;
  // The most bytes of blank lines a rewrite holds in memory, from an input
  // that can't give them again.
  static constexpr std::size_t held_memory_limit = 16u << 20;
  // Bytes copied as they lie go out from the buffer once they are read
  // (copying them again inside the host would pass them through memory a
  // second time); only the rest of a text, not read yet, is copied inside
  // the host (PhysicalLines::copy_rest).

  static constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  // Profiles set a leading byte-order mark apart from their first line;
  // plain text that is no profile (response files, scripts) keeps it.
  enum class ByteOrderMark { skip, keep };

  explicit LineReader(platform::FileSystem& fs);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Opens a file (or pipe) by name and reads its text, decoded where its
  // encoding is not UTF-8: the encoding its first bytes tell, or for text
  // without a byte-order mark, markless (by default a profile's); false
  // when it can't be opened (open_error says why).
  bool open(const std::string& path, ByteOrderMark mark,
            std::optional<MarklessRule> markless = std::nullopt);
  // Opens a file (or pipe) by name and reads its bytes as they lie,
  // whatever their encoding.
  bool open_bytes(const std::string& path, ByteOrderMark mark);
  // Reads source from where it stands, which stays the caller's.
  void open(ByteSource& source, ByteOrderMark mark);
  void close();
  // Why the last open by name failed: not_found where there is no file to
  // read, another error where the host refused or failed to open one.
  platform::HostError open_error() const { return open_error_; }
  // True once a read has failed; the failure also ends the input.
  bool failed() const { return source_ && source_->failed(); }
  // Notes that bytes could not be had again, as a failed read.
  void note_failure() { source_->note_failure(); }
  // Bytes already passed can be had again by their offset.
  bool rereadable() const { return rereadable_; }
  bool has_byte_order_mark() const { return byte_order_mark_; }
  // The text's lines end in CR: the bytes handed on have CR and LF
  // exchanged. Settled before the views see the first CR or LF.
  bool cr_line_ends() const { return line_ends_ == LineEnds::cr; }
  // What is read is written to out: out exchanges CR and LF back, from the
  // moment the text is found to end its lines in CR (until the reader is
  // opened again).
  void exchange_back_in(platform::TextOutput& out);
  // For a part lifted out of a text whose line ends the whole text settled
  // (lines ending in CR already handed on with CR and LF exchanged): the
  // part's own first line end decides nothing. Call right after opening.
  void take_lf_line_ends() { line_ends_ = LineEnds::lf; }
  // True when the file opened by name is in an encoding the engine does
  // not keep (UTF-32): it reads as empty.
  bool unsupported_encoding() const { return unsupported_encoding_; }

  // --- The bytes at hand ---
  // [next(), limit()) may be consumed now; a view into them lasts until
  // the next fill.
  const char* next() const { return buffer_.get() + at_; }
  const char* limit() const { return buffer_.get() + limit_; }
  std::size_t at_hand() const { return limit_ - at_; }
  void consume(std::size_t n) { at_ += n; }
  void consume_to(const char* p) { at_ = static_cast<std::size_t>(p - buffer_.get()); }
  // Reads more bytes behind those at hand, which move to the front of the
  // buffer (it grows when they fill it): true when more are at hand, false
  // at the end of the input.
  bool fill();
  // True when nothing is at hand and nothing more comes.
  bool at_end() { return at_ == limit_ && !fill(); }
  // True once the input has no more bytes to give than those in the buffer.
  bool ended() const { return ended_; }
  // The buffer's size: how much a look at one line may hold at most now.
  std::size_t capacity() const { return capacity_; }

  // The offset in the source of the next byte to consume, or of p.
  long long offset() const { return base_ + static_cast<long long>(at_); }
  long long offset_of(const char* p) const {
    return base_ + static_cast<long long>(p - buffer_.get());
  }

  // --- Bytes again ---
  // Whether the byte at offset is still in the buffer, and the bytes from
  // there up to to (consumed, or at hand) as they lie in it.
  bool holds(long long offset) const { return offset >= base_ + static_cast<long long>(start_); }
  std::string_view held(long long from, long long to) const {
    return std::string_view(buffer_.get() + (from - base_), static_cast<std::size_t>(to - from));
  }
  // Reads the bytes from offset from up to to again from the source and
  // hands them to sink in blocks; false when they can't be had (the source
  // can't give them again, or a read failed).
  template <typename Sink>
  bool again(long long from, long long to, Sink&& sink);
  // Copies size bytes from offset on to out inside the host: as
  // ByteSource::copy_to, copy_unsupported from the first time the host
  // could not.
  long copy_out(platform::TextOutput& out, long long offset, std::size_t size);
  bool can_copy_out() const { return rereadable_ && !copy_unsupported_; }
  // The source's size now, its last byte, for copying the rest inside the
  // host.
  long long source_size() { return source_->size(); }
  // The open file whose bytes are read, at the same offsets; null for any
  // other source.
  const platform::FileHandle* source_file() const { return source_ ? source_->file() : nullptr; }
  long read_at(long long offset, char* buffer, std::size_t size) {
    return source_->read_at(offset, buffer, size);
  }
  // The bytes up to end were consumed elsewhere (copied inside the host):
  // the input is at its end.
  void finished_at(long long end);

 private:
  static constexpr std::size_t again_size = 64 * 1024;
  static constexpr char end_of_file_mark = 0x1A;
  enum class LineEnds : std::uint8_t { unknown, lf, cr };
  // Opens the file by name for its bytes; false when it can't be.
  bool open_file(const std::string& path);
  void attach(ByteSource& source, ByteOrderMark mark);
  // Moves the bytes not consumed yet towards the front of the buffer, to
  // the place within a page that their source offset has, so that the next
  // read lands as the source's bytes lie in their pages.
  void carry_unconsumed();
  // Makes the buffer twice as large, keeping its bytes where they are.
  void grow();
  void set_limit();
  // Settles the kind of line end from the bytes read so far, or holds back
  // those from the first CR on while the run of CRs there has not ended.
  void settle_line_ends();
  static void exchange_cr_lf(char* from, std::size_t size);
  void reset();

  platform::FileSystem& fs_;
  platform::FileHandle own_file_;        // a file opened by name, closed with the reader
  std::optional<FileBytes> own_bytes_;  // its bytes
  std::optional<TextSource> own_text_;  // their text
  ByteSource* source_ = nullptr;        // what is read
  bool rereadable_ = false;
  bool byte_order_mark_ = false;
  bool unsupported_encoding_ = false;
  bool copy_unsupported_ = false;
  platform::HostError open_error_ = platform::HostError::none;
  PageBuffer buffer_;
  std::size_t capacity_ = 0;
  long long base_ = 0;     // source offset of buffer_[0]
  std::size_t start_ = 0;  // first byte in the buffer read from the source
  std::size_t at_ = 0;     // next byte to consume
  std::size_t limit_ = 0;  // end of what may be consumed now (a final 0x1A waits)
  std::size_t end_ = 0;    // bytes in the buffer
  bool ended_ = true;
  LineEnds line_ends_ = LineEnds::unknown;
  std::size_t settled_to_ = 0;  // bytes [0, settled_to_) hold no CR or LF, while unknown
  platform::TextOutput* exchanging_out_ = nullptr;
  std::unique_ptr<char[]> again_buffer_;
};

template <typename Sink>
bool LineReader::again(long long from, long long to, Sink&& sink) {
  if (from >= to) return true;
  // Bytes still in the buffer are handed on from there, as they were read.
  if (holds(from) && to <= base_ + static_cast<long long>(end_)) {
    sink(held(from, to));
    return true;
  }
  if (!rereadable_) return false;
  if (!again_buffer_) again_buffer_.reset(new char[again_size]);
  while (from < to) {
    std::size_t want =
        to - from < static_cast<long long>(again_size) ? static_cast<std::size_t>(to - from) : again_size;
    long n = source_->read_at(from, again_buffer_.get(), want);
    if (n <= 0) return false;
    if (cr_line_ends()) exchange_cr_lf(again_buffer_.get(), static_cast<std::size_t>(n));
    sink(std::string_view(again_buffer_.get(), static_cast<std::size_t>(n)));
    from += n;
  }
  return true;
}

}  // namespace quill::profile
