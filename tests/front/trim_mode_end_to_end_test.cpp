// QUILL_TRIM=1 as a script uses it: the built program on files written as
// "key = value". Each write changes exactly the line of its key (or adds
// one line); reads find names and values with their blanks ignored; any
// other setting of the variable keeps the exact rules.
#include <gtest/gtest.h>

#include <optional>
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

// The path is known only once a test has made its TempDir, so the tables hold this mark and
// with_file puts the real path in its place just before the run.
const std::string file_mark = "{file}";

// Lines are counted from 0: engine is 1, memory_limit 2, "[ Other ]" 5, indented 6 and quoted 7.
// The php_with calls use these numbers, so a line added or removed here shifts them. The last line
// needs its line end too, because several cases expect php with text put straight behind it.
const std::string php =
    "[PHP]\r\n"
    "engine = On\r\n"
    "memory_limit = -1\r\n"
    "  ; a note\r\n"
    "\r\n"
    "[ Other ]\r\n"
    "  indented = yes\r\n"
    "quoted = \"a b\"\r\n";

// php with its line at index `at` replaced by `line` (counted from 0).
std::string php_with(int at, const std::string& line) {
  std::string out;
  int index = 0;
  for (std::size_t from = 0; from < php.size(); ++index) {
    // The + 2 steps over the line end, so each piece carries its own. This relies on php ending in
    // "\r\n": without it find would give npos, the sum would wrap round to 1 and the loop would
    // never finish.
    std::size_t end = php.find("\r\n", from) + 2;
    // The replacement stands for the whole line, line end included. An empty one therefore removes
    // the line, as php_with(2, "") does with memory_limit, and one holding two lines adds a line,
    // as in WriteBlindGoesBelowTheHeader.
    out += index == at ? line : php.substr(from, end - from);
    from = end;
  }
  return out;
}

// No setting and an empty setting are different inputs: nullopt adds no entry to the environment,
// while "" adds "QUILL_TRIM=" with nothing behind it.
RunOptions with_setting(const std::optional<std::string>& setting) {
  RunOptions options;
  if (setting) options.environment.push_back("QUILL_TRIM=" + *setting);
  return options;
}

// Works on its own copy of the arguments, so the table's case keeps its mark. Only an argument
// equal to the whole mark is replaced.
std::vector<std::string> with_file(std::vector<std::string> args, const std::string& path) {
  for (std::string& a : args)
    if (a == file_mark) a = path;
  return args;
}

// Both before and after are complete file contents, so a case also fails when a line other than
// the key's changes.
struct TrimWriteCase {
  // GoogleTest makes this part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  std::vector<std::string> args;
  std::string before;
  std::string after;
  // It is 1 even where the file is expected to stay as it was, as in
  // DeletePairOfAnotherValueChangesNothing.
  int status;
};

// GoogleTest finds this overload through the type's namespace and prints the short name for a
// case.
void PrintTo(const TrimWriteCase& c, std::ostream* os) { *os << c.name; }

// Some results are easy to misread. A changed line takes the key as the caller spelled it,
// trimmed, but keeps the blanks around '='; a new line has none. Append joins "On" and "ly" to
// "Only", while insert puts "c " inside the quotes. Uncomment takes away just the semicolon, so
// two blanks before it and one behind leave three. Write_comment puts its semicolon in front of
// the indentation. "A B" matches the quoted "a b", so that pair is not added again.
std::vector<TrimWriteCase> write_cases() {
  return {
      {"WriteKeepsTheBlanksAroundEquals", {"write", file_mark, "PHP", "memory_limit", "512M"}, php,
       php_with(2, "memory_limit = 512M\r\n"), 1},
      {"WriteTrimsTheGivenNames", {"write", file_mark, " php ", "\tMEMORY_LIMIT ", "512M"}, php,
       php_with(2, "MEMORY_LIMIT = 512M\r\n"), 1},
      {"WriteFindsAnIndentedKey", {"write", file_mark, "Other", "indented", "no"}, php,
       php_with(6, "  indented = no\r\n"), 1},
      {"WriteAddsAKeyAsKeyEqualsValue", {"write", file_mark, "Other", "max", "30"}, php,
       php + "max=30\r\n", 1},
      {"WriteAddsASectionWithTheTrimmedName", {"write", file_mark, " New ", " k ", "v"}, php,
       php + "\r\n[New]\r\nk=v\r\n", 1},
      {"WriteQuoted", {"write_quoted", file_mark, "PHP", "engine", "Off"}, php,
       php_with(1, "engine = \"Off\"\r\n"), 1},
      {"WriteBlindGoesBelowTheHeader", {"write_blind", file_mark, "Other", "k", "1"}, php,
       php_with(5, "[ Other ]\r\nk=1\r\n"), 1},
      {"InsertGoesInsideTheQuotes", {"insert", file_mark, "other", "quoted", "c "}, php,
       php_with(7, "quoted = \"c a b\"\r\n"), 1},
      {"AppendGoesBehindTheValue", {"append", file_mark, "PHP", "engine", "ly"}, php,
       php_with(1, "engine = Only\r\n"), 1},
      {"WritePairFindsTheUnquotedValue", {"write_pair", file_mark, "Other", "quoted", "A B"}, php,
       php, 1},
      {"WritePairAddsAnotherValue", {"write_pair", file_mark, "Other", "quoted", "c"}, php,
       php + "quoted=c\r\n", 1},
      {"DeletePair", {"delete_pair", file_mark, "PHP", "engine", "on"}, php, php_with(1, ""), 1},
      {"DeletePairOfAnotherValueChangesNothing", {"delete_pair", file_mark, "PHP", "engine", "Off"},
       php, php, 1},
      {"CommentPair", {"comment_pair", file_mark, "PHP", "memory_limit", " -1 "}, php,
       php_with(2, ";memory_limit = -1\r\n"), 1},
      {"WriteComment", {"write_comment", file_mark, "Other", "indented"}, php,
       php_with(6, ";  indented = yes\r\n"), 1},
      {"Delete", {"delete", file_mark, "PHP", "memory_limit "}, php, php_with(2, ""), 1},
      {"DeleteSectionByTheTrimmedName", {"delete_section", file_mark, "other"}, php,
       "[PHP]\r\nengine = On\r\nmemory_limit = -1\r\n  ; a note\r\n\r\n", 1},
      {"UncommentKeepsTheIndentation", {"uncomment", file_mark, "PHP", "note"},
       "[PHP]\r\n  ; note = 1\r\n", "[PHP]\r\n   note = 1\r\n", 1},
      {"UncommentPairComparesTrimmedValues", {"uncomment_pair", file_mark, "PHP", "max", " 30 "},
       "[PHP]\r\n;max = 20\r\n;max = \"30\"\r\n", "[PHP]\r\n;max = 20\r\nmax = \"30\"\r\n", 1},
      {"AnIndentedHeaderIsTheTarget", {"write", file_mark, "Ind", "k", "2"},
       "[A]\r\nk = 0\r\n  [Ind]\r\nk = 1\r\n", "[A]\r\nk = 0\r\n  [Ind]\r\nk = 2\r\n", 1},
      {"AnIndentedHeaderEndsTheSection", {"write", file_mark, "A", "j", "2"},
       "[A]\r\nk = 0\r\n  [B]\r\nj = 1\r\n", "[A]\r\nk = 0\r\nj=2\r\n  [B]\r\nj = 1\r\n", 1},
  };
}

class TrimWrites : public testing::TestWithParam<TrimWriteCase> {};

// Every case gets a fresh directory and file, so the order of the cases does not matter.
TEST_P(TrimWrites, ChangeExactlyTheLineOfTheKey) {
  const TrimWriteCase& c = GetParam();
  TempDir dir;
  std::string path = dir.file("php.ini");
  write_file(path, c.before);
  ProgramRun run = run_quill(with_file(c.args, path), with_setting("1"));
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(path), c.after);
}

INSTANTIATE_TEST_SUITE_P(TrimMode, TrimWrites, testing::ValuesIn(write_cases()),
                         [](const testing::TestParamInfo<TrimWriteCase>& param) {
                           return param.param.name;
                         });

// GoogleTest builds a new fixture for each test, so the edits made by the apply test do not reach
// the others.
class TrimReads : public testing::Test {
 protected:
  TrimReads() : path_(dir_.file("php.ini")) { write_file(path_, php); }
  // The mode is on unless a test passes another setting; std::nullopt runs the program without
  // one.
  ProgramRun run(std::vector<std::string> args, const std::optional<std::string>& setting = "1") {
    return run_quill(with_file(std::move(args), path_), with_setting(setting));
  }
  // Must stay declared before path_, which the constructor derives from it: members are
  // initialized in the order of their declaration.
  TempDir dir_;
  std::string path_;
};

// A name that is not found still prints a line end, with status 0. "note" is such a name, since
// its text stands only in a comment line.
TEST_F(TrimReads, ReadFindsTrimmedNamesAndValues) {
  static const struct {
    const char* section;
    const char* key;
    const char* out;
    int status;
  } cases[] = {
      {"PHP", "memory_limit", "-1\n", 1},
      {" php ", " ENGINE\t", "On\n", 1},
      {"Other", "indented", "yes\n", 1},
      {"Other", "quoted", "a b\n", 1},
      {"PHP", "note", "\n", 0},
      {"Missing", "engine", "\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.key);
    ProgramRun r = run({"read", file_mark, c.section, c.key});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST_F(TrimReads, ReadSectionListsTrimmedNamesAndValues) {
  ProgramRun r = run({"read_section", file_mark, "other"});
  EXPECT_EQ(r.out, "indented=yes\nquoted=a b\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(TrimReads, ListsGiveTrimmedNames) {
  ProgramRun sections = run({"list_sections", file_mark});
  EXPECT_EQ(sections.out, "PHP\nOther\n");
  EXPECT_EQ(sections.status, 1);
  ProgramRun keys = run({"list_keys", file_mark, " other "});
  EXPECT_EQ(keys.out, "indented\nquoted\n");
  EXPECT_EQ(keys.status, 1);
}

// The quotes in the script carry the blanks of " Other " through to the name, which must still
// match "[ Other ]".
TEST_F(TrimReads, ApplyMatchesTheScriptsNamesAsTheCommandsDo) {
  std::string script = dir_.file("edits.txt");
  write_file(script, "write php memory_limit 512M\ndelete \" Other \" indented\n");
  ProgramRun r = run({"apply", file_mark, script});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(path_),
            "[PHP]\r\nengine = On\r\nmemory_limit = 512M\r\n  ; a note\r\n\r\n[ Other ]\r\n"
            "quoted = \"a b\"\r\n");
}

TEST_F(TrimReads, TheSwitchTurnsTheModeOnAndRefusesAnyOtherValue) {
  // "No" shows that the case of the word is ignored.
  static const std::optional<std::string> exact_settings[] = {std::nullopt, "", "0", "off", "No"};
  for (const auto& setting : exact_settings) {
    SCOPED_TRACE(setting ? "\"" + *setting + "\"" : "unset");
    ProgramRun r = run({"read", file_mark, "PHP", "memory_limit"}, setting);
    EXPECT_EQ(r.out, "\n");  // the exact rules: the name is "memory_limit "
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(run({"read", file_mark, "PHP", "memory_limit "}, setting).out, "-1\n");
  }
  for (const char* on : {"1", "yes", "True", "ON"}) {
    SCOPED_TRACE(on);
    EXPECT_EQ(run({"read", file_mark, "PHP", "memory_limit"}, on).out, "-1\n");
  }
  // The blanks in " 1" and "1 " are not trimmed away. The key asked for, "memory_limit ", is found
  // with the mode on or off, so empty output, without even a line end, shows that no read took
  // place.
  for (const char* unknown : {" 1", "1 ", "11", "trim"}) {
    SCOPED_TRACE(std::string("\"") + unknown + "\"");
    ProgramRun r = run({"read", file_mark, "PHP", "memory_limit "}, unknown);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string("quill : QUILL_TRIM='") + unknown +
                         "' is not a value it takes (1, true, yes, on; 0, false, no, off); the "
                         "command was not carried out.\n");
  }
}

// Under the exact rules the existing name is "memory_limit " with its blank, so the given name
// matches nothing and a new line is added.
TEST(TrimMode, WithoutItAWriteAddsASecondLine) {
  TempDir dir;
  std::string path = dir.file("php.ini");
  write_file(path, "[PHP]\r\nmemory_limit = -1\r\n");
  EXPECT_EQ(run_quill({"write", path, "PHP", "memory_limit", "512M"}).status, 1);
  EXPECT_EQ(read_file(path), "[PHP]\r\nmemory_limit = -1\r\nmemory_limit=512M\r\n");
}

// The expected text comes from a run without the setting, so a new version text needs no change
// here.
TEST_F(TrimReads, VersionKeepsItsTwoLines) {
  ProgramRun plain = run({"version"}, std::nullopt);
  ProgramRun trimmed = run({"version"}, "1");
  EXPECT_EQ(trimmed.err, plain.err);
  EXPECT_EQ(trimmed.status, 1);
}

// The value loses its source quotes and goes into the target's line, which keeps its blanks around
// '='. The key the target lacks is added as key=value.
TEST(TrimMerge, CopiesTrimmedNamesAndValuesIntoTheLinesOfTheTarget) {
  TempDir dir;
  std::string target = dir.file("target.ini");
  std::string source = dir.file("source.ini");
  write_file(target, "[PHP]\r\nengine = On\r\nmemory_limit = -1\r\n");
  write_file(source, "[ PHP ]\r\n  memory_limit = \"512M\"\r\ndisplay_errors = Off\r\n");
  ProgramRun r = run_quill({"merge", target, source}, with_setting("1"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(read_file(target),
            "[PHP]\r\nengine = On\r\nmemory_limit = 512M\r\ndisplay_errors=Off\r\n");
}

}  // namespace


namespace {

// Bytes behind a NUL are no text: the value goes where a read finds it, in
// front of the NUL, and the bytes behind it follow.
TEST(TrimNul, InsertAndAppendKeepTheBytesBehindANul) {
  TempDir dir;
  std::string path = dir.file("bytes_behind_nul.ini");
  RunOptions options = with_setting("1");
  // The length is given because a plain literal would end at the NUL. Each edit adds one byte in
  // front of it, hence 16, 17 and 18.
  write_file(path, std::string("[s]\n  k = \"a\"\0b\n", 16));
  EXPECT_EQ(run_quill({"append", path, "s", "k", "c"}, options).status, 1);
  EXPECT_EQ(read_file(path), std::string("[s]\n  k = \"ac\"\0b\n", 17));
  // Works on the file the append left, so "ac" becomes "0ac"; the steps can't be reordered without
  // changing the expected bytes.
  EXPECT_EQ(run_quill({"insert", path, "s", "k", "0"}, options).status, 1);
  EXPECT_EQ(read_file(path), std::string("[s]\n  k = \"0ac\"\0b\n", 18));
  EXPECT_EQ(run_quill({"read", path, "s", "k"}, options).out, "0ac\n");
}

}  // namespace
