// What quill reads under QUILL_RULES=config in the files of the test data
// that Python's configparser refuses, which its oracle therefore passes
// over: a repeated key is read as its first line, key lines in front of the
// first header are reached by no section, a line without a delimiter is
// kept as a line of its own and holds no key. And the differences kept on
// purpose in files the parser reads (tests/data/config/differences, which
// the oracle does not compare): the one header the parser finds that quill
// does not, an indented "[" line that continues no value; a second DEFAULT
// section, which the parser adds to the first and quill, as with any
// section, does not read. (White space outside ASCII, which the parser
// strips and quill keeps, is shown where the output is the file's bytes:
// config_differences_test_posix.cpp.)
#include <gtest/gtest.h>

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

RunOptions config_rules() {
  RunOptions options;
  options.environment.push_back("QUILL_RULES=config");
  return options;
}

std::string data_file(const std::string& name) {
  return std::string(QUILL_TEST_DATA) + "/config/" + name;
}

struct Answer {
  const char* file;  // in tests/data/config
  std::vector<std::string> args;  // the command word, then what follows the file
  const char* out;
  int status;
};

TEST(ConfigDifferences, ReadsAsDocumented) {
  const Answer answers[] = {
      // name = first, port = 80, Name = second
      {"refused_repeated_key.ini", {"read", "service", "name"}, "first\n", 1},
      {"refused_repeated_key.ini", {"read", "service", "NAME"}, "first\n", 1},
      {"refused_repeated_key.ini", {"read_all", "service", "name"}, "first\nsecond\n", 1},
      {"refused_repeated_key.ini", {"read_section", "service"}, "name=first\nport=80\nName=second\n",
       1},
      // loose = 1, other = 2, then [first] inside = 3
      {"refused_keys_before_header.ini", {"list_sections"}, "first\n", 1},
      {"refused_keys_before_header.ini", {"read", "first", "loose"}, "\n", 0},
      {"refused_keys_before_header.ini", {"exists", "first", "other"}, "", 0},
      {"refused_keys_before_header.ini", {"read_section", "first"}, "inside=3\n", 1},
      {"refused_keys_before_header.ini", {"list_keys", "first"}, "inside\n", 1},
      // [options] verbose, level = 2
      {"refused_line_without_delimiter.ini", {"exists", "options", "verbose"}, "", 0},
      {"refused_line_without_delimiter.ini", {"read", "options", "verbose"}, "\n", 0},
      {"refused_line_without_delimiter.ini", {"list_keys", "options"}, "level\n", 1},
      {"refused_line_without_delimiter.ini", {"read_section", "options"}, "level=2\n", 1},
      // [DEFAULT] first = 1, [section] own = x, [DEFAULT] second = 2
      {"differences/default_twice.ini", {"read", "section", "first"}, "1\n", 1},
      {"differences/default_twice.ini", {"read", "section", "second"}, "\n", 0},
      {"differences/default_twice.ini", {"read", "DEFAULT", "second"}, "\n", 0},
      {"differences/default_twice.ini", {"list_keys", "section"}, "own\nfirst\n", 1},
      {"differences/default_twice.ini", {"list_sections"}, "DEFAULT\nsection\nDEFAULT\n", 1},
  };
  for (const Answer& a : answers) {
    std::vector<std::string> args{a.args[0], data_file(a.file)};
    args.insert(args.end(), a.args.begin() + 1, a.args.end());
    SCOPED_TRACE(std::string(a.file) + ": " + a.args[0]);
    ProgramRun run = run_quill(args, config_rules());
    EXPECT_EQ(run.out, a.out);
    EXPECT_EQ(run.status, a.status);
    EXPECT_EQ(run.err, "");
  }
}

TEST(ConfigDifferences, ALineWithoutADelimiterStaysWhereItIs) {
  TempDir dir;
  std::string path = dir.file("options.ini");
  write_file(path, read_file(data_file("refused_line_without_delimiter.ini")));
  EXPECT_EQ(run_quill({"write", path, "options", "level", "3"}, config_rules()).status, 1);
  EXPECT_EQ(run_quill({"write", path, "options", "quiet", "no"}, config_rules()).status, 1);
  EXPECT_EQ(read_file(path), "[options]\nverbose\nlevel = 3\nquiet = no\n");
  // It names no key: a write of its name adds a key line, and a read finds that.
  EXPECT_EQ(run_quill({"write", path, "options", "verbose", "yes"}, config_rules()).status, 1);
  EXPECT_EQ(read_file(path), "[options]\nverbose\nlevel = 3\nquiet = no\nverbose = yes\n");
  EXPECT_EQ(run_quill({"read", path, "options", "verbose"}, config_rules()).out, "yes\n");
}

TEST(ConfigDifferences, AnIndentedHeaderIsNone) {
  // The parser takes "  [b]" for a header, as no key is there for it to
  // continue, and j for a key of b; for quill it is a line of [a].
  TempDir dir;
  std::string path = dir.file("indented.ini");
  write_file(path, "[a]\n  [b]\nj = 2\n");
  ProgramRun sections = run_quill({"list_sections", path}, config_rules());
  EXPECT_EQ(sections.out, "a\n");
  ProgramRun j = run_quill({"read", path, "a", "j"}, config_rules());
  EXPECT_EQ(j.out, "2\n");
  EXPECT_EQ(run_quill({"exists", path, "b"}, config_rules()).status, 0);
}

}  // namespace
