// The clean-up over arbitrary file bytes (runs as in fuzz_input.h). Checked:
// it refuses text in UTF-32 and broken UTF-16 and leaves it byte for byte;
// it cleans UTF-16 text up as the same text in UTF-8, in UTF-16; it
// succeeds on any other existing file, leaves nothing beside it, and the lines
// it keeps are exactly the input's lines that are not empty and do not begin
// with ";", space, tab, VT or a NUL, in their order, each with its line end
// (a last line without one stays so). Line ends are compared with CRs taken
// off (see plain_text).
// An input that begins with the two bytes NUL and "c" is cleaned up under
// the config rules instead, the bytes behind them the file (runs as above;
// wide text passed over): checked, every value a config read gives (of each
// section and each name in front of a delimiter, as a model of that read
// gives it) is the same after the clean-up, and no comment line is left.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/config_model.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/profile_text.h"
#include "fuzz/scratch_file.h"
#include "platform/file_system.h"
#include "profile/profile.h"
#include "profile/edits/writer.h"

namespace {

using namespace quill::fuzz;

constexpr std::size_t body_limit = 1u << 20;

bool dropped(std::string_view line) {
  return line.empty() || std::string_view("; \t\v\0", 5).find(line[0]) != std::string_view::npos;
}

std::vector<std::string> kept(const std::vector<std::string>& lines, std::size_t from) {
  std::vector<std::string> result;
  for (std::size_t i = from; i < lines.size(); ++i)
    if (!dropped(lines[i])) result.push_back(lines[i]);
  return result;
}

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view white = " \t\v\f\r\x1c\x1d\x1e\x1f";
  std::size_t begin = text.find_first_not_of(white);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(white) - begin + 1);
}

// The names a config read may be asked of the text's lines: the section of
// each header, the name in front of each line's first delimiter.
void names_in(const std::vector<std::string>& lines, std::vector<std::string>& sections,
              std::vector<std::string>& keys) {
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') {
      std::size_t close = line.rfind(']');
      if (close != std::string::npos && close > 1) sections.push_back(line.substr(1, close - 1));
      continue;
    }
    std::size_t delimiter = line.find_first_of("=:");
    if (delimiter == std::string::npos) continue;
    std::string_view name = trimmed(std::string_view(line).substr(0, delimiter));
    if (!name.empty() && name.size() < 64) keys.emplace_back(name);
  }
}

int config_clean_up(std::string_view input) {
  static ScratchFile file("clean-up-config");
  const std::string before = expand_runs(input, body_limit);
  if (wide_text_of(before) != WideText::none) return 0;
  file.write(before);
  const bool done = quill::profile::clean_up_profile(
                        quill::platform::host_file_system(), file.path(),
                        quill::profile::NameRules::config(), quill::profile::file_replacer())
                        .count == 1;
  check(done, "the clean-up of an existing file under the config rules succeeds");
  const std::string in_text = plain_text(before);
  const std::string out_text = plain_text(file.read(), before);
  std::vector<std::string> sections;
  std::vector<std::string> keys;
  names_in(lines_of(in_text), sections, keys);
  if (sections.size() > 16) sections.resize(16);
  if (keys.size() > 32) keys.resize(32);
  sections.emplace_back("DEFAULT");
  for (const std::string& section : sections)
    for (const std::string& key : keys)
      check(config_value(in_text, section, key) == config_value(out_text, section, key),
            "every value a config read gives is the same after the clean-up");
  for (const std::string& line : lines_of(out_text)) {
    std::string_view text = trimmed(line);
    check(text.empty() || (text[0] != '#' && text[0] != ';'), "no comment line is left");
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() >= 2 && input[0] == '\0' && input[1] == 'c')
    return config_clean_up(input.substr(2));
  static ScratchFile file("clean-up");
  const std::string before =
      expand_runs(std::string_view(reinterpret_cast<const char*>(data), size), body_limit);
  file.write(before);
  const WideText wide = wide_text_of(before);
  if (wide == WideText::utf32 || (wide != WideText::none && before.size() % 2 != 0)) {
    check(profile_clean_up(file.path()) == 0,
          "the clean-up refuses text in UTF-32 and broken UTF-16");
    check(file.read() == before, "a refused clean-up leaves the file as it was");
    check(file.directory_holds_only_the_file(), "the clean-up leaves nothing beside the file");
    return 0;
  }
  if (wide != WideText::none) {
    // As the same text in UTF-8 is cleaned up, in UTF-16.
    static ScratchFile twin("clean-up-utf8");
    const bool big_endian = wide == WideText::utf16_be;
    twin.write(utf8_of_utf16(before, big_endian));
    check(profile_clean_up(twin.path()) == 1, "the clean-up of the text in UTF-8 succeeds");
    check(profile_clean_up(file.path()) == 1, "the clean-up of UTF-16 text succeeds");
    std::string expected;
    check(utf16_of_utf8(twin.read(), big_endian, expected) && file.read() == expected,
          "UTF-16 text is cleaned up as the same text in UTF-8 is, in UTF-16");
    check(file.directory_holds_only_the_file(), "the clean-up leaves nothing beside the file");
    return 0;
  }
  check(profile_clean_up(file.path()) == 1, "the clean-up of an existing file succeeds");
  check(file.directory_holds_only_the_file(), "the clean-up leaves nothing beside the file");

  std::string in_text = plain_text(before);
  std::string out_text = plain_text(file.read(), before);
  const bool marked = in_text.substr(0, 3) == byte_order_mark;
  if (marked) {
    // A byte-order mark stays at the head of the file; whether it hides the
    // first line's first byte is the reader's business, so both are allowed.
    in_text.erase(0, 3);
    check(out_text.substr(0, 3) == byte_order_mark || out_text.empty(),
          "a byte-order mark stays at the head");
    if (!out_text.empty()) out_text.erase(0, 3);
  }
  std::vector<std::string> in = lines_of(in_text);
  if (marked && in.empty()) in.emplace_back();  // the mark alone is a first line
  const std::vector<std::string> out = lines_of(out_text);
  std::vector<std::string> expected = kept(in, 0);
  if (marked && out != expected && !in.empty()) {
    expected = kept(in, 1);
    expected.insert(expected.begin(), in[0]);
  }
  check(out == expected, "the kept lines are the input's lines that are not dropped");
  // A last line without a line end keeps having none when it is kept; every
  // other kept line ends in one.
  const bool open_last = !in_text.empty() && in_text.back() != '\n';
  const bool open_last_kept =
      open_last && !in.empty() && (marked && in.size() == 1 ? !out.empty() : !dropped(in.back()));
  check(out_text.empty() || (out_text.back() == '\n') != open_last_kept,
        "kept lines keep their line ends, an open last line stays open");
  return 0;
}
