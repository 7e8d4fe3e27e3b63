#include "platform/console.h"

#include <cstdio>

namespace quill::platform {

void write_output(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void write_error(std::string_view text) {
  std::fflush(stdout);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void flush_output() { std::fflush(stdout); }

namespace {
bool is_word_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

WordRead read_input_word(std::string& word, std::size_t max_length) {
  word.clear();
  int c = std::getchar();
  while (c != EOF && is_word_space(c)) c = std::getchar();
  if (c == EOF || c == '\0') return WordRead::no_word;
  bool too_long = false;
  while (c != EOF && c != '\0' && !is_word_space(c)) {
    if (word.size() < max_length)
      word.push_back(static_cast<char>(c));
    else
      too_long = true;
    c = std::getchar();
  }
  return too_long ? WordRead::too_long : WordRead::ok;
}

bool read_input_line(std::string& line) {
  line.clear();
  int c = std::getchar();
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getchar())
    if (c != '\r') line.push_back(static_cast<char>(c));
  return true;
}

}  // namespace quill::platform
