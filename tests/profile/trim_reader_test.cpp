// The reader under the trim rules where the caller's buffer bounds what it
// gets: trimmed values, key lists and section lists cut to size, and the
// same files read under the exact rules for contrast.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "profile/rules/name_rules.h"
#include "profile/read/reader.h"
#include "support/run_program.h"

namespace {

using quill::profile::NameRules;
using quill::test::TempDir;
using quill::test::write_file;

const std::string file_text =
    "top = 0\r\n"
    "[ a ]\r\n"
    "  aa = \"quoted value\"  \r\n"
    "\tb=2\r\n"
    "c =   \r\n"
    "  [bb]\r\n"
    "k = v\r\n";

class TrimReader : public testing::Test {
 protected:
  TrimReader() : path_(dir_.file("t.ini")) { write_file(path_, file_text); }
  TempDir dir_;
  std::string path_;
};

TEST_F(TrimReader, ValuesAreCutAfterTrimming) {
  static const struct {
    const char* section;
    const char* key;
    std::size_t size;
    const char* text;
    std::size_t result;
  } cases[] = {
      {"a", "aa", 100, "quoted value", 12},
      {"a", "aa", 7, "quoted", 6},
      {" A ", " AA ", 13, "quoted value", 12},
      {"a", "b", 100, "2", 1},
      {"a", "c", 100, "dflt", 4},  // nothing after "=": the default
      {"bb", "k", 100, "v", 1},
      {"a", "k", 100, "dflt", 4},  // the indented header ended section a
      // A name of blanks alone is the empty one: the lines in front of the
      // first header.
      {"  ", "top", 100, "0", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.key + " in " + std::to_string(c.size));
    std::string buffer(c.size, '#');
    std::size_t result = quill::profile::get_string(quill::platform::host_file_system(), c.section, c.key, "dflt", buffer.data(),
                                                    buffer.size(), path_.c_str(), NameRules::trim());
    EXPECT_EQ(std::string(buffer.c_str()), c.text);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(TrimReader, KeyListHoldsTrimmedNamesCutToTheBuffer) {
  std::string buffer(20, '#');
  std::size_t n = quill::profile::list_keys(quill::platform::host_file_system(), "a", buffer.data(), buffer.size(), path_.c_str(),
                                            NameRules::trim());
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(buffer.substr(0, 8), std::string("aa\0b\0c\0\0", 8));

  std::string small(4, '#');
  n = quill::profile::list_keys(quill::platform::host_file_system(), "a", small.data(), small.size(), path_.c_str(), NameRules::trim());
  EXPECT_EQ(n, 3u);  // one byte left: the list stops there
  EXPECT_EQ(small, std::string("aa\0\0", 4));
}

TEST_F(TrimReader, SectionListHoldsTrimmedNamesOfIndentedHeadersToo) {
  std::string buffer(20, '#');
  std::size_t n = quill::profile::list_sections(quill::platform::host_file_system(), buffer.data(), buffer.size(), path_.c_str(),
                                                NameRules::trim());
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(buffer.substr(0, 6), std::string("a\0bb\0\0", 6));

  // The exact rules: one header, named with its blanks.
  n = quill::profile::list_sections(quill::platform::host_file_system(), buffer.data(),
                                    buffer.size(), path_.c_str(),
                                    quill::profile::NameRules::exact());
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(buffer.substr(0, 5), std::string(" a \0\0", 5));
}

}  // namespace
