// The process's console streams: standard output for data, standard error for
// messages (which flushes standard output first so the two interleave in order),
// and standard input read one word or line at a time. All text here is the
// program's UTF-8: each host puts it out as its streams take it (on Windows
// as UTF-16 to a console, else in the console's code page), and standard
// input is read in the encoding its byte-order mark tells, else as console
// text (on Windows in the console's code page).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/text_codec.h"

namespace quill::platform {

// Appends text to standard output (buffered until exit or the next error write).
void write_output(std::string_view text);

// Flushes standard output, then writes text to standard error unbuffered.
void write_error(std::string_view text);

// Flushes whatever standard output holds; false when any of the text given
// to it so far could not be written.
bool flush_output();

// Why standard output could not be written, in a few words, once
// flush_output has returned false.
std::string output_failure();

enum class WordRead {
  ok,        // a word was read
  no_word,   // input ended, or a NUL stood where the word would begin
  too_long,  // the word is longer than the limit; it was consumed and refused
  failed,    // standard input could not be read (closed, a directory, an I/O error)
};

// Skips white space (space, tab, LF, VT, FF, CR) on standard input, then takes
// the bytes up to the next white space or end of input. A NUL byte ends the
// word too and is kept as its last byte, so the caller can tell the word was
// cut there. Never waits once the input has ended. A read error is failed,
// whatever was read before it.
WordRead read_input_word(std::string& word, std::size_t max_length);

enum class LineRead {
  line,    // a line was read
  end,     // the input has ended; no byte was left
  failed,  // standard input could not be read
};

// Reads the next line of standard input into line, without its LF and with
// its CR bytes dropped; NUL bytes are kept.
LineRead read_input_line(std::string& line);

// The console as one run works with it: its streams, its keyboard and the
// code page its text is carried in. The program is handed one, made once;
// tests hand in their own.
class Console {
 public:
  virtual ~Console() = default;
  // As the functions of the same names above.
  virtual void write_output(std::string_view text) = 0;
  virtual void write_error(std::string_view text) = 0;
  virtual bool flush_output() = 0;
  virtual std::string output_failure() = 0;
  virtual WordRead read_input_word(std::string& word, std::size_t max_length) = 0;
  virtual LineRead read_input_line(std::string& line) = 0;
  // The keyboard the help pager reads (keyboard.h).
  virtual std::unique_ptr<Keyboard> open_keyboard() = 0;
  // The code page console text is carried in (code_page.h); null for UTF-8.
  virtual const TextCodec* code_page() = 0;
};

// The process's own console: its standard streams, the controlling
// terminal's keyboard and the host's console code page.
Console& host_console();

}  // namespace quill::platform
