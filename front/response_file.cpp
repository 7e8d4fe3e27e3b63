/*
 * Builds an argument vector from the lines of a file. Arguments gather in a local list and reach
 * out only through assign at the end, so a read that stops early leaves out as it was.
 */
#include "front/response_file.h"

#include <string>

#include "front/text_lines.h"
#include "platform/console.h"
#include "profile/read/text_lines.h"

namespace quill::front {

void ResponseArguments::assign(char* program, std::vector<std::string> arguments) {
  copies_ = std::move(arguments);
  pointers_.assign(1, program);
  // The pointers aim into copies_, so it has to be filled first and not be resized afterwards.
  for (std::string& a : copies_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

ResponseRead expand_response_file(char** argv, ResponseArguments& out, platform::FileSystem& fs,
                                  platform::Console& console) {
  const char* file_name = argv[1] + 1;
  profile::TextLines input(fs);
  if (!open_text_file(input, file_name, console.code_page())) {
    console.write_output("Error; couldn't open the response file:");
    console.write_output(file_name);
    console.write_output(".\n");
    console.flush_output();
    return ResponseRead::not_opened;
  }
  if (input.unsupported_encoding()) return ResponseRead::wide_text;
  std::vector<std::string> arguments;
  std::string line;
  // Only kept lines count, so comments and empty lines don't use up the six.
  while (arguments.size() < static_cast<std::size_t>(max_response_arguments)) {
    platform::LineRead read = next_text_line(input, line);
    if (read == platform::LineRead::end) break;
    if (read == platform::LineRead::failed) return ResponseRead::read_failed;
    // Just the first byte decides: a blank before ';' makes the line an argument.
    if (line.empty() || line[0] == ';') continue;
    arguments.push_back(std::move(line));
  }
  out.assign(argv[0], std::move(arguments));
  return ResponseRead::done;
}

}  // namespace quill::front
