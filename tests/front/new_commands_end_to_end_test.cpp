// The listing, uncomment and apply commands as a user runs them: the built
// program on real files, its output, messages, exit status and the file's
// bytes afterwards. apply is held against the same commands run one by one.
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

// The starting profile of most tests below. Tests that expect no change compare the file with it
// byte for byte.
const std::string base = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";

// args begins with the command word and holds whatever follows the file after it. The test puts
// the path in between, because it is known only once the temporary directory exists.
struct ListCase {
  std::string name;
  std::vector<std::string> args;      // after the command word and the file
  std::optional<std::string> before;  // none: the file is missing
  std::string out;
  int status;
};

// googletest finds this by argument type and prints the case's name in a failure message instead
// of a dump of its members.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListTable : public testing::TestWithParam<ListCase> {};

TEST_P(ListTable, PrintsTheNamesOnePerLine) {
  const ListCase& c = GetParam();
  TempDir dir;
  std::string path = dir.file("p.ini");
  if (c.before) write_file(path, *c.before);
  std::vector<std::string> args = {c.args[0], path};
  // Turns {"list_keys", "S"} into list_keys, the path, S. args must not be empty, since its first
  // entry is taken unconditionally.
  args.insert(args.end(), c.args.begin() + 1, c.args.end());
  ProgramRun run = run_quill(args);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, c.status);
}

// Only a "[" in the first column starts a header, so "; [c]" and " [d]" are passed over. Text
// after the "]" is ignored, "[]" gives an empty name and therefore an empty output line, and "[b"
// counts as b although it isn't closed.
const std::string sections =
    "; [c]\r\nk=0\r\n[a]\r\nx=1\r\n [d]\r\n[A]x\r\n[]\r\n[b\r\n[a]\r\n";
// [T] appears twice with one key each, so a listing that went on into the second section would
// print t two times. [E] has nothing but a commented key, which makes it a section that exists but
// lists nothing.
const std::string keys =
    "[T]\r\nt=0\r\n[S]\r\nb=1\r\na=2\r\nB=3\r\n=x\r\n k=4\r\n;c=5\r\nbare\r\nv = 6\r\n[T]\r\nt=1\r\n[E]\r\n;e=1\r\n";

// The function at the end turns a case's name into part of the test's name. googletest accepts
// only letters, digits and underscores there and no name twice within the suite, so a new case
// needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(
    List, ListTable,
    testing::Values(
        // Every header line in file order, twins and empty names included.
        ListCase{"Sections", {"list_sections"}, sections, "a\nA\n\nb\na\n", 1},
        ListCase{"SectionsLongForm", {"--LIST_SECTIONS"}, base, "A\nB\n", 1},
        ListCase{"SectionsNone", {"list_sections"}, "x=1\r\n; [c]\r\n", "", 0},
        ListCase{"SectionsEmptyFile", {"list_sections"}, "", "", 0},
        ListCase{"SectionsMissingFile", {"list_sections"}, std::nullopt, "", 0},
        // The keys read_section shows: twins, a blank before "=" kept, an
        // empty name passed over, comments, indents and bare keys not.
        ListCase{"Keys", {"list_keys", "S"}, keys, "b\na\nB\nv \n", 1},
        ListCase{"KeysSectionCaseIgnored", {"list_keys", "s"}, keys, "b\na\nB\nv \n", 1},
        ListCase{"KeysFirstSectionOfTheName", {"list_keys", "T"}, keys, "t\n", 1},
        ListCase{"KeysSectionWithoutKeys", {"list_keys", "E"}, keys, "", 0},
        ListCase{"KeysSectionMissing", {"list_keys", "N"}, keys, "", 0},
        ListCase{"KeysMissingFile", {"list_keys", "S"}, std::nullopt, "", 0}),
    [](const testing::TestParamInfo<ListCase>& param) { return param.param.name; });

TEST(NewCommands, TooFewArgumentsAndNoShortForms) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, base);
  // list_keys needs the section after the file.
  ProgramRun run = run_quill({"list_keys", path});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err,
            "\nquill : The command 'list_keys' needs more arguments than what's supplied...\n"
            "Enter quill' alone to get help.\n");
  // One argument short: uncomment_pair also needs the value that tells equal keys apart.
  run = run_quill({"uncomment_pair", path, "A", "x"});
  EXPECT_EQ(run.status, 3);
  // Letters no command had stay unknown.
  for (const char* word : {"-l", "k", "/u", "-y"}) {
    SCOPED_TRACE(word);
    // Three arguments follow each word, and status 2 shows that the word itself is refused, not
    // the number of arguments.
    EXPECT_EQ(run_quill({word, path, "A", "x"}).status, 2);
  }
  EXPECT_EQ(read_file(path), base);
}

// As in ListCase, args starts with the command word and the file is put in after it. The default
// for input lets a case that needs no standard input leave it out.
struct UncommentCase {
  std::string name;
  std::vector<std::string> args;  // after the command word and the file
  std::string before;
  std::string after;
  int status;
  std::optional<std::string> input = {};
};

void PrintTo(const UncommentCase& c, std::ostream* os) { *os << c.name; }

class UncommentCommand : public testing::TestWithParam<UncommentCase> {};

TEST_P(UncommentCommand, ChangesTheFileAndReportsIt) {
  const UncommentCase& c = GetParam();
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, c.before);
  std::vector<std::string> args = {c.args[0], path};
  args.insert(args.end(), c.args.begin() + 1, c.args.end());
  RunOptions options;
  options.input = c.input;
  ProgramRun run = run_quill(args, options);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_file(path), c.after);
}

// uncomment takes the ";" from every commented line of the key: x=1 and x=3 come back. "; x=2"
// stays, as a blank stands between the ";" and the name. uncomment_pair also compares the value,
// without regard to case, and leaves the spelling in the file alone: asked for B, it restores x=b.
// A "-" in the value's place is replaced by a word from standard input, here a.
INSTANTIATE_TEST_SUITE_P(
    Uncomment, UncommentCommand,
    testing::Values(
        UncommentCase{"Key", {"uncomment", "a", "X"}, "[A]\r\n;x=1\r\n; x=2\r\n;x=3\r\n",
                      "[A]\r\nx=1\r\n; x=2\r\nx=3\r\n", 1},
        UncommentCase{"KeyNotFound", {"uncomment", "A", "y"}, "[A]\r\n;x=1\r\n", "[A]\r\n;x=1\r\n", 0},
        UncommentCase{"Pair", {"uncomment_pair", "A", "x", "B"}, "[A]\r\n;x=a\r\n;x=b\r\n",
                      "[A]\r\n;x=a\r\nx=b\r\n", 1},
        UncommentCase{"PairValueFromStandardInput", {"uncomment_pair", "A", "x", "-"},
                      "[A]\r\n;x=a\r\n;x=b\r\n", "[A]\r\nx=a\r\n;x=b\r\n", 1, " a\n"},
        UncommentCase{"PairNotFound", {"uncomment_pair", "A", "x", "c"}, "[A]\r\n;x=a\r\n",
                      "[A]\r\n;x=a\r\n", 0}),
    [](const testing::TestParamInfo<UncommentCase>& param) { return param.param.name; });

TEST(NewCommands, UncommentOfAMissingFileCreatesNothing) {
  TempDir dir;
  EXPECT_EQ(run_quill({"uncomment", dir.file("p.ini"), "A", "x"}).status, 0);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// --- apply ---

// One script line from its words, quoting those that need it.
std::string script_line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& w : words) {
    if (!line.empty()) line += ' ';
    // An empty word has to be written as "", or it would vanish from the line and the command
    // would get one argument less.
    if (w.empty() || w.find_first_of(" \t\"") != std::string::npos) {
      line += '"';
      // Inside quotes a quote is written twice: say "hi" now becomes "say ""hi"" now". Backslashes
      // are copied as they are. Line breaks have no such form, so words must not contain one.
      for (char c : w) line += c == '"' ? std::string("\"\"") : std::string(1, c);
      line += '"';
    } else {
      line += w;
    }
  }
  return line;
}

struct ScriptCase {
  std::string name;
  std::optional<std::string> before;  // none: the profile is missing
  // Each edit leaves out the file, because a script line doesn't name it; apply gets it once for
  // the whole script.
  std::vector<std::vector<std::string>> edits;  // command word and its arguments after the file
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

// Two copies of one profile take the two routes: single.ini is edited by one program run per
// command, batch.ini by one run with the script. The expected bytes are whatever the single
// commands produce, so a case lists only edits.
class ApplyTable : public testing::TestWithParam<ScriptCase> {};

// The script applied in one run leaves the bytes the commands leave when run
// one after the other.
TEST_P(ApplyTable, GivesTheFileOfTheCommandsRunOneByOne) {
  const ScriptCase& c = GetParam();
  TempDir dir;
  std::string single = dir.file("single.ini");
  std::string batch = dir.file("batch.ini");
  std::string script = dir.file("edits.txt");
  if (c.before) {
    write_file(single, *c.before);
    write_file(batch, *c.before);
  }
  std::string text;
  for (const auto& edit : c.edits) {
    std::vector<std::string> args = {edit[0], single};
    args.insert(args.end(), edit.begin() + 1, edit.end());
    // Every edit has to succeed on its own, since a line reporting 0 would make apply reject the
    // whole script and leave nothing to compare. The assertion ends the case at once and shows the
    // edit in script form.
    ASSERT_EQ(run_quill(args).status, 1) << script_line(edit);
    text += script_line(edit) + "\n";
  }
  write_file(script, text);
  ProgramRun run = run_quill({"apply", batch, script});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  // Also shows that neither route leaves an extra file behind in the directory.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"batch.ini", "edits.txt", "single.ini"}));
  EXPECT_EQ(read_file(batch), read_file(single));
}

// The order of edits inside a case matters. y is commented out before it is uncommented, as
// uncomment reports 0 when it finds no such line, and section A is deleted only after the edits to
// its x. In MissingFileCreated the first command is a delete on a file that doesn't exist yet,
// which still has to report 1.
INSTANTIATE_TEST_SUITE_P(
    Apply, ApplyTable,
    testing::Values(
        ScriptCase{"NewSections", base, {{"write", "N", "k", "v"}, {"-w", "M", "a", "b"}, {"write", "n", "K2", "w"}}},
        ScriptCase{"KeyWrittenTwice", base,
                   {{"write", "A", "x", "5"}, {"write", "A", "X", "6"}, {"write_quoted", "a", "x", "a b"}}},
        ScriptCase{"DeleteOfAKeyAddedEarlier", base,
                   {{"write", "A", "new", "1"}, {"delete", "A", "new"}, {"remove", "B", "y"}}},
        ScriptCase{"MissingFileCreated", std::nullopt,
                   {{"delete", "S", "k"}, {"write", "S", "k", "v"}, {"append", "S", "k", ";w"}}},
        ScriptCase{"QuotesBlanksAndBackslashes", base,
                   {{"write", "My Section", "the key", "say \"hi\" now"},
                    {"write", "A", "dir", "C:\\DATA\\"},
                    {"write", "A", "q", "\"\""},
                    {"write_pair", "A", "p", "a\tb"}}},
        ScriptCase{"EveryEditingCommand", base + "[C]\r\nc=1\r\nc=2\r\n",
                   {{"insert", "A", "x", "0;"}, {"-p", "A", "x", "1;"}, {"/a", "A", "x", ";9"},
                    {"-b", "B", "y", "b"}, {"-q", "B", "z", "q"}, {"write_pair", "C", "c", "3"},
                    {"delete_pair", "C", "c", "1"}, {"comment_pair", "C", "c", "2"},
                    {"-c", "B", "y"}, {"uncomment", "B", "y"}, {"uncomment_pair", "C", "c", "2"},
                    {"--DELETE_SECTION", "A"}, {"-d", "C", "c"}}}),
    [](const testing::TestParamInfo<ScriptCase>& param) { return param.param.name; });

TEST(Apply, SkipsCommentsAndBlankLinesAndReadsStandardInput) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, base);
  // Blanks and tabs in any number separate words, and a line is a comment only if its first
  // character after them is ";". Hence ;not-a-comment is an ordinary value. The quotes keep both
  // blanks of "a  b", and lines may end in CR LF.
  const std::string script =
      "; set the title\r\n\r\n   \t\r\n  ; indented comment\r\n\twrite\tA  x \"a  b\"\r\n"
      "write B y ;not-a-comment\r\n";
  RunOptions options;
  options.input = script;
  // For apply, the "-" stands in the script's place, as the second argument, and the whole of
  // standard input is read, not just one word.
  ProgramRun run = run_quill({"apply", path, "-"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(path), "[A]\r\nx=a  b\r\n\r\n[B]\r\ny=;not-a-comment\r\n");
}

TEST(Apply, ScriptOfOnlyCommentsChangesNothing) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  std::string script = dir.file("s.txt");
  write_file(script, "; nothing\n\n");
  EXPECT_EQ(run_quill({"apply", path, script}).status, 1);
  // A script without edits succeeds, yet the missing profile is not created.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"s.txt"});
}

struct FailingScript {
  std::string name;
  std::string script;
  int status;
  std::string err;
};

void PrintTo(const FailingScript& c, std::ostream* os) { *os << c.name; }

// Shared by failures found while reading a line and those found while carrying it out. Both must
// leave the profile as it was, even when earlier lines were valid.
class ApplyFailure : public testing::TestWithParam<FailingScript> {};

// Any failing line: nothing changes, one message names the line and why.
TEST_P(ApplyFailure, LeavesTheFileUntouchedAndNamesTheLine) {
  const FailingScript& c = GetParam();
  TempDir dir;
  std::string path = dir.file("p.ini");
  std::string script = dir.file("s.txt");
  write_file(path, base);
  write_file(script, c.script);
  ProgramRun run = run_quill({"apply", path, script});
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(run.out, "");
  // Where good comes first, its edits would show here if the lines before the failing one had been
  // saved.
  EXPECT_EQ(read_file(path), base);
  EXPECT_EQ((names_in(dir.path())), (std::vector<std::string>{"p.ini", "s.txt"}));
}

const std::string good = "write A x 5\n; fine\nwrite N k v\n";

INSTANTIATE_TEST_SUITE_P(
    Apply, ApplyFailure,
    testing::Values(
        FailingScript{"UnknownCommand", good + "frob A x\n", 2,
                      "quill : line 4 of the script: I don't understand the command 'frob'\n"},
        FailingScript{"TooFewArguments", good + "write A x\n", 3,
                      "quill : line 4 of the script: the command 'write' needs more arguments\n"},
        FailingScript{"CommandThatDoesNotEdit", "read A x\n" + good, 0,
                      "quill : line 1 of the script: the command 'read' can't be applied\n"},
        FailingScript{"ApplyInsideApply", good + "apply other.txt\n", 0,
                      "quill : line 4 of the script: the command 'apply' can't be applied\n"},
        FailingScript{"EmptyValueReportsZero", good + "write A y \"\"\n", 0,
                      "quill : line 4 of the script: the value is empty; nothing was changed\n"},
        FailingScript{"NothingToUncomment", good + "uncomment A x\nwrite A z 1\n", 0,
                      "quill : line 4 of the script: the section 'A' has no commented-out key "
                      "'x'; nothing was changed\n"},
        FailingScript{"UnclosedQuote", good + "write A x \"open\n", 0,
                      "quill : line 4 of the script: a quoted argument has no closing quote\n"},
        FailingScript{"TextAfterQuote", "write A x \"a\"b\n", 0,
                      "quill : line 1 of the script: a closing quote is not followed by a blank "
                      "or the line end\n"}),
    [](const testing::TestParamInfo<FailingScript>& param) { return param.param.name; });

TEST(Apply, MissingScriptChangesNothing) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, base);
  ProgramRun run = run_quill({"apply", path, dir.file("none.txt")});
  EXPECT_EQ(run.status, 0);
  // The message repeats the script's path as it was given, so the expected text has to be built at
  // run time.
  EXPECT_EQ(run.err, "quill : can't read the script '" + dir.file("none.txt") +
                         "'; nothing was changed\n");
  EXPECT_EQ(read_file(path), base);
}

// A merge whose target can't be replaced reports 0 now, and writes nothing.
TEST(Merge, TargetThatCannotBeReplacedGivesZero) {
  TempDir dir;
  std::string source = dir.file("source.ini");
  write_file(source, "[A]\r\nx=1\r\n");
  std::string target = dir.file("target");
  // A directory in the target's place is something a merged file can't replace. Without it the
  // test would check an ordinary merge, hence the assertion.
  ASSERT_TRUE(std::filesystem::create_directory(target));
  ProgramRun run = run_quill({"merge", target, source});
  EXPECT_EQ(run.status, 0);
  // No half-written file may remain, neither beside the target nor, as the next line checks,
  // inside it.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"source.ini", "target"}));
  EXPECT_TRUE(names_in(target).empty());
  // A source without a value to copy still reports its headers, as before.
  write_file(source, "[A]\r\nx=\r\n");
  // The only key has an empty value, so there is nothing to put into the target and the directory
  // in its place doesn't matter.
  EXPECT_EQ(run_quill({"merge", target, source}).status, 1);
}

}  // namespace
