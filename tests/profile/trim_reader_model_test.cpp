// The streaming reader under the trim rules against a plain model built on
// whole lines: many small random files of the bytes that matter (blanks,
// tabs, brackets, "=", ";", quotes, letters in both cases, CR LF and LF),
// looked up, listed and read as a section by names with and without blanks.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "profile/rules/name_rules.h"
#include "profile/read/reader.h"
#include "support/run_program.h"

namespace {

using quill::profile::LineClass;
using quill::profile::NameRules;
using quill::test::TempDir;
using quill::test::write_file;

const NameRules trim = NameRules::trim();

// The file's lines as the reader sees them: CRs dropped, split at LF.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::string text;
  for (char c : bytes)
    if (c != '\r') text += c;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(text.substr(at, lf - at));
    at = lf + 1;
  }
  return lines;
}

// The lines of the first section named section, or none.
std::vector<std::string> model_section(const std::vector<std::string>& lines,
                                       const std::string& section, bool& found) {
  std::vector<std::string> body;
  found = false;
  for (const std::string& line : lines) {
    LineClass kind = trim.line_class(line);
    if (!found) {
      found = kind == LineClass::header && trim.section_matches(line, section);
      continue;
    }
    if (kind == LineClass::header) break;
    if (kind == LineClass::plain) body.push_back(line);
  }
  return body;
}

// The value of key: the first line of the key settles it; none for a line
// without "=" or with nothing the value rule keeps.
bool model_value(const std::vector<std::string>& lines, const std::string& section,
                 const std::string& key, std::string& value) {
  bool found = false;
  for (const std::string& line : model_section(lines, section, found)) {
    if (!trim.key_matches(line, key)) continue;
    if (line.find('=') == std::string::npos) return false;
    value = trim.value(line);
    return !value.empty();
  }
  return false;
}

std::string model_keys(const std::vector<std::string>& lines, const std::string& section) {
  bool found = false;
  std::string list;
  for (const std::string& line : model_section(lines, section, found))
    if (line.find('=') != std::string::npos) list += std::string(trim.key_name(line)) + '\0';
  return list;
}

std::string model_sections(const std::vector<std::string>& lines) {
  std::string list;
  for (const std::string& line : lines)
    if (trim.line_class(line) == LineClass::header) list += std::string(trim.section_name(line)) + '\0';
  return list;
}

// read_section's text: every key line with a non-empty name, each with the
// value its name's lookup gives.
std::string model_section_text(const std::vector<std::string>& lines, const std::string& section) {
  bool found = false;
  std::string out;
  for (const std::string& line : model_section(lines, section, found)) {
    if (line.find('=') == std::string::npos || trim.key_name(line).empty()) continue;
    // Each line with its own value.
    out += std::string(trim.key_name(line)) + "=" + std::string(trim.value(line)) + "\n";
  }
  return out;
}

struct SectionText final : quill::profile::SectionSink {
  void begin_entry(std::string_view name) override { text.append(name).append("="); }
  void put_value(std::string_view run) override { text.append(run); }
  void end_entry() override { text.append("\n"); }
  std::string text;
};

std::string random_file(std::mt19937& random) {
  static const char* const pieces[] = {" ", "\t", "[", "]", "=", ";", "\"", "'", "a", "A",
                                       "b", "a b", "\n", "\r\n", "\n[a]\n", "\n [ A ] \n",
                                       "\nb = 1\n", "\n\tA=\"x\"\n"};
  std::uniform_int_distribution<std::size_t> count(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string file;
  for (std::size_t n = count(random); n > 0; --n) file += pieces[pick(random)];
  return file;
}

// About 150,000 reads of a real file: a second natively, but near half a
// minute under wine, where every open of a file is slow.
TEST(TrimReaderModel, RandomFilesReadAsTheWholeLineRulesSay) {
  static const char* const names[] = {"a", "A", " a ", "b", "a b", "\ta"};
  std::mt19937 random(20261222);
  TempDir dir;
  const std::string path = dir.file("random.ini");
  auto& fs = quill::platform::host_file_system();
  for (int round = 0; round < 3000; ++round) {
    const std::string bytes = random_file(random);
    write_file(path, bytes);
    const std::vector<std::string> lines = lines_of(bytes);
    SCOPED_TRACE(testing::PrintToString(bytes));

    std::vector<char> list(4096);
    std::size_t count = quill::profile::list_sections(fs, list.data(), list.size(), path.c_str(), trim);
    std::string sections = model_sections(lines);
    EXPECT_EQ(std::string(list.data(), sections.size()), sections);
    EXPECT_EQ(count, static_cast<std::size_t>(std::count(sections.begin(), sections.end(), '\0')));

    for (const char* section : names) {
      SCOPED_TRACE(testing::PrintToString(std::string(section)));
      std::string keys = model_keys(lines, section);
      std::fill(list.begin(), list.end(), '#');
      std::size_t n = quill::profile::list_keys(fs, section, list.data(), list.size(), path.c_str(), trim);
      EXPECT_EQ(n, keys.size());
      EXPECT_EQ(std::string(list.data(), keys.size()), keys);

      SectionText text;
      quill::profile::stream_section(fs, path.c_str(), section, text, trim);
      EXPECT_EQ(text.text, model_section_text(lines, section));

      for (const char* key : names) {
        SCOPED_TRACE(testing::PrintToString(std::string(key)));
        std::string expected;
        bool found = model_value(lines, section, key, expected);
        std::vector<char> value(256);
        std::size_t length = quill::profile::get_string(fs, section, key, "?", value.data(),
                                                        value.size(), path.c_str(), trim);
        EXPECT_EQ(std::string(value.data()), found ? expected : "?");
        EXPECT_EQ(length, found ? expected.size() : 1u);
      }
    }
    if (HasFailure()) break;  // one file's failures are enough to see the fault
  }
}

}  // namespace
