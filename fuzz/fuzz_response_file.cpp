// Response-file expansion over arbitrary file bytes (runs as in
// fuzz_input.h). Checked: text in UTF-32 is refused; any other file opens
// and is read, and the arguments are exactly the first six lines that are
// neither empty nor begun by ";" (a leading byte-order mark passed over, UTF-16
// decoded, an odd last byte of it as U+FFFD), each
// without its line end and CRs and, where it holds a NUL byte, cut behind
// that NUL, in file order; the vector keeps entry 0 and ends in a null entry.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "front/response_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/profile_text.h"
#include "fuzz/scratch_file.h"

namespace {

using namespace quill::fuzz;

constexpr std::size_t body_limit = 256u << 10;

std::vector<std::string> expected_arguments(std::string_view bytes) {
  std::vector<std::string> arguments;
  if (bytes.starts_with(byte_order_mark)) bytes.remove_prefix(byte_order_mark.size());
  for (const std::string& line : lines_of(plain_text(bytes))) {
    std::string_view text = line;
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul + 1);
    if (text.empty() || text[0] == ';') continue;
    arguments.emplace_back(text);
    if (arguments.size() == quill::front::max_response_arguments) break;
  }
  return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchFile file("response");
  const std::string bytes =
      expand_runs(std::string_view(reinterpret_cast<const char*>(data), size), body_limit);
  file.write(bytes);

  std::string program = "quill";
  std::string at_name = std::string("@") + file.path();
  char* argv[] = {program.data(), at_name.data(), nullptr};
  quill::front::ResponseArguments arguments;
  const quill::front::ResponseRead read = quill::front::expand_response_file(
      argv, arguments, quill::platform::host_file_system(), quill::platform::host_console());
  const WideText wide = wide_text_of(bytes);
  if (wide == WideText::utf32) {
    // UTF-32 text is refused whole.
    check(read == quill::front::ResponseRead::wide_text, "UTF-32 text is refused");
    return 0;
  }
  check(read == quill::front::ResponseRead::done, "an existing file opens and is read");

  std::string text(bytes);
  if (wide != WideText::none) {
    text = utf8_of_utf16(bytes, wide == WideText::utf16_be);
    if (bytes.size() % 2 != 0) text += "\xEF\xBF\xBD";
  } else if (const quill::platform::TextCodec* page = quill::platform::console_code_page();
             page && !bytes.starts_with(byte_order_mark)) {
    // Without a mark, in the console's code page where the host has one.
    text.clear();
    auto decoder = page->decoder();
    decoder->decode(bytes, text);
    decoder->finish(text);
  }
  const std::vector<std::string> expected = expected_arguments(text);
  char** vector = arguments.vector();
  check(arguments.count() == static_cast<int>(expected.size()), "the argument count");
  check(vector[0] == program.data(), "entry 0 is the command line's own");
  for (std::size_t i = 0; i < expected.size(); ++i)
    check(arguments.arguments()[i] == expected[i] && vector[i + 1] != nullptr &&
              vector[i + 1] == line_text(expected[i]),
          "each argument is its line");
  check(vector[expected.size() + 1] == nullptr, "the vector ends in a null entry");
  return 0;
}
