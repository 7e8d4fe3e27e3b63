// The exit status of every command in both sets of statuses: found or done,
// nothing found or to do, refused by the host, and a usage error, each run
// once as the program has always answered and once with QUILL_STATUS=posix
// (0 done, 1 nothing, 2 usage, 3 host). Host refusals are injected by file
// services that fail where the case says.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "front/run_context.h"
#include "support/faulty_file_system.h"
#include "support/run_in_process.h"
#include "support/run_program.h"
#include "support/table_cases.h"

namespace quill::test {
namespace {

enum class Fault {
  none,
  read,  // the first read of a file fails
  unreadable,  // the first file opened for reading is there but may not be read
  lock,  // the directory of the file to change cannot be locked
};

// One row is one command line, run twice by the test on files in the same starting state. The
// arguments stay unexpanded here because the paths are known only once run_case has made its own
// directory.
struct StatusCase {
  // This becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  std::string name;
  std::vector<std::string> args;  // the marks below stand for the files
  Fault fault;
  int status;  // the program's own
  int posix;   // with QUILL_STATUS=posix
};

// GoogleTest finds this overload through the namespace of StatusCase and prints the row's name
// when a test fails. Without it the parameter, a pointer, would be shown as an address.
void PrintTo(const StatusCase* c, std::ostream* os) { *os << c->name; }

// The rows depend on these details: Title has a value, Empty is a key without one, Old stands only
// in a commented line, and Path occurs twice with different values. The commented line and the
// blank line are also what plain.ini lacks, so clean_up finds work here and none there.
const std::string profile_text =
    "[Main]\r\nTitle=Order Desk\r\nEmpty=\r\n;Old=1\r\nPath=a\r\nPath=b\r\n\r\n[Other]\r\nx=1\r\n";

// The marks in the arguments and the files they stand for.
struct Files {
  TempDir dir;
  // Only a whole word is a mark; nothing is replaced inside a longer word, which is why
  // "@{missing}" needs a line of its own. Any other word, such as "Main" or a misspelt mark, comes
  // back unchanged.
  std::string expand(const std::string& word) const {
    if (word == "{file}") return dir.file("app.ini");
    if (word == "{plain}") return dir.file("plain.ini");          // nothing to clean up
    if (word == "{headless}") return dir.file("headless.ini");    // no section at all
    if (word == "{source}") return dir.file("source.ini");
    if (word == "{script}") return dir.file("edits.txt");
    if (word == "{failing}") return dir.file("failing.txt");      // an edit that finds nothing
    if (word == "{unknown}") return dir.file("unknown.txt");      // an unknown command word
    // The constructor does not create this file, nor the missing response file below, so the rows
    // can ask for a path that does not exist.
    if (word == "{missing}") return dir.file("missing.ini");
    if (word == "@{missing}") return std::string("@").append(dir.file("missing.rsp"));
    return word;
  }
  // Writes every file the marks can name except the two missing ones, whichever of them the row
  // uses. A new mark needs its line in expand and, if its file is to exist, a line here.
  Files() {
    write_file(dir.file("app.ini"), profile_text);
    write_file(dir.file("plain.ini"), "[Main]\r\nk=1\r\n");
    write_file(dir.file("headless.ini"), "k=1\r\n");
    write_file(dir.file("source.ini"), "[Main]\r\nAdded=1\r\n");
    write_file(dir.file("edits.txt"), "write Main Title New\ndelete Main Path\n");
    // The first edit could be made, so it is the second one, which finds no commented key Nope,
    // that brings the status to 0, or 1 in POSIX terms. The script below is built the same way
    // around an unknown word, which gives 2 in both sets.
    write_file(dir.file("failing.txt"), "write Main Title New\nuncomment Main Nope\n");
    write_file(dir.file("unknown.txt"), "write Main Title New\nfrob Main Title\n");
  }
};

std::vector<StatusCase> status_cases() {
  const Fault none = Fault::none;
  const Fault read = Fault::read;
  const Fault lock = Fault::lock;
  const Fault unreadable = Fault::unreadable;
  std::vector<StatusCase> cases = {
      // --- Reads ---
      {"ReadFound", {"read", "{file}", "Main", "Title"}, none, 1, 0},
      {"ReadNotFound", {"read", "{file}", "Main", "Nope"}, none, 0, 1},
      {"ReadEmptyValue", {"read", "{file}", "Main", "Empty"}, none, 0, 1},
      {"ReadRefused", {"read", "{file}", "Main", "Title"}, read, 0, 3},
      {"ReadTooFew", {"read", "{file}", "Main"}, none, 3, 2},
      {"ReadSectionFound", {"read_section", "{file}", "Main"}, none, 1, 0},
      {"ReadSectionNotFound", {"read_section", "{file}", "Gone"}, none, 0, 1},
      {"ReadSectionRefused", {"read_section", "{file}", "Main"}, read, 0, 3},
      {"ReadSectionTooFew", {"read_section", "{file}"}, none, 3, 2},
      {"ListSectionsFound", {"list_sections", "{file}"}, none, 1, 0},
      {"ListSectionsNone", {"list_sections", "{headless}"}, none, 0, 1},
      {"ListSectionsRefused", {"list_sections", "{file}"}, read, 0, 3},
      {"ListSectionsTooFew", {"list_sections"}, none, 3, 2},
      {"ListKeysFound", {"list_keys", "{file}", "Main"}, none, 1, 0},
      {"ListKeysNone", {"list_keys", "{file}", "Gone"}, none, 0, 1},
      {"ListKeysRefused", {"list_keys", "{file}", "Main"}, read, 0, 3},
      {"ListKeysTooFew", {"list_keys", "{file}"}, none, 3, 2},
      {"ReadToEnvironmentFound", {"-e", "{file}", "Main", "Title", "TITLE"}, none, 1, 0},
      {"ReadToEnvironmentNotFound", {"-e", "{file}", "Main", "Nope", "TITLE"}, none, 0, 1},
      {"ReadToEnvironmentRefused", {"-e", "{file}", "Main", "Title", "TITLE"}, read, 0, 3},
      {"ReadToEnvironmentTooFew", {"-e", "{file}", "Main", "Title"}, none, 3, 2},
      {"ReadAllFound", {"read_all", "{file}", "Main", "Path"}, none, 1, 0},
      {"ReadAllEmptyValueIsFound", {"read_all", "{file}", "Main", "Empty"}, none, 1, 0},
      {"ReadAllNotFound", {"read_all", "{file}", "Main", "Nope"}, none, 0, 1},
      {"ReadAllRefused", {"read_all", "{file}", "Main", "Path"}, read, 0, 3},
      {"ReadAllTooFew", {"read_all", "{file}", "Main"}, none, 3, 2},
      {"ExistsSection", {"exists", "{file}", "Other"}, none, 1, 0},
      {"ExistsKeyWithEmptyValue", {"exists", "{file}", "Main", "Empty"}, none, 1, 0},
      {"ExistsNot", {"exists", "{file}", "Main", "Old"}, none, 0, 1},
      {"ExistsRefused", {"exists", "{file}", "Main"}, read, 0, 3},
      // The program's own statuses ignore a word too many; the POSIX ones don't.
      {"ExistsTooMany", {"exists", "{file}", "Main", "Title", "more"}, none, 1, 2},
      {"ExportFound", {"export_section", "{file}", "Main"}, none, 1, 0},
      {"ExportNothing", {"export_section", "{file}", "Gone"}, none, 0, 1},
      {"ExportRefused", {"export_section", "{file}", "Main"}, read, 0, 3},
      {"ExportTooFew", {"export_section", "{file}"}, none, 3, 2},
      // A file that is there but may not be read is a host failure; a
      // missing one holds nothing.
      {"ReadUnreadable", {"read", "{file}", "Main", "Title"}, unreadable, 0, 3},
      {"ReadMissingFile", {"read", "{missing}", "Main", "Title"}, none, 0, 1},
      {"ReadSectionUnreadable", {"read_section", "{file}", "Main"}, unreadable, 0, 3},
      {"ListSectionsUnreadable", {"list_sections", "{file}"}, unreadable, 0, 3},
      {"ListSectionsMissingFile", {"list_sections", "{missing}"}, none, 0, 1},
      {"ListKeysUnreadable", {"list_keys", "{file}", "Main"}, unreadable, 0, 3},
      {"ReadToEnvironmentUnreadable", {"-e", "{file}", "Main", "Title", "TITLE"}, unreadable, 0, 3},
      {"ReadAllUnreadable", {"read_all", "{file}", "Main", "Path"}, unreadable, 0, 3},
      {"ExistsUnreadable", {"exists", "{file}", "Main"}, unreadable, 0, 3},
      {"ExistsMissingFile", {"exists", "{missing}", "Main"}, none, 0, 1},
      {"ExportUnreadable", {"export_section", "{file}", "Main"}, unreadable, 0, 3},
      // --- Other runs ---
      {"Version", {"version"}, none, 1, 0},
      {"VersionTooMany", {"version", "x"}, none, 1, 2},
      {"UnknownCommand", {"frob", "{file}"}, none, 2, 2},
      {"ResponseFileNotOpened", {"@{missing}"}, none, 4, 2},
      // --- Changes that take something away: nothing to take is nothing done ---
      {"WriteCommentDone", {"write_comment", "{file}", "Main", "Title"}, none, 1, 0},
      {"WriteCommentNothing", {"write_comment", "{file}", "Main", "Nope"}, none, 1, 1},
      {"DeleteDone", {"delete", "{file}", "Main", "Title"}, none, 1, 0},
      {"DeleteNothing", {"delete", "{file}", "Main", "Nope"}, none, 1, 1},
      {"DeleteInAMissingFile", {"delete", "{missing}", "Main", "Title"}, none, 1, 1},
      {"RemoveDone", {"remove", "{file}", "Main", "Title"}, none, 1, 0},
      {"DeleteSectionDone", {"delete_section", "{file}", "Other"}, none, 1, 0},
      {"DeleteSectionNothing", {"delete_section", "{file}", "Gone"}, none, 1, 1},
      {"DeletePairDone", {"delete_pair", "{file}", "Main", "Path", "b"}, none, 1, 0},
      {"DeletePairNothing", {"delete_pair", "{file}", "Main", "Path", "zz"}, none, 1, 1},
      {"CommentPairDone", {"comment_pair", "{file}", "Main", "Path", "A"}, none, 1, 0},
      {"CommentPairNothing", {"comment_pair", "{file}", "Main", "Path", "zz"}, none, 1, 1},
      {"UncommentDone", {"uncomment", "{file}", "Main", "Old"}, none, 1, 0},
      {"UncommentNothing", {"uncomment", "{file}", "Main", "Title"}, none, 0, 1},
      {"UncommentPairDone", {"uncomment_pair", "{file}", "Main", "Old", "1"}, none, 1, 0},
      {"UncommentPairNothing", {"uncomment_pair", "{file}", "Main", "Old", "2"}, none, 0, 1},
      {"CleanUpDone", {"clean_up", "{file}"}, none, 1, 0},
      {"CleanUpNothing", {"clean_up", "{plain}"}, none, 1, 1},
      {"CleanUpMissingFile", {"clean_up", "{missing}"}, none, 0, 1},
      {"CleanUpRefused", {"clean_up", "{file}"}, lock, 0, 3},
      {"CleanUpTooFew", {"clean_up"}, none, 3, 2},
      // --- Renames: a name missing or taken already is nothing done ---
      {"RenameSectionDone", {"rename_section", "{file}", "Other", "Second"}, none, 1, 0},
      {"RenameSectionMissing", {"rename_section", "{file}", "Gone", "Second"}, none, 0, 1},
      {"RenameSectionTaken", {"rename_section", "{file}", "Other", "MAIN"}, none, 0, 1},
      {"RenameSectionRefused", {"rename_section", "{file}", "Other", "Second"}, lock, 0, 3},
      {"RenameSectionRefusedName", {"rename_section", "{file}", "Other", "a]b"}, none, 0, 2},
      {"RenameKeyDone", {"rename_key", "{file}", "Main", "Title", "Name"}, none, 1, 0},
      {"RenameKeyMissing", {"rename_key", "{file}", "Main", "Gone", "Name"}, none, 0, 1},
      {"RenameKeyTaken", {"rename_key", "{file}", "Main", "Title", "path"}, none, 0, 1},
      {"RenameKeyRefused", {"rename_key", "{file}", "Main", "Title", "Name"}, lock, 0, 3},
      {"RenameKeyRefusedName", {"rename_key", "{file}", "Main", "Title", "a=b"}, none, 0, 2},
      {"RenameKeyEmptyName", {"rename_key", "{file}", "Main", "Title", ""}, none, 0, 2},
      // --- Batches ---
      {"MergeDone", {"merge", "{file}", "{source}"}, none, 1, 0},
      {"MergeSourceWithoutSections", {"merge", "{file}", "{headless}"}, none, 0, 1},
      {"MergeRefused", {"merge", "{file}", "{source}"}, lock, 0, 3},
      {"MergeSourceUnreadable", {"merge", "{file}", "{source}"}, unreadable, 0, 3},
      {"MergeSourceMissing", {"merge", "{file}", "{missing}"}, none, 0, 1},
      {"MergeTooFew", {"merge", "{file}"}, none, 3, 2},
      {"ApplyDone", {"apply", "{file}", "{script}"}, none, 1, 0},
      {"ApplyAnEditFindsNothing", {"apply", "{file}", "{failing}"}, none, 0, 1},
      {"ApplyRefused", {"apply", "{file}", "{script}"}, lock, 0, 3},
      {"ApplyUnknownCommandInTheScript", {"apply", "{file}", "{unknown}"}, none, 2, 2},
      {"ApplyScriptMissing", {"apply", "{file}", "{missing}"}, none, 0, 2},
  };
  // The commands that add or change a value: done, refused by the host, a
  // refused key, too few arguments.
  for (const char* word : {"write", "write_quoted", "write_blind", "insert", "prepend", "append",
                           "write_pair"}) {
    std::string w = word;
    cases.push_back({w + "Done", {w, "{file}", "Main", "Title", "X"}, none, 1, 0});
    cases.push_back({w + "Refused", {w, "{file}", "Main", "Title", "X"}, lock, 0, 3});
    cases.push_back({w + "RefusedKey", {w, "{file}", "Main", "a=b", "X"}, none, 0, 2});
    cases.push_back({w + "TooFew", {w, "{file}", "Main", "Title"}, none, 3, 2});
  }
  // The pair is there already: what was asked holds.
  cases.push_back({"WritePairThere", {"write_pair", "{file}", "Main", "Path", "a"}, none, 1, 0});
  // The value is written all the same, though the program's status says 0.
  cases.push_back({"WriteEmptyValue", {"write", "{file}", "Main", "Title", ""}, none, 0, 0});
  // The removing commands refused, and their refused arguments.
  for (const char* word : {"write_comment", "delete", "remove", "uncomment"}) {
    std::string w = word;
    cases.push_back({w + "Refused", {w, "{file}", "Main", "Title"}, lock, 0, 3});
    cases.push_back({w + "RefusedKey", {w, "{file}", "Main", ";x"}, none, 0, 2});
    cases.push_back({w + "TooFew", {w, "{file}", "Main"}, none, 3, 2});
  }
  for (const char* word : {"delete_pair", "comment_pair", "uncomment_pair"}) {
    std::string w = word;
    cases.push_back({w + "Refused", {w, "{file}", "Main", "Old", "1"}, lock, 0, 3});
    cases.push_back({w + "RefusedValue", {w, "{file}", "Main", "Path", "a\nb"}, none, 0, 2});
  }
  cases.push_back({"DeleteSectionRefused", {"delete_section", "{file}", "Other"}, lock, 0, 3});
  cases.push_back({"DeleteSectionRefusedName", {"delete_section", "{file}", "a]"}, none, 0, 2});
  return cases;
}

// The test parameters are pointers to the elements of this table, so it has to live until the last
// test has run and must not change after it is built. Returning a copy would leave those pointers
// dangling.
const std::vector<StatusCase>& cases() {
  static const std::vector<StatusCase> table = status_cases();
  return table;
}

class StatusTable : public testing::TestWithParam<const StatusCase*> {};

ProgramRun run_case(const StatusCase& c, bool posix) {
  Files files;
  std::vector<std::string> args;
  for (const std::string& word : c.args) args.push_back(files.expand(word));
  std::unique_ptr<FaultyFileSystem> fs;
  switch (c.fault) {
    case Fault::none:
      fs = std::make_unique<FaultyFileSystem>();
      break;
    case Fault::read:
      fs = std::make_unique<FaultyFileSystem>("read", platform::HostError::other);
      break;
    case Fault::lock:
      fs = std::make_unique<FaultyFileSystem>("lock_directory", platform::HostError::permission);
      break;
    case Fault::unreadable:
      fs = std::make_unique<FaultyFileSystem>("open_read", platform::HostError::permission);
      break;
  }
  front::RunContext context = host_context(*fs, profile::NameRules::exact());
  context.posix_statuses = posix;
  return run_entry_in_process(args, context);
}

// The checks do not stop the test, so one failing row shows both sets at once, each with what its
// run wrote to standard error.
TEST_P(StatusTable, BothSetsOfStatuses) {
  const StatusCase& c = *GetParam();
  ProgramRun own = run_case(c, false);
  EXPECT_EQ(own.status, c.status) << own.err;
  ProgramRun posix = run_case(c, true);
  EXPECT_EQ(posix.status, c.posix) << posix.err;
}

// Each row becomes a test of its own, such as Statuses/StatusTable.BothSetsOfStatuses/ReadFound,
// and can be run alone with a filter. Without the function below the tests would be numbered, and
// a new row would shift those after it.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusTable, testing::ValuesIn(pointers_to(cases())),
                         [](const testing::TestParamInfo<const StatusCase*>& param) {
                           return param.param->name;
                         });

// A word too many is a usage error for a script reading the POSIX statuses:
// it is named, and nothing is done; the program's own statuses keep
// ignoring it.
TEST(PosixStatuses, AWordTooManyIsRefusedBeforeAnythingIsDone) {
  struct Case {
    std::vector<std::string> args;
    const char* line;
  };
  const Case cases[] = {
      {{"write", "{file}", "Main", "Title", "Order", "Desk"},
       "quill : the command 'write' takes 4 arguments, not 5; the command was not carried out.\n"},
      {{"exists", "{file}", "Main", "Title", "x"},
       "quill : the command 'exists' takes 2 or 3 arguments, not 4; the command was not carried "
       "out.\n"},
      {{"-d", "{file}", "Main", "Title", "x"},
       "quill : the command '-d' takes 3 arguments, not 4; the command was not carried out.\n"},
      {{"clean_up", "{file}", "x"},
       "quill : the command 'clean_up' takes 1 argument, not 2; the command was not carried "
       "out.\n"},
      {{"help", "x"},
       "quill : the command 'help' takes no arguments, not 1; the command was not carried out.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    Files files;
    std::vector<std::string> args;
    for (const std::string& word : c.args) args.push_back(files.expand(word));
    FaultyFileSystem fs;
    front::RunContext context = host_context(fs, profile::NameRules::exact());
    context.posix_statuses = true;
    ProgramRun run = run_entry_in_process(args, context);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(files.expand("{file}")), profile_text);
  }
}

// The runs without a command word show the help pages: a usage error to a
// script. Run as a user would, without a terminal.
TEST(PosixStatuses, HelpAndNoCommandWord) {
  struct Case {
    std::vector<std::string> args;
    int status;
    int posix;
  };
  TempDir dir;
  write_file(dir.file("empty.rsp"), "; no argument\r\n");
  const Case cases[] = {
      {{}, 0, 2},
      {{std::string("@").append(dir.file("empty.rsp"))}, 0, 2},
      {{"help"}, 1, 0},
      {{"-?"}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(run_quill(c.args).status, c.status);
    RunOptions posix;
    posix.environment = {"QUILL_STATUS=posix"};
    EXPECT_EQ(run_quill(c.args, posix).status, c.posix);
    // In any letter case.
    RunOptions upper;
    upper.environment = {"QUILL_STATUS=POSIX"};
    EXPECT_EQ(run_quill(c.args, upper).status, c.posix);
    // A value it does not take refuses the run with 2, a usage error to
    // either set of statuses: nothing of the command is done.
    RunOptions other;
    other.environment = {"QUILL_STATUS=sh"};
    ProgramRun refused = run_quill(c.args, other);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              "quill : QUILL_STATUS='sh' is not a value it takes (posix); the command was not "
              "carried out.\n");
  }
}

}  // namespace
}  // namespace quill::test
