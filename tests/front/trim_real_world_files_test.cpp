// QUILL_TRIM=1 on files shaped like those other programs keep, written as
// "key = value" (a PHP-style file of comment blocks, a Python tool
// configuration with continuation lines, a desktop entry, a settings file
// with a byte-order mark and CR LF): a write of an existing key changes
// exactly its line and keeps the blanks around its "=", a new key adds
// exactly one line, and reads find the names without their blanks.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

RunOptions trim_mode() {
  RunOptions options;
  options.environment.push_back("QUILL_TRIM=1");
  return options;
}

// The physical lines of a text, each with its own line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string fixture(const std::string& name) {
  return read_file(std::string(QUILL_TEST_DATA) + "/" + name);
}

struct TrimFileCase {
  std::string name;
  std::string file;  // in the test data
  std::vector<std::string> args;  // after the command word and the file
  std::size_t line;  // the line changed or added (0-based, in the new file)
  bool added;        // a new line rather than a changed one
  std::string expected_line;
};

void PrintTo(const TrimFileCase& c, std::ostream* os) { *os << c.name; }

std::vector<TrimFileCase> cases() {
  return {
      {"PhpStyleChangesKeepingTheBlanks", "php_style.ini", {"write", "PHP", "memory_limit", "512M"},
       26, false, "memory_limit = 512M\n"},
      {"PhpStyleAppends", "php_style.ini", {"append", "PHP", "precision", "0"}, 20, false,
       "precision = 140\n"},
      {"PhpStyleAddsKeyBehindComment", "php_style.ini", {"write", "Date", "date.timezone", "UTC"}, 35,
       true, "date.timezone=UTC\n"},
      {"ToolConfigChangesVersion", "tool_config.cfg", {"write", "metadata", "version", "1.5.0"}, 2,
       false, "version = 1.5.0\n"},
      {"ToolConfigChangesAKeyAboveContinuationLines", "tool_config.cfg",
       {"write", "options", "install_requires", "none"}, 11, false, "install_requires = none\n"},
      {"ToolConfigAddsKeyBehindTabContinuation", "tool_config.cfg", {"write", "flake8", "count", "True"},
       24, true, "count=True\n"},
      {"DesktopEntryChangesExec", "sketchpad.desktop",
       {"write", "Desktop Entry", "Exec", "sketchpad --safe %U"}, 9, false,
       "Exec=sketchpad --safe %U\n"},
      {"SettingsChangesFirstKey", "editor_settings.ini", {"write", "settings", "WindowWidth", "800"},
       1, false, "WindowWidth=800\r\n"},
      // Quotes around the old value stay around the new one.
      {"ServiceKeepsTheQuotesOfEnvironment", "fidelity/sample_daemon.service",
       {"write", "Service", "Environment", "KEEP=4"}, 8, false, "Environment=\"KEEP=4\"\n"},
      {"PhpPathsKeepTheirQuotes", "fidelity/php_paths.ini", {"write", "PHP", "error_log", "/tmp/php.log"}, 3,
       false, "error_log = \"/tmp/php.log\"\n"},
      {"PhpPathsKeepTabsAndQuotes", "fidelity/php_paths.ini",
       {"write", "PHP", "extension_dir", "/opt/php/ext"}, 5, false,
       "extension_dir\t=\t\"/opt/php/ext\"\n"},
      {"PhpPathsTakeTheirOwnQuotes", "fidelity/php_paths.ini",
       {"write", "PHP", "upload_tmp_dir", "\"/srv/up\""}, 4, false, "upload_tmp_dir = \"/srv/up\"\n"},
      {"ToxRequirementMarkerKeepsItsQuotes", "fidelity/tox_style.ini",
       {"write", "testenv", "typing-extensions; python_version>", "3.8"}, 11, false,
       "    typing-extensions; python_version>=\"3.8\"\n"},
  };
}

class TrimRealWorldFiles : public testing::TestWithParam<TrimFileCase> {};

TEST_P(TrimRealWorldFiles, WriteTouchesOneLine) {
  const TrimFileCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.file(c.file.substr(c.file.rfind('/') + 1));
  const std::string before = fixture(c.file);
  ASSERT_FALSE(before.empty());
  write_file(path, before);
  std::vector<std::string> args = {c.args[0], path};
  args.insert(args.end(), c.args.begin() + 1, c.args.end());
  EXPECT_EQ(run_quill(args, trim_mode()).status, 1);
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

INSTANTIATE_TEST_SUITE_P(TrimMode, TrimRealWorldFiles, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<TrimFileCase>& param) {
                           return param.param.name;
                         });

TEST(TrimRealWorldFiles, MultiLineValuesGoWithTheirKey) {
  TempDir dir;
  const std::string path = dir.file("tox.ini");
  const std::string before = fixture("fidelity/tox_style.ini");
  // Under the trim rules a line with "=" is a key line of its own: the
  // lint environment's deps is continued by flake8 alone.
  write_file(path, before);
  EXPECT_EQ(run_quill({"delete", path, "testenv:lint", "deps"}, trim_mode()).status, 1);
  std::string expected = before;
  expected.erase(expected.find("deps =\n    flake8\n"), std::string("deps =\n    flake8\n").size());
  EXPECT_EQ(read_file(path), expected);
  // Under the exact rules the indented lines below a key line continue it
  // up to one that holds "=", a setting of its own: the requirement list of
  // the lint environment goes with its key, that of testenv (whose first
  // line holds ">=") and the settings under setenv stay.
  write_file(path, before);
  EXPECT_EQ(run_quill({"write", path, "testenv:lint", "deps ", "flake8"}).status, 1);
  expected = before;
  expected.replace(expected.find("deps =\n    flake8\n"), std::string("deps =\n    flake8\n").size(),
                   "deps =flake8\n");
  EXPECT_EQ(read_file(path), expected);
  write_file(path, before);
  EXPECT_EQ(run_quill({"write", path, "testenv", "deps ", "flake8"}).status, 1);
  expected = before;
  expected.replace(expected.find("deps =\n    pytest"), std::string("deps =\n").size(),
                   "deps =flake8\n");
  EXPECT_EQ(read_file(path), expected);
  // A comment takes the lines of the key along, and an uncomment takes
  // them back.
  write_file(path, before);
  EXPECT_EQ(run_quill({"write_comment", path, "testenv:lint", "deps "}).status, 1);
  EXPECT_NE(read_file(path).find(";deps =\n;    flake8\ncommands"), std::string::npos);
  EXPECT_EQ(run_quill({"uncomment", path, "testenv:lint", "deps "}).status, 1);
  EXPECT_EQ(read_file(path), before);
  EXPECT_EQ(run_quill({"write_comment", path, "testenv", "setenv "}).status, 1);
  EXPECT_NE(read_file(path).find(";setenv =\n\tPYTHONHASHSEED = 0\n\tCOVERAGE_FILE"),
            std::string::npos);
}

TEST(TrimRealWorldFiles, ClassicMacFileReadsAndWritesLinesEndingInCr) {
  TempDir dir;
  const std::string path = dir.file("classic_mac.ini");
  const std::string before = fixture("fidelity/classic_mac.ini");
  write_file(path, before);
  ProgramRun read = run_quill({"read", path, "Window", "Title"}, trim_mode());
  EXPECT_EQ(read.out, "Untitled 1\n");
  EXPECT_EQ(run_quill({"write", path, "Window", "Title", "Plan"}, trim_mode()).status, 1);
  std::string expected = before;
  expected.replace(expected.find("\"Untitled 1\""), 12, "\"Plan\"");
  EXPECT_EQ(read_file(path), expected);
  EXPECT_EQ(run_quill({"write", path, "Recent", "File3", "Disk:Notes"}, trim_mode()).status, 1);
  EXPECT_EQ(read_file(path), expected + "File3=Disk:Notes\r");
}

TEST(TrimRealWorldFiles, ReadsFindTheNamesWithoutTheirBlanks) {
  static const struct {
    const char* file;
    const char* section;
    const char* key;
    const char* out;
  } cases[] = {
      {"php_style.ini", "PHP", "memory_limit", "128M\n"},
      {"php_style.ini", "CLI Server", "cli_server.color", "On\n"},
      {"tool_config.cfg", "metadata", "name", "sample-tool\n"},
      {"tool_config.cfg", "flake8", "max-line-length", "100\n"},
      // An indented line with "=" is a key line of its own in this mode.
      {"tool_config.cfg", "options.entry_points", "sample", "sample.cli:main\n"},
      {"editor_settings.ini", "Settings", "WindowHeight", "768\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.section + "|" + c.key);
    ProgramRun r = run_quill({"read", std::string(QUILL_TEST_DATA) + "/" + c.file, c.section, c.key},
                             trim_mode());
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
  }
}

TEST(TrimRealWorldFiles, WritesWithNothingToChangeLeaveEveryByte) {
  static const struct {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  } known[] = {
      {"php_style.ini", "PHP", "engine", "On"},
      {"tool_config.cfg", "options", "packages", "find:"},
      {"sketchpad.desktop", "Desktop Entry", "Terminal", "false"},
      {"editor_settings.ini", "Settings", "WindowHeight", "768"},
  };
  for (const auto& k : known) {
    SCOPED_TRACE(k.file);
    TempDir dir;
    const std::string path = dir.file(k.file);
    const std::string before = fixture(k.file);
    write_file(path, before);
    for (std::vector<std::string> args :
         {std::vector<std::string>{"write_pair", path, k.section, k.key, k.value},
          {"write", path, k.section, k.key, k.value},
          {"delete_pair", path, k.section, k.key, "other"},
          {"delete", path, k.section, "no_such_key"}}) {
      SCOPED_TRACE(args[0]);
      EXPECT_EQ(run_quill(args, trim_mode()).status, 1);
      EXPECT_TRUE(read_file(path) == before);
    }
  }
}

}  // namespace
