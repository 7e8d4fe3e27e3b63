// Writes into files shaped like those other programs keep (a desktop entry,
// a PHP-style file of comment blocks, a Python tool configuration with
// continuation lines, a settings file with a byte-order mark and CR LF): a
// write of an existing key changes exactly that line, a new key adds
// exactly one line where the section's last line is, and a change with
// nothing to do leaves every byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "support/run_program.h"

namespace {

using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

// The physical lines of a text, each with its own line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string fixture(const std::string& name) { return read_file(std::string(QUILL_TEST_DATA) + "/" + name); }

struct RealWorldCase {
  std::string name;
  std::string file;  // in the test data
  const char* section;
  const char* key;
  const char* value;
  std::size_t line;   // the line changed or added (0-based, in the new file)
  bool added;         // a new line rather than a changed one
  std::string expected_line;
};

void PrintTo(const RealWorldCase& c, std::ostream* os) { *os << c.name; }

std::vector<RealWorldCase> cases() {
  return {
      {"DesktopEntryChangesExec", "sketchpad.desktop", "Desktop Entry", "Exec", "sketchpad --safe %U",
       9, false, "Exec=sketchpad --safe %U\n"},
      // "Name[de]" is a key of its own, and the first "Name" line is the one.
      {"DesktopEntryChangesFirstName", "sketchpad.desktop", "Desktop Entry", "name", "Sketcher", 3,
       false, "name=Sketcher\n"},
      {"DesktopEntryAddsKeyAtSectionEnd", "sketchpad.desktop", "Desktop Entry", "StartupNotify", "true",
       15, true, "StartupNotify=true\n"},
      {"DesktopEntryAddsKeyToLastSection", "sketchpad.desktop", "desktop action new-window", "Icon",
       "sketchpad-new", 19, true, "Icon=sketchpad-new\n"},
      // The blanks around "=" belong to the name and the value.
      {"PhpStyleChangesKeyWithBlankInName", "php_style.ini", "PHP", "precision ", "17", 20, false,
       "precision = 17\n"},
      {"PhpStyleAddsKeyBehindLastKey", "php_style.ini", "PHP", "max_execution_time", "30", 27, true,
       "max_execution_time=30\n"},
      {"PhpStyleAddsKeyBehindComment", "php_style.ini", "Date", "date.timezone", "UTC", 35, true,
       "date.timezone=UTC\n"},
      {"ToolConfigChangesVersion", "tool_config.cfg", "metadata", "version ", "1.5.0", 2, false,
       "version = 1.5.0\n"},
      {"ToolConfigAddsKeyBehindContinuation", "tool_config.cfg", "options", "zip_safe", "False", 14,
       true, "zip_safe=False\n"},
      {"ToolConfigAddsKeyBehindTabContinuation", "tool_config.cfg", "flake8", "count", "True", 24, true,
       "count=True\n"},
      {"SettingsChangesFirstKey", "editor_settings.ini", "Settings", "WindowWidth", "800", 1, false,
       "WindowWidth=800\r\n"},
      {"SettingsAddsKeyBehindTrailingComment", "editor_settings.ini", "Settings", "Maximized", "1", 5,
       true, "Maximized=1\r\n"},
  };
}

class RealWorldFiles : public testing::TestWithParam<RealWorldCase> {};

TEST_P(RealWorldFiles, WriteTouchesOneLine) {
  const RealWorldCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file(c.file);
  const std::string before = fixture(c.file);
  ASSERT_FALSE(before.empty());
  write_file(path, before);
  ASSERT_NE(profile_write(c.section, c.key, c.value, path.c_str()), 0);
  std::vector<std::string> old_lines = lines_of(before);
  std::vector<std::string> new_lines = lines_of(read_file(path));
  ASSERT_EQ(new_lines.size(), old_lines.size() + (c.added ? 1 : 0));
  ASSERT_LT(c.line, new_lines.size());
  EXPECT_EQ(new_lines[c.line], c.expected_line);
  // Every other line is the old one, in its place.
  new_lines.erase(new_lines.begin() + static_cast<std::ptrdiff_t>(c.line));
  if (!c.added) old_lines.erase(old_lines.begin() + static_cast<std::ptrdiff_t>(c.line));
  EXPECT_EQ(new_lines, old_lines);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RealWorldFiles, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<RealWorldCase>& param) {
                           return param.param.name;
                         });

TEST(RealWorldFiles, ChangesWithNothingToDoLeaveEveryByte) {
  struct Known {
    const char* file;
    const char* section;
    const char* key;
    const char* value;    // as the pair test compares it
    const char* written;  // as a write gives the same line
  };
  for (const Known& k : {Known{"sketchpad.desktop", "Desktop Entry", "Terminal", "false", "false"},
                         Known{"php_style.ini", "PHP", "engine ", "On", "On"},
                         Known{"tool_config.cfg", "options", "packages ", "find:", "find:"},
                         Known{"editor_settings.ini", "Settings", "WindowHeight", "768", "768"}}) {
    SCOPED_TRACE(k.file);
    TempDir dir;
    const std::string path = dir.file(k.file);
    const std::string before = fixture(k.file);
    write_file(path, before);
    EXPECT_EQ(profile_delete_key(k.section, "no_such_key", path.c_str()), 1);
    EXPECT_EQ(profile_delete_key("No Such Section", k.key, path.c_str()), 1);
    EXPECT_EQ(profile_delete_pair(k.section, k.key, "other", path.c_str()), 5);
    EXPECT_EQ(profile_comment_pair(k.section, k.key, "other", path.c_str()), 5);
    EXPECT_NE(profile_write_pair(k.section, k.key, k.value, path.c_str()), 0);
    EXPECT_NE(profile_write(k.section, k.key, k.written, path.c_str()), 0);
    EXPECT_TRUE(read_file(path) == before);
  }
}

}  // namespace
