#include "front/response_file.h"

#include <string>
#include <string_view>

#include "platform/console.h"
#include "profile/text_lines.h"

namespace quill::front {

void ResponseArguments::assign(char* program, std::vector<std::string> arguments) {
  copies_ = std::move(arguments);
  pointers_.assign(1, program);
  for (std::string& a : copies_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

namespace {

// Reads the next line's text, without its line end, CRs and anything from a
// NUL on (an argument is a C string). False at the end of the input.
bool read_line(profile::TextLines& input, std::string& line) {
  line.clear();
  if (input.first_byte() < 0) return false;
  input.take_until('\n', [&](std::string_view run) { line.append(run); });
  input.skip_line();
  return true;
}

}  // namespace

bool expand_response_file(char** argv, ResponseArguments& out) {
  return expand_response_file(argv, out, platform::host_file_system());
}

bool expand_response_file(char** argv, ResponseArguments& out, platform::FileSystem& fs) {
  const char* file_name = argv[1] + 1;
  profile::TextLines input(fs);
  if (!input.open(file_name, profile::TextLines::ByteOrderMark::keep)) {
    platform::write_output("Error; couldn't open the response file:");
    platform::write_output(file_name);
    platform::write_output(".\n");
    platform::flush_output();
    return false;
  }
  std::vector<std::string> arguments;
  std::string line;
  while (arguments.size() < static_cast<std::size_t>(max_response_arguments) &&
         read_line(input, line)) {
    if (input.failed()) break;
    if (line.empty() || line[0] == ';') continue;
    arguments.push_back(std::move(line));
  }
  out.assign(argv[0], std::move(arguments));
  return true;
}

}  // namespace quill::front
