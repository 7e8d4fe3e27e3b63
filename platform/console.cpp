// Standard input as text: its bytes read one at a time through the C
// library, a leading byte-order mark telling their encoding.
#include "platform/console.h"

#include <cstdio>
#include <deque>
#include <memory>

#include "platform/code_page.h"
#include "platform/unicode_text.h"

namespace quill::platform {

namespace {

bool is_word_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Standard input as UTF-8 bytes. A UTF-8 mark at its start is passed over
// and the text taken as it is; a UTF-16 mark (LE or BE) has the rest
// decoded here. Without a mark the bytes come as they are, in the console's
// code page, and each word or line is converted once it is whole (where
// the host has such a page).
class InputText {
 public:
  // The next byte, or EOF at the end of the input or on a read error.
  int next() {
    if (!started_) start();
    while (queue_.empty()) {
      if (!decoder_) return std::getchar();
      if (ended_) return EOF;
      // Two bytes make a unit; the decoder holds a cut one.
      char unit[2];
      std::size_t got = 0;
      for (int c; got < 2 && (c = std::getchar()) != EOF;) unit[got++] = static_cast<char>(c);
      std::string text;
      decoder_->decode(std::string_view(unit, got), text);
      if (got < 2) {
        decoder_->finish(text);
        ended_ = true;
      }
      queue_.insert(queue_.end(), text.begin(), text.end());
    }
    int c = static_cast<unsigned char>(queue_.front());
    queue_.pop_front();
    return c;
  }

  bool failed() const { return std::ferror(stdin) != 0; }

  // A word or line read whole, in UTF-8.
  void convert(std::string& text) const {
    if (!from_console_page_ || !console_code_page() || text.empty()) return;
    std::string converted;
    std::unique_ptr<TextDecoder> decoder = console_code_page()->decoder();
    decoder->decode(text, converted);
    decoder->finish(converted);
    text = std::move(converted);
  }

 private:
  // Reads the mark's bytes only while they can still be one, so input
  // without a mark is never waited for beyond its first byte.
  void start() {
    started_ = true;
    using namespace std::string_view_literals;
    static constexpr std::string_view utf32_marks[] = {"\xFF\xFE\0\0"sv, "\0\0\xFE\xFF"sv};
    const std::string_view marks[] = {utf8_mark, utf16_le_mark, utf16_be_mark, utf32_marks[0],
                                      utf32_marks[1]};
    std::string seen;
    auto may_grow = [&] {
      for (std::string_view mark : marks)
        if (mark.size() > seen.size() && mark.starts_with(seen)) return true;
      return false;
    };
    for (int c; may_grow() && (c = std::getchar()) != EOF;) seen += static_cast<char>(c);
    std::string_view head(seen);
    if (head.starts_with(utf32_marks[0]) || head.starts_with(utf32_marks[1])) {
      // No text of ours: it is handed on as it came, for the reader to refuse.
      from_console_page_ = false;
    } else if (head.starts_with(utf8_mark)) {
      from_console_page_ = false;
      seen.erase(0, utf8_mark.size());
    } else if (head.starts_with(utf16_le_mark) || head.starts_with(utf16_be_mark)) {
      from_console_page_ = false;
      decoder_ = Utf16Codec(head.starts_with(utf16_le_mark) ? ByteOrder::little_endian
                                                            : ByteOrder::big_endian)
                     .decoder();
      std::string text;
      decoder_->decode(head.substr(2), text);
      seen = std::move(text);
    }
    queue_.insert(queue_.end(), seen.begin(), seen.end());
  }

  bool started_ = false;
  bool from_console_page_ = true;
  bool ended_ = false;
  std::unique_ptr<TextDecoder> decoder_;
  std::deque<char> queue_;  // bytes read ahead, or decoded and not yet taken
};

InputText& input() {
  static InputText text;
  return text;
}

}  // namespace

WordRead read_input_word(std::string& word, std::size_t max_length) {
  InputText& in = input();
  word.clear();
  int c = in.next();
  while (c != EOF && is_word_space(c)) c = in.next();
  if (c == EOF) return in.failed() ? WordRead::failed : WordRead::no_word;
  if (c == '\0') return WordRead::no_word;
  bool too_long = false;
  while (c != EOF && !is_word_space(c)) {
    if (word.size() < max_length)
      word.push_back(static_cast<char>(c));
    else
      too_long = true;
    if (c == '\0') break;  // nothing behind it is read
    c = in.next();
  }
  if (c == EOF && in.failed()) return WordRead::failed;
  in.convert(word);
  if (word.size() > max_length) too_long = true;
  return too_long ? WordRead::too_long : WordRead::ok;
}

LineRead read_input_line(std::string& line) {
  InputText& in = input();
  line.clear();
  int c = in.next();
  if (c == EOF) return in.failed() ? LineRead::failed : LineRead::end;
  for (; c != EOF && c != '\n'; c = in.next())
    if (c != '\r') line.push_back(static_cast<char>(c));
  if (c == EOF && in.failed()) return LineRead::failed;
  in.convert(line);
  return LineRead::line;
}

namespace {

class HostConsole final : public Console {
 public:
  void write_output(std::string_view text) override { platform::write_output(text); }
  void write_error(std::string_view text) override { platform::write_error(text); }
  bool flush_output() override { return platform::flush_output(); }
  std::string output_failure() override { return platform::output_failure(); }
  WordRead read_input_word(std::string& word, std::size_t max_length) override {
    return platform::read_input_word(word, max_length);
  }
  LineRead read_input_line(std::string& line) override { return platform::read_input_line(line); }
  std::unique_ptr<Keyboard> open_keyboard() override { return open_console_keyboard(); }
  const TextCodec* code_page() override { return console_code_page(); }
};

}  // namespace

Console& host_console() {
  static HostConsole console;
  return console;
}

}  // namespace quill::platform
