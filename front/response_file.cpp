#include "front/response_file.h"

#include <cstring>
#include <memory>

#include "platform/console.h"
#include "platform/text_input.h"

namespace quill::front {

void ResponseArguments::assign(char* program, std::vector<std::string> arguments) {
  copies_ = std::move(arguments);
  pointers_.assign(1, program);
  for (std::string& a : copies_) pointers_.push_back(a.data());
  pointers_.push_back(nullptr);
}

namespace {

constexpr std::size_t piece_size = 8192;  // one read: at most 8191 bytes and a NUL

// Reads one whole line, without its line end, into line: pieces that fill
// the buffer are joined with what follows them. False at the end of input.
bool read_line(platform::TextInput& input, char* piece, std::string& line) {
  line.clear();
  std::size_t length = 0;
  if (!input.read_piece(piece, piece_size, length)) return false;
  line.append(piece, length);
  while (length == piece_size - 1 && input.read_piece(piece, piece_size, length))
    line.append(piece, length);
  return true;
}

}  // namespace

bool expand_response_file(char** argv, ResponseArguments& out) {
  return expand_response_file(argv, out, platform::host_file_system());
}

bool expand_response_file(char** argv, ResponseArguments& out, platform::FileSystem& fs) {
  const char* file_name = argv[1] + 1;
  platform::TextInput input(fs);
  if (!input.open(file_name)) {
    platform::write_output("Error; couldn't open the response file:");
    platform::write_output(file_name);
    platform::write_output(".\n");
    platform::flush_output();
    return false;
  }
  std::vector<std::string> arguments;
  std::unique_ptr<char[]> piece(new char[piece_size]);
  std::string line;
  while (arguments.size() < static_cast<std::size_t>(max_response_arguments) &&
         read_line(input, piece.get(), line)) {
    if (input.failed()) break;
    // An argument is a C string: a NUL byte ends it.
    line.resize(std::strlen(line.c_str()));
    if (line.empty() || line[0] == ';') continue;
    arguments.push_back(std::move(line));
  }
  input.close();
  out.assign(argv[0], std::move(arguments));
  return true;
}

}  // namespace quill::front
