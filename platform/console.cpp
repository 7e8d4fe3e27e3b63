#include "platform/console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quill::platform {

namespace {
int output_error = 0;  // the first failure of standard output, as errno gave it

void note_output_failure() {
  if (output_error == 0) output_error = errno != 0 ? errno : EIO;
}
}  // namespace

void write_output(std::string_view text) {
  if (text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) note_output_failure();
}

void write_error(std::string_view text) {
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

bool flush_output() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) note_output_failure();
  return output_error == 0;
}

std::string output_failure() { return output_error != 0 ? std::strerror(output_error) : ""; }

namespace {
bool is_word_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// EOF from getchar: the end of the input, or a read error.
bool input_failed() { return std::ferror(stdin) != 0; }

}  // namespace

WordRead read_input_word(std::string& word, std::size_t max_length) {
  word.clear();
  int c = std::getchar();
  while (c != EOF && is_word_space(c)) c = std::getchar();
  if (c == EOF) return input_failed() ? WordRead::failed : WordRead::no_word;
  if (c == '\0') return WordRead::no_word;
  bool too_long = false;
  while (c != EOF && !is_word_space(c)) {
    if (word.size() < max_length)
      word.push_back(static_cast<char>(c));
    else
      too_long = true;
    if (c == '\0') break;  // nothing behind it is read
    c = std::getchar();
  }
  if (c == EOF && input_failed()) return WordRead::failed;
  return too_long ? WordRead::too_long : WordRead::ok;
}

LineRead read_input_line(std::string& line) {
  line.clear();
  int c = std::getchar();
  if (c == EOF) return input_failed() ? LineRead::failed : LineRead::end;
  for (; c != EOF && c != '\n'; c = std::getchar())
    if (c != '\r') line.push_back(static_cast<char>(c));
  return c == EOF && input_failed() ? LineRead::failed : LineRead::line;
}

}  // namespace quill::platform
