// The write commands as a user runs them: the built program on real files,
// the file's bytes and the exit status afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;
namespace fs = std::filesystem;

// Two sections in CRLF text with an empty line between them. The table's rows give whole files as
// expectations, so a command that changes `x` must also leave `[B]` and the empty line byte for
// byte as they were.
const std::string base = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
// The profile's path is known only once a test has made its temporary directory, after the table
// is built. An argument is replaced only when it equals this text as a whole.
const std::string file_mark = "{file}";

// One row of the table: a command line, the profile before and after it, and the exit status. The
// name becomes part of the test's name, so it must be unique and hold nothing but letters, digits
// and underscores.
struct CommandCase {
  std::string name;
  std::vector<std::string> args;        // file_mark stands for the profile's path
  std::optional<std::string> before;    // none: the profile does not exist
  std::optional<std::string> after;     // none: the profile must not exist
  // Success is 1 here, not the customary 0. In these rows 0 reports a failure and 3 too few
  // arguments.
  int status;
  // The default lets a row leave this field out. In the one row that sets it, the white space in
  // front is skipped and the value ends at the next blank, so "\n \t hello world\n" stores
  // `hello`.
  std::optional<std::string> input = {};  // standard input
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. It makes a failure show the row's name rather than a dump of the object.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// Several rows fix details that are easily lost. A key is found whatever its case, and the new
// line takes the spelling given: `b Y 3` turns `y=2` into `Y=3`. A blind write puts its line first
// in the section and keeps the old one. Prepending keeps the blanks behind the equals sign.
// Writing an empty value changes the file yet exits with 0, while the quoted form stores two
// quotes and exits with 1.
std::vector<CommandCase> command_cases() {
  // Deleting a section takes its header and keys but leaves the empty line behind them, so
  // removing `[A]` from the base leaves a file that starts with an empty line. Cleaning up drops
  // comment lines, indented lines and empty lines, but keeps a comment behind a value, a line
  // holding a form feed, and a last line that ends in a bare LF.
  return {
      {"Write", {"write", file_mark, "A", "x", "5"}, base, "[A]\r\nx=5\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WriteShortDash", {"-w", file_mark, "A", "z", "5"}, base,
       "[A]\r\nx=1\r\nz=5\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WriteShortSlash", {"/w", file_mark, "N", "k", "v"}, base,
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n[N]\r\nk=v\r\n", 1},
      {"WriteLongForm", {"--WRITE", file_mark, "b", "Y", "3"}, base,
       "[A]\r\nx=1\r\n\r\n[B]\r\nY=3\r\n", 1},
      {"WriteCreatesMissingFile", {"write", file_mark, "Main", "Title", "Hello"}, std::nullopt,
       "[Main]\r\nTitle=Hello\r\n", 1},
      {"WriteEmptyValueWritesButFails", {"write", file_mark, "A", "x", ""}, base,
       "[A]\r\nx=\r\n\r\n[B]\r\ny=2\r\n", 0},
      {"WriteValueFromStandardInput", {"write", file_mark, "A", "x", "-"}, base,
       "[A]\r\nx=hello\r\n\r\n[B]\r\ny=2\r\n", 1, "\n \t hello world\n"},
      {"WriteTooFewArguments", {"write", file_mark, "A", "x"}, base, base, 3},
      {"WriteQuoted", {"write_quoted", file_mark, "A", "x", "5"}, base,
       "[A]\r\nx=\"5\"\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WriteQuotedShort", {"-q", file_mark, "S", "k", "a b"}, std::nullopt, "[S]\r\nk=\"a b\"\r\n",
       1},
      {"WriteQuotedEmptyReplacement", {"write_quoted", file_mark, "A", "x", ""}, base,
       "[A]\r\nx=\"\"\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WriteBlind", {"write_blind", file_mark, "A", "x", "5"}, base,
       "[A]\r\nx=5\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WriteBlindShort", {"-b", file_mark, "B", "y", "0"}, base,
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=0\r\ny=2\r\n", 1},
      {"WriteComment", {"write_comment", file_mark, "A", "x"}, base,
       "[A]\r\n;x=1\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WriteCommentShortTwoLines", {"-c", file_mark, "S", "k"}, "[S]\r\nk=1\r\nK=2\r\n",
       "[S]\r\n;k=1\r\n;K=2\r\n", 1},
      {"WriteCommentMissingKey", {"write_comment", file_mark, "A", "q"}, base, base, 1},
      {"WriteCommentMissingFile", {"write_comment", file_mark, "A", "x"}, std::nullopt,
       std::nullopt, 1},
      {"Delete", {"delete", file_mark, "A", "x"}, base, "[A]\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"DeleteShort", {"-d", file_mark, "B", "y"}, base, "[A]\r\nx=1\r\n\r\n[B]\r\n", 1},
      {"Remove", {"remove", file_mark, "A", "x"}, base, "[A]\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"DeleteIgnoresFourthArgument", {"delete", file_mark, "A", "x", "5"}, base,
       "[A]\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"DeleteMissingFile", {"delete", file_mark, "A", "x"}, std::nullopt, std::nullopt, 1},
      {"Insert", {"insert", file_mark, "A", "x", "0;"}, base, "[A]\r\nx=0;1\r\n\r\n[B]\r\ny=2\r\n",
       1},
      {"InsertShortAddsMissingKey", {"-i", file_mark, "A", "z", "0"}, base,
       "[A]\r\nx=1\r\nz=0\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"Prepend", {"prepend", file_mark, "S", "PATH", "C:\\BIN;"}, "[S]\r\npath=  C:\\DOS\r\n",
       "[S]\r\nPATH=  C:\\BIN;C:\\DOS\r\n", 1},
      {"PrependShort", {"-p", file_mark, "A", "x", "0;"}, base, "[A]\r\nx=0;1\r\n\r\n[B]\r\ny=2\r\n",
       1},
      {"Append", {"append", file_mark, "A", "x", ";0"}, base, "[A]\r\nx=1;0\r\n\r\n[B]\r\ny=2\r\n",
       1},
      {"AppendShortOnBareKey", {"-a", file_mark, "S", "k", "v"}, "[S]\r\nk\r\n", "[S]\r\nk=v\r\n", 1},
      {"DeleteSection", {"delete_section", file_mark, "A"}, base, "\r\n[B]\r\ny=2\r\n", 1},
      {"DeleteSectionLast", {"delete_section", file_mark, "b"}, base, "[A]\r\nx=1\r\n\r\n", 1},
      {"DeleteSectionMissingFile", {"delete_section", file_mark, "A"}, std::nullopt, std::nullopt, 1},
      {"WritePairAdds", {"write_pair", file_mark, "A", "x", "2"}, base,
       "[A]\r\nx=1\r\nx=2\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"WritePairPresent", {"write_pair", file_mark, "A", "X", "1"}, base, base, 1},
      {"DeletePair", {"delete_pair", file_mark, "A", "x", "1"}, base, "[A]\r\n\r\n[B]\r\ny=2\r\n",
       1},
      {"DeletePairOtherValue", {"delete_pair", file_mark, "A", "x", "2"}, base, base, 1},
      {"CommentPair", {"comment_pair", file_mark, "S", "dev", "a"},
       "[S]\r\ndev=a\r\ndev=b\r\ndev=A\r\n", "[S]\r\n;dev=a\r\ndev=b\r\n;dev=A\r\n", 1},
      {"CommentPairMissingFile", {"comment_pair", file_mark, "S", "dev", "a"}, std::nullopt,
       std::nullopt, 1},
      {"CleanUp", {"clean_up", file_mark}, ";c\r\n[A]\r\n x=1\r\nx=2 ;n\r\n\r\n\f\r\n[B]\n",
       "[A]\r\nx=2 ;n\r\n\f\r\n[B]\n", 1},
      {"CleanUpMissingFile", {"clean_up", file_mark}, std::nullopt, std::nullopt, 0},
  };
}

class WriteCommands : public testing::TestWithParam<CommandCase> {};

TEST_P(WriteCommands, ChangesTheFileAndExits) {
  const CommandCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.file("app.ini");
  // A row without a "before" text starts in an empty directory, which tests both creating the
  // profile and commands on a missing one.
  if (c.before) write_file(file, *c.before);
  std::vector<std::string> args = c.args;
  // The parameter is const and shared, so the path goes into a copy of the arguments.
  for (std::string& a : args)
    if (a == file_mark) a = file;
  RunOptions options;
  options.input = c.input;
  ProgramRun run = run_quill(args, options);
  EXPECT_EQ(run.status, c.status) << run.err;
  EXPECT_EQ(run.out, "");
  // The whole directory is listed, not just the profile, so a temporary file left behind by a
  // command fails the test too.
  const std::vector<std::string> names = names_in(dir.path());
  if (c.after) {
    EXPECT_EQ(read_file(file), *c.after);
    EXPECT_EQ(names, std::vector<std::string>{"app.ini"});
  } else {
    EXPECT_TRUE(names.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(WriteCommands, WriteCommands, testing::ValuesIn(command_cases()),
                         [](const testing::TestParamInfo<CommandCase>& param) {
                           // The row's name replaces the default index, so a failing case can be
                           // picked out by name in a test filter.
                           return param.param.name;
                         });

// A path without a directory part must resolve against the child's working directory, both for
// reading and for the replacement. The second command works on the result of the first: `x=5`
// stays and the empty line between the sections goes.
TEST(WriteCommandsEndToEnd, BareFileNameIsReplacedInTheWorkingDirectory) {
  TempDir dir;
  write_file(dir.file("app.ini"), base);
  RunOptions options;
  options.directory = dir.path();
  EXPECT_EQ(run_quill({"write", "app.ini", "A", "x", "5"}, options).status, 1);
  EXPECT_EQ(run_quill({"clean_up", "app.ini"}, options).status, 1);
  EXPECT_EQ(read_file(dir.file("app.ini")), "[A]\r\nx=5\r\n[B]\r\ny=2\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.ini"});
}

class WriteCommandsMerge : public testing::Test {
 protected:
  // The target comes first and the source second; swapping them would overwrite the file that is
  // meant to be read.
  ProgramRun merge() { return run_quill({"merge", target_, source_}); }

  // Must stay declared ahead of the two paths, since members are initialized in order of
  // declaration and both paths are built from it. Neither file exists until a test writes it or a
  // merge creates it.
  TempDir dir_;
  const std::string target_ = dir_.file("target.ini");
  const std::string source_ = dir_.file("source.ini");
};

// The source mixes lines that are copied with lines that are not: the empty value, the comment,
// the indented key and the section without keys leave no trace in the target. `w = 5` arrives as
// `w =5`, because the blank before the equals sign belongs to the key while the one behind it is
// dropped from the value. Keys found only in the target survive.
TEST_F(WriteCommandsMerge, CopiesEveryKeyWithAValue) {
  write_file(source_, "[A]\r\nx=1\r\nempty=\r\n;c=3\r\n  i=4\r\nw = 5\r\n[C]\r\nz=3\r\n[D]\r\n");
  write_file(target_, "[A]\r\nx=0\r\nkeep=9\r\n\r\n[T]\r\nt=1\r\n");
  ProgramRun run = merge();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_file(target_),
            "[A]\r\nx=1\r\nkeep=9\r\nw =5\r\n\r\n[T]\r\nt=1\r\n\r\n[C]\r\nz=3\r\n");
  EXPECT_EQ(read_file(source_),
            "[A]\r\nx=1\r\nempty=\r\n;c=3\r\n  i=4\r\nw = 5\r\n[C]\r\nz=3\r\n[D]\r\n");
}

TEST_F(WriteCommandsMerge, LongValuesArriveWhole) {
  const std::string v200(200, 'a');
  const std::string v8000(8000, 'b');
  std::string source = "[S]\r\nshort=";
  source += v200;
  source += "\r\nlong=";
  source += v8000;
  source += "\r\n";
  write_file(source_, source);
  EXPECT_EQ(merge().status, 1);
  std::string expected = "[S]\r\nshort=";
  expected += v200;
  expected += "\r\nlong=";
  expected += v8000;
  expected += "\r\n";
  EXPECT_EQ(read_file(target_), expected);
}

// Each name takes 23 bytes, one to three digits and a NUL, so the 150 names need 3940 bytes, well
// past a first buffer of 1024. A merge that stopped at the first buffer would lose the later keys.
TEST_F(WriteCommandsMerge, CopiesKeyListsLongerThanTheFirstBuffer) {
  std::string source = "[S]\r\n";
  std::string expected = "[S]\r\n";
  for (int i = 0; i < 150; ++i) {
    std::string line = "a_rather_long_key_name_";
    line += std::to_string(i);
    line += "=value ";
    line += std::to_string(i);
    line += "\r\n";
    source += line;
    expected += line;
  }
  // Guards the premise of the test: were the names shortened, it could pass without ever
  // outgrowing the buffer. It measures the whole source, values included, not the name list alone.
  ASSERT_GT(source.size(), 3000u);
  write_file(source_, source);
  EXPECT_EQ(merge().status, 1);
  EXPECT_EQ(read_file(target_), expected);
}

TEST_F(WriteCommandsMerge, CopiesSectionListsLongerThanTheFirstBuffer) {
  std::string source;
  std::string expected;
  for (int i = 0; i < 150; ++i) {
    std::string name = "a_rather_long_section_name_";
    name += std::to_string(i);
    source += "[";
    source += name;
    source += "]\r\nk=";
    source += std::to_string(i);
    source += "\r\n";
    // The first section creates the file; each further one is added behind an empty line.
    if (i > 0) expected += "\r\n";
    expected += "[";
    expected += name;
    expected += "]\r\nk=";
    expected += std::to_string(i);
    expected += "\r\n";
  }
  write_file(source_, source);
  EXPECT_EQ(merge().status, 1);
  EXPECT_EQ(read_file(target_), expected);
}

TEST_F(WriteCommandsMerge, CopiesListsThatJustFillTheFirstBuffer) {
  // 93 names of 10 bytes and their NULs fill 1023 bytes, one short of the
  // first list buffer; the names behind them are copied as well.
  std::string source = "[S]\r\n";
  std::string expected_keys = "[S]\r\n";
  std::string sections;
  std::string expected_sections;
  for (int i = 0; i < 94; ++i) {
    // Counting from 1000 keeps every number at four digits, so the first 93 names are all exactly
    // 10 bytes long.
    std::string name = std::to_string(1000 + i);
    // The 94th name, `1093_last`, is the one that no longer fits: 93 times 11 is 1023, and it
    // needs 10 bytes more.
    name += i == 93 ? "_last" : "_abcde";
    std::string line = name;
    line += "=v\r\n";
    source += line;
    expected_keys += line;
    sections += "[";
    sections += name;
    sections += "]\r\nk=v\r\n";
    if (i > 0) expected_sections += "\r\n";
    expected_sections += "[";
    expected_sections += name;
    expected_sections += "]\r\nk=v\r\n";
  }
  write_file(source_, source);
  EXPECT_EQ(merge().status, 1);
  EXPECT_EQ(read_file(target_), expected_keys);
  // The first half left `[S]` and its keys in the target. Without the removal the sections would
  // be added behind them and the comparison would fail.
  fs::remove(target_);
  write_file(source_, sections);
  EXPECT_EQ(merge().status, 1);
  EXPECT_EQ(read_file(target_), expected_sections);
}

TEST_F(WriteCommandsMerge, UnreadableSourceChangesNothing) {
  write_file(target_, "[A]\r\nx=0\r\n");
  EXPECT_EQ(merge().status, 0);  // the source does not exist
  // Possible only because no source file was written in this test; the path is still free.
  fs::create_directory(source_);
  EXPECT_EQ(merge().status, 0);  // the source is a directory
  EXPECT_EQ(read_file(target_), "[A]\r\nx=0\r\n");
}

// The status depends on whether the source has a section header, not on whether anything was
// copied. With headers but no values the merge exits with 1, and a key outside any section gives
// 0. Neither case creates the target.
TEST_F(WriteCommandsMerge, SourceWithHeadersSucceedsEvenWhenNothingIsCopied) {
  write_file(source_, "[A]\r\nempty=\r\n[B]\r\n");
  EXPECT_EQ(merge().status, 1);
  EXPECT_FALSE(fs::exists(target_));
  write_file(source_, "x=1\r\n");
  EXPECT_EQ(merge().status, 0);
  EXPECT_FALSE(fs::exists(target_));
}

}  // namespace

namespace {

// The nameless entries stand in front of good ones on purpose. In a list of names separated by
// NULs an empty name looks like the end, so a walk that stopped there would lose `a=1` and `[B]`.
// The key `q` under the nameless header is not copied.
TEST_F(WriteCommandsMerge, EmptyNamesArePassedOverAndWhatFollowsThemIsCopied) {
  // A header "[]" and a key line "=x" name nothing that can be written; the
  // sections and keys behind them still arrive.
  write_file(source_, "[A]\r\n=x\r\na=1\r\n[]\r\nq=2\r\n[B]\r\nb=2\r\n");
  ProgramRun run = merge();
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_file(target_), "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n");
}

}  // namespace
