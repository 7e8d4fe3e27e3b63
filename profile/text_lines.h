// Profile text as reads see it, for the reader, the merge plan and the
// front end's line files: a view of the line reader in which CR bytes are
// no text wherever they stand, a line's text ends at its LF or a NUL, and
// a line runs to its LF however long it is. Every byte is examined a
// bounded number of times: headers are found by a search for '[' and the
// few bytes in front of it, lines are skipped by a search for LF, and text
// is handed on in runs straight from the buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "profile/line_reader.h"

namespace quill::profile {

class TextLines {
 public:
  static constexpr std::size_t block_size = LineReader::block_size;
  using ByteOrderMark = LineReader::ByteOrderMark;

  explicit TextLines(platform::FileSystem& fs) : reader_(fs) {}

  // Opens a file (or pipe) for reading; false when it can't be opened.
  bool open(const char* path, ByteOrderMark mark = ByteOrderMark::skip);
  // True once a read has failed; the failure also ends the input.
  bool failed() const { return reader_.failed(); }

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

  // The offset of the next byte to consume.
  long long offset() const { return reader_.offset(); }
  // True when text already consumed can be read again (a regular file).
  bool can_reread() const { return reader_.rereadable(); }
  // Hands the text of the bytes from offset from up to offset to (no LF or
  // NUL among them) to sink again, CRs dropped; false on a read error.
  template <typename Sink>
  bool reread(long long from, long long to, Sink&& sink);

 private:
  // Hands the runs of bytes between CRs to sink.
  template <typename Sink>
  static void without_crs(const char* from, const char* to, Sink&& sink);

  LineReader reader_;
  // Everything consumed since the last LF (or the start) was CR bytes.
  bool line_start_ = true;
};

template <typename Sink>
void TextLines::without_crs(const char* from, const char* to, Sink&& sink) {
  for (const char* run = from; run < to;) {
    const void* cr = std::memchr(run, '\r', static_cast<std::size_t>(to - run));
    const char* run_end = cr ? static_cast<const char*>(cr) : to;
    if (run_end > run) sink(std::string_view(run, static_cast<std::size_t>(run_end - run)));
    run = cr ? run_end + 1 : to;
  }
}

template <typename Sink>
bool TextLines::take_until(char stop, Sink&& sink) {
  for (;;) {
    if (reader_.at_end()) return false;
    const char* from = reader_.next();
    const char* to = reader_.limit();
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
    without_crs(from, bound, [&](std::string_view run) {
      sink(run);
      line_start_ = false;
    });
    reader_.consume_to(bound);
    if (stopped) {
      reader_.consume(1);
      line_start_ = false;
      return true;
    }
    if (line_ends) return false;
  }
}

template <typename Sink>
bool TextLines::reread(long long from, long long to, Sink&& sink) {
  return reader_.again(from, to, [&](std::string_view bytes) {
    without_crs(bytes.data(), bytes.data() + bytes.size(), sink);
  });
}

}  // namespace quill::profile
