// The commands for script authors as a user runs them: renames (alone,
// under both rule sets and inside apply), every value of a key, and the
// existence test; the built program on real files, its output, messages,
// exit status and the file's bytes afterwards.
#include <gtest/gtest.h>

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

// Shared by the tests below, so a change here shifts their expected texts too. Main has two lines
// of Path under the exact rules, "C:\ONE" with an indented continuation and an empty one at the
// end; "path = C:\TWO" has a blank before "=", which makes it a key of its own there and a third
// line of Path under the trim rules. The ";Path=old" line must never count as a value or be
// renamed. The CRLF ends let a byte comparison show whether an edit keeps line ends.
const std::string profile =
    "[Main] ; the first\r\nTitle=Order Desk\r\nPath=C:\\ONE\r\n  continued\r\n;Path=old\r\n"
    "path = C:\\TWO\r\nPath=\r\n\r\n[Other]\r\nx=1\r\n";

struct Expected {
  std::string out;
  std::string err;
  int status;
};

// Runs quill with the profile written as app.ini in a fresh directory,
// the words after the command word naming it "{file}".
struct ProfileRun {
  // Declared before path, whose initialiser calls it; members are built in this order. The
  // directory lives as long as the object, so a test can still look at the file and its neighbours
  // after the program has ended.
  TempDir dir;
  std::string path = dir.file("app.ini");
  ProgramRun run;
  // The words are taken by value because the placeholder is replaced in them: the caller's table
  // stays as it was and can be run again, as the existence test does with each case.
  ProfileRun(std::vector<std::string> args, const std::string& before, const RunOptions& options = {}) {
    write_file(path, before);
    // Only a word that is exactly "{file}" is replaced; one that merely contains it would reach
    // the program unchanged.
    for (std::string& word : args)
      if (word == "{file}") word = path;
    run = run_quill(args, options);
  }
  // Reads the file at the time of the call, so it shows what the run left rather than what was
  // written before it.
  std::string after() const { return read_file(path); }
};

// Leaves QUILL_RULES out, since a rule set named there would decide over QUILL_TRIM.
RunOptions trimmed() {
  RunOptions options;
  options.environment = {"QUILL_TRIM=1"};
  return options;
}

struct RenameCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  std::vector<std::string> args;
  bool trim;
  std::string after;  // equal to profile when nothing may change
  std::string err;    // with FILE for the file's path
  int status;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

// The parameterised tests are registered as "Rename/RenameCommands", the plain TESTs below as
// "RenameCommands", so a filter of "RenameCommands.*" runs only the plain ones.
class RenameCommands : public testing::TestWithParam<RenameCase> {};

TEST_P(RenameCommands, ChangeOnlyTheNameOrSayWhyNot) {
  const RenameCase& c = GetParam();
  ProfileRun r(c.args, profile, c.trim ? trimmed() : RunOptions{});
  EXPECT_EQ(r.after(), c.after);
  std::string err = c.err;
  // The path is known only once the directory exists, so the table holds a four-letter mark. Only
  // the first one is replaced, which allows one path in each message; an empty message is left
  // alone.
  if (std::size_t at = err.find("FILE"); at != std::string::npos) err.replace(at, 4, r.path);
  EXPECT_EQ(r.run.err, err);
  EXPECT_EQ(r.run.out, "");
  EXPECT_EQ(r.run.status, c.status);
  // Fails if the run leaves a scratch or backup file beside the profile.
  EXPECT_EQ(names_in(r.dir.path()), std::vector<std::string>{"app.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Rename, RenameCommands,
    testing::Values(
        RenameCase{"Section", {"rename_section", "{file}", "main", "Start"}, false,
                   "[Start] ; the first\r\nTitle=Order Desk\r\nPath=C:\\ONE\r\n  continued\r\n"
                   ";Path=old\r\npath = C:\\TWO\r\nPath=\r\n\r\n[Other]\r\nx=1\r\n",
                   "", 1},
        RenameCase{"SectionLongFormAnyCase", {"--RENAME_SECTION", "{file}", "Other", "Third"},
                   false,
                   "[Main] ; the first\r\nTitle=Order Desk\r\nPath=C:\\ONE\r\n  continued\r\n"
                   ";Path=old\r\npath = C:\\TWO\r\nPath=\r\n\r\n[Third]\r\nx=1\r\n",
                   "", 1},
        RenameCase{"SectionTaken", {"rename_section", "{file}", "Main", "OTHER"}, false, profile,
                   "quill : FILE was not changed: a section named 'OTHER' is there already.\n", 0},
        RenameCase{"SectionMissing", {"rename_section", "{file}", "Gone", "New"}, false, profile,
                   "quill : FILE was not changed: no section named 'Gone' is there.\n", 0},
        RenameCase{"SectionNewNameRefused", {"rename_section", "{file}", "Main", "a]b"}, false,
                   profile, "quill : FILE was not changed: the new section name holds ']'.\n", 0},
        RenameCase{"SectionOldNameRefused", {"rename_section", "{file}", "a\nb", "New"}, false,
                   profile, "quill : FILE was not changed: the section name holds a line feed.\n",
                   0},
        // The first line of the key is renamed; its continuation stays with it.
        RenameCase{"Key", {"rename_key", "{file}", "MAIN", "path", "Dir"}, false,
                   "[Main] ; the first\r\nTitle=Order Desk\r\nDir=C:\\ONE\r\n  continued\r\n"
                   ";Path=old\r\npath = C:\\TWO\r\nPath=\r\n\r\n[Other]\r\nx=1\r\n",
                   "", 1},
        RenameCase{"KeyTaken", {"rename_key", "{file}", "Main", "Title", "PATH"}, false, profile,
                   "quill : FILE was not changed: the section 'Main' has a key 'PATH' already.\n",
                   0},
        // Under the exact rules "path " (with its blank) is a name of its
        // own, replaced whole; under the trim rules it is a line of Path, so
        // Path is taken.
        RenameCase{"KeyExactBlankIsPartOfTheName", {"rename_key", "{file}", "Main", "path ", "Dir"},
                   false,
                   "[Main] ; the first\r\nTitle=Order Desk\r\nPath=C:\\ONE\r\n  continued\r\n"
                   ";Path=old\r\nDir= C:\\TWO\r\nPath=\r\n\r\n[Other]\r\nx=1\r\n",
                   "", 1},
        RenameCase{"KeyTrimTakenByAnotherSpelling", {"rename_key", "{file}", "Main", "Title", "path"},
                   true, profile,
                   "quill : FILE was not changed: the section 'Main' has a key 'path' already.\n",
                   0},
        RenameCase{"KeyTrimKeepsTheBlanks", {"rename_key", "{file}", " Main ", "Title ", " Name"},
                   true,
                   "[Main] ; the first\r\nName=Order Desk\r\nPath=C:\\ONE\r\n  continued\r\n"
                   ";Path=old\r\npath = C:\\TWO\r\nPath=\r\n\r\n[Other]\r\nx=1\r\n",
                   "", 1},
        RenameCase{"KeyNewKeyRefused", {"rename_key", "{file}", "Main", "Title", "[x"}, false,
                   profile, "quill : FILE was not changed: the new key begins with '['.\n", 0},
        RenameCase{"KeyNewKeyBlankRefusedExactly", {"rename_key", "{file}", "Main", "Title", " x"},
                   false, profile,
                   "quill : FILE was not changed: the new key begins with white space.\n", 0},
        RenameCase{"KeyMissing", {"rename_key", "{file}", "Other", "y", "z"},
                   false, profile,
                   "quill : FILE was not changed: the section 'Other' has no key 'y'.\n", 0}),
    [](const testing::TestParamInfo<RenameCase>& param) { return param.param.name; });

TEST(RenameCommands, InsideApplyAsOneByOne) {
  // Each line depends on those before it: "Start" exists only after the first, and "Dir" only
  // after the second. The quotes hold "C:\NEW ONE" together as one word and do not reach the file.
  const std::string script =
      "rename_section Main Start\n"
      "rename_key Start Path Dir\n"
      "write Start Dir \"C:\\NEW ONE\"\n"
      "rename_key start Title Name\n";
  TempDir dir;
  std::string applied = dir.file("applied.ini");
  std::string single = dir.file("single.ini");
  write_file(applied, profile);
  write_file(single, profile);
  write_file(dir.file("edits.txt"), script);
  ProgramRun run = run_quill({"apply", applied, dir.file("edits.txt")});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  // The same four edits as separate runs. The value needs no quotes here because it is already one
  // argument. A step that fails ends the test, since the later ones would look for names that were
  // never made.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"rename_section", single, "Main", "Start"},
                                             {"rename_key", single, "Start", "Path", "Dir"},
                                             {"write", single, "Start", "Dir", "C:\\NEW ONE"},
                                             {"rename_key", single, "start", "Title", "Name"}})
    ASSERT_EQ(run_quill(args).status, 1);
  // Equality alone would also hold if both ways went wrong alike, so the text is then compared
  // with a literal one.
  EXPECT_EQ(read_file(applied), read_file(single));
  // The rename keeps the line that continues Path; the write of Dir then
  // replaces both, as any write of a key does.
  EXPECT_EQ(read_file(applied),
            "[Start] ; the first\r\nName=Order Desk\r\nDir=C:\\NEW ONE\r\n"
            ";Path=old\r\npath = C:\\TWO\r\nPath=\r\n\r\n[Other]\r\nx=1\r\n");
}

TEST(RenameCommands, InsideApplyATakenNameOrARefusedOneChangesNothing) {
  struct Case {
    const char* script;
    bool trim;
    const char* err;
    int status;
  };
  const Case cases[] = {
      {"write Main Title New\nrename_section Main other\n", false,
       "quill : line 2 of the script: a section named 'other' is there already; nothing was "
       "changed\n",
       0},
      // The key is taken only by the edit before.
      {"write Main Name x\nrename_key Main Title name\n", false,
       "quill : line 2 of the script: the section 'Main' has a key 'name' already; nothing was "
       "changed\n",
       0},
      {"rename_key Main Title path\n", true,
       "quill : line 1 of the script: the section 'Main' has a key 'path' already; nothing was "
       "changed\n",
       0},
      {"rename_key Main Title a=b\n", false, "quill : line 1 of the script: the new key holds '='\n",
       0},
      {"rename_section Main \"\"\n", false,
       "quill : line 1 of the script: the new section name is empty; nothing was changed\n", 0},
      {"rename_section Main\n", false,
       "quill : line 1 of the script: the command 'rename_section' needs more arguments\n", 3},
      {"rename_key Main Title Name More\n", false,
       "quill : line 1 of the script: the command 'rename_key' takes 3 arguments, not 4\n", 0},
      // A rename that finds nothing fails as it does alone.
      {"rename_section Gone New\n", false,
       "quill : line 1 of the script: no section named 'Gone' is there; nothing was changed\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    std::string path = dir.file("app.ini");
    write_file(path, profile);
    write_file(dir.file("edits.txt"), c.script);
    ProgramRun run =
        run_quill({"apply", path, dir.file("edits.txt")}, c.trim ? trimmed() : RunOptions{});
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(read_file(path), profile);
  }
}

TEST(ReadAll, EveryValueOnItsOwnLine) {
  struct Case {
    std::vector<std::string> args;
    bool trim;
    std::string out;
    int status;
  };
  // An empty value still prints its line end: under the exact rules Path gives "C:\ONE" and then
  // an empty line, and the trim rules put "C:\TWO" between them. The continuation text is not part
  // of the output. A missing key or section prints nothing and gives status 0, which sets it apart
  // from an empty value.
  const Case cases[] = {
      // The commented line and "path " (another key) are no lines of Path.
      {{"read_all", "{file}", "main", "PATH"}, false, "C:\\ONE\n\n", 1},
      {{"read_all", "{file}", "Main", "Path"}, true, "C:\\ONE\nC:\\TWO\n\n", 1},
      {{"read_all", "{file}", "Main", "Title"}, false, "Order Desk\n", 1},
      {{"read_all", "{file}", "Main", "Gone"}, false, "", 0},
      {{"read_all", "{file}", "Gone", "Path"}, false, "", 0},
      // Words beyond the key are ignored, as by read.
      {{"read_all", "{file}", "Other", "x", "more"}, false, "1\n", 1},
  };
  for (const Case& c : cases) {
    // Reads the fourth word without a check, so each case needs a section and a key.
    SCOPED_TRACE(c.args[2] + "/" + c.args[3]);
    ProfileRun r(c.args, profile, c.trim ? trimmed() : RunOptions{});
    EXPECT_EQ(r.run.out, c.out);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.run.status, c.status);
  }
}

TEST(Exists, StatusAloneTellsAndNothingIsPrinted) {
  struct Case {
    std::vector<std::string> args;
    int status;
    // The status under QUILL_STATUS=posix, where 0 means found and 1 not found, the reverse of the
    // program's own.
    int posix;
  };
  const Case cases[] = {
      {{"exists", "{file}", "main"}, 1, 0},
      {{"exists", "{file}", "Gone"}, 0, 1},
      {{"exists", "{file}", "Main", "TITLE"}, 1, 0},
      {{"exists", "{file}", "Main", "Gone"}, 0, 1},
      {{"exists", "{file}", "Other", "Title"}, 0, 1},
      {{"exists", "{file}", "Main", "Path"}, 1, 0},
  };
  for (const Case& c : cases) {
    // A case that asks only for a section has three words, so the key is read only when there is a
    // fourth.
    SCOPED_TRACE(c.args.size() > 3 ? c.args[2] + "/" + c.args[3] : c.args[2]);
    ProfileRun own(c.args, profile);
    EXPECT_EQ(own.run.out, "");
    EXPECT_EQ(own.run.err, "");
    EXPECT_EQ(own.run.status, c.status);
    RunOptions posix;
    posix.environment = {"QUILL_STATUS=posix"};
    // A second run on a file of its own, with the same words and only the status convention
    // changed.
    ProfileRun shell(c.args, profile, posix);
    EXPECT_EQ(shell.run.out, "");
    EXPECT_EQ(shell.run.status, c.posix);
  }
  // An empty value is there; a missing file holds nothing.
  ProfileRun empty({"exists", "{file}", "Main", "path"}, "[Main]\r\npath=\r\n");
  EXPECT_EQ(empty.run.status, 1);
  // The program is run directly here because ProfileRun always writes the file first.
  TempDir dir;
  EXPECT_EQ(run_quill({"exists", dir.file("missing.ini"), "Main"}).status, 0);
}

// A dry run of a script that would leave a new file with no text says so:
// no diff can show an empty file made, and a silent run would look like
// no change at all. The real run makes the empty file.
TEST(DryRunOutput, AScriptThatWouldMakeAnEmptyNewFileSaysSo) {
  TempDir dir;
  const std::string file = dir.file("new.ini");
  write_file(dir.file("edits.txt"), "write Main Title x\ndelete_section Main\n");
  RunOptions dry;
  dry.environment = {"QUILL_DRY_RUN=1"};
  ProgramRun shown = run_quill({"apply", file, dir.file("edits.txt")}, dry);
  EXPECT_EQ(shown.out, "# " + file + " would be created as an empty file.\n");
  EXPECT_EQ(shown.err, "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"edits.txt"});
  // A script that makes no file shows nothing.
  write_file(dir.file("deletes.txt"), "delete Main Title\n");
  ProgramRun none = run_quill({"apply", file, dir.file("deletes.txt")}, dry);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "");
  ProgramRun real = run_quill({"apply", file, dir.file("edits.txt")});
  EXPECT_EQ(real.status, shown.status);
  EXPECT_EQ(read_file(file), "");
}

}  // namespace
