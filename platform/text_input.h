// An input text stream in DOS form, read in large blocks: every CR byte is
// dropped wherever it stands, and a 0x1A that is the file's last byte is not
// text (anywhere else it is an ordinary byte).
//
// Two views of the same bytes:
//  - pieces, as a bounded line reader delivers them: at most size - 1 bytes
//    per read, the LF counting as one of them and ending the piece;
//  - physical lines of any length, examined by their first bytes and copied
//    or skipped whole without being held in memory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_output.h"

namespace quill::platform {

class TextInput {
 public:
  static constexpr std::size_t block_size = 96 * 1024;  // reads from pipes
  static constexpr std::size_t view_size = 512 * 1024;  // windows onto files
  // Largest head of a physical line that peek_line can show.
  static constexpr std::size_t max_head = 64 * 1024;

  explicit TextInput(FileSystem& fs = host_file_system());
  ~TextInput();
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;

  // Opens a file (or pipe) for reading; false when it can't be opened.
  bool open(const std::string& path);
  // Reads an already open file, which it then owns; false when invalid.
  bool open(FileHandle file);
  void close();
  bool is_open() const { return file_.valid(); }
  // True once a read has failed; the failure also ends the input.
  bool failed();

  // --- Pieces ---
  // Stores the next piece (CRs dropped, without its LF) and a NUL in buffer;
  // length gets the bytes stored. False at the end of the input. size >= 2.
  bool read_piece(char* buffer, std::size_t size, std::size_t& length);
  // Skips to the next piece (of size - 1 = piece_limit bytes) whose first byte
  // is first; false at the end of the input.
  bool skip_to_piece_starting_with(char first, std::size_t piece_limit);

  // --- Physical lines ---
  struct LineHead {
    std::string_view text;  // the line's first bytes, CRs dropped, no LF
    bool complete = false;  // text is the whole line
  };
  // Shows up to want bytes of the next line without consuming it; false at
  // the end of the input. The view lasts until the next call.
  bool peek_line(std::size_t want, LineHead& head);
  // Consumes the peeked line and its LF.
  void skip_line();
  // Writes the peeked line's bytes from byte from on (no line end) and
  // consumes it.
  void copy_line(TextOutput& out, std::size_t from = 0);
  // Appends the peeked line's bytes to into and consumes it.
  void take_line(std::string& into);
  // Decides whether a line begun by the awaited byte ends a bulk copy.
  class LineTest {
   public:
    virtual bool stops_at(std::string_view line) const = 0;

   protected:
    ~LineTest() = default;
  };
  // Copies whole lines, each ended by CR LF, until a line whose first byte
  // is first and which stop accepts (shown whole, CRs dropped) or which
  // could not be shown whole. True when such a line is next; false at the
  // end of the input.
  bool copy_lines_until(TextOutput& out, char first, const LineTest& stop) {
    return copy_lines(out, static_cast<unsigned char>(first), &stop);
  }
  // Copies every remaining line, each ended by CR LF.
  void copy_rest(TextOutput& out) { copy_lines(out, -1, nullptr); }

 private:
  bool fill();            // reads more bytes; false when none came
  bool slide_view();      // moves the window onto the file to the next bytes
  void release_view();
  void set_limit();       // what may be consumed now (a trailing 0x1A waits)
  bool at_end();          // nothing left to consume, after trying to read
  bool only_crs_remain(); // the input ends in CR bytes alone (consumed: no line)
  template <typename Sink>
  void walk_line(std::size_t skip, Sink&& sink);  // consumes the current line
  void emit_lines(TextOutput& out, const char* from, const char* to);
  bool copy_lines(TextOutput& out, int first, const LineTest* stop);  // first -1: never stop

  FileSystem& fs_;
  FileHandle file_;
  std::unique_ptr<char[]> buffer_;
  const char* data_ = nullptr;  // the bytes at hand: buffer_ or the view
  FileView view_;
  long long view_offset_ = 0;  // file offset of data_[0] in a view
  long long file_size_ = -1;
  std::size_t begin_ = 0;  // next byte to consume
  std::size_t end_ = 0;    // bytes in the buffer
  std::size_t limit_ = 0;  // end of what may be consumed
  bool eof_ = false;
  bool failed_ = false;
  std::size_t piece_offset_ = 0;  // bytes of the current physical line before begin_
  std::string head_;              // CR-free head of a peeked line, when it held CRs
};

}  // namespace quill::platform
