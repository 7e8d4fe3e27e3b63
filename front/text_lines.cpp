/*
 * Reads a text file line by line: the file is opened once, then the line reader is called until it
 * reports end or failed.
 */
#include "front/text_lines.h"

#include <string_view>

namespace quill::front {

bool open_text_file(profile::TextLines& input, const char* path,
                    const platform::TextCodec* console_page) {
  return input.open(path, profile::TextLines::ByteOrderMark::skip,
                    profile::MarklessRule{console_page, false});
}

platform::LineRead next_text_line(profile::TextLines& input, std::string& line) {
  line.clear();
  if (input.first_byte() < 0)
    return input.failed() ? platform::LineRead::failed : platform::LineRead::end;
  input.take_until('\n', [&](std::string_view run) { line.append(run); });
  // The run can also stop at a NUL; keeping that byte marks the cut.
  if (input.first_byte() == '\0') line += '\0';
  input.skip_line();
  // Asked again because an error may come in mid-line.
  return input.failed() ? platform::LineRead::failed : platform::LineRead::line;
}

void cut_behind_nul(std::string& line) {
  std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul + 1);
}

}  // namespace quill::front
