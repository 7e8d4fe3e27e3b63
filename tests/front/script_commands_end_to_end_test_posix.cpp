// The script author's commands with the host's own tools: a section
// exported and evaluated by a real sh, and the dry run's diff applied by the
// real patch, which must give the file the command itself writes, while the
// dry run changes nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/table_cases.h"

namespace quill::test {
namespace {

const char* const shell_program = "/bin/sh";
const char* const patch_program = "/usr/bin/patch";

// The values arrive byte for byte; names the shell can't take are skipped
// with one line each, the rest still evaluated.
TEST(ExportSection, EvaluatedByARealShell) {
  if (access(shell_program, X_OK) != 0) GTEST_SKIP() << shell_program << " is not installed";
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path,
             "[Other]\r\nplain=wrong section\r\n"
             "[Main]\r\n"
             "plain=Order Desk\r\n"
             "quoted=it's 'quoted' \"twice\"\r\n"
             "blanks=  two  blanks\tand a tab  \r\n"
             "dollar=$HOME ${PATH} $(id) $1 $\r\n"
             "backquote=`id` `\r\n"
             "backslash=C:\\DATA\\ \\n \\\\\r\n"
             "empty=\r\n"
             "Plain=the second line of plain\r\n"
             "font.size=12\r\n"
             "1st=first\r\n"
             ";hidden=1\r\n"
             "semicolon=a; echo injected; b && c | d > e\r\n");
  const std::vector<std::string> names = {"plain", "quoted", "blanks", "dollar", "backquote",
                                          "backslash", "empty", "semicolon"};
  // The value of each as read (leading blanks go, trailing ones stay).
  const std::vector<std::string> values = {"Order Desk",
                                           "it's 'quoted' \"twice\"",
                                           "two  blanks\tand a tab  ",
                                           "$HOME ${PATH} $(id) $1 $",
                                           "`id` `",
                                           "C:\\DATA\\ \\n \\\\",
                                           "",
                                           "a; echo injected; b && c | d > e"};
  struct Case {
    std::string prefix;
    std::vector<std::string> extra;  // variables set only with this prefix
    std::string err;
  };
  const Case cases[] = {
      {"",
       {},
       "quill : the key 'font.size' was not exported: a variable name cannot hold '.'.\n"
       "quill : the key '1st' was not exported: a variable name cannot begin with '1'.\n"},
      {"APP_",
       {"1st"},
       "quill : the key 'font.size' was not exported as 'APP_font.size': a variable name cannot "
       "hold '.'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("prefix " + c.prefix);
    std::string printed;
    for (const std::string& name : names) printed += " \"$" + c.prefix + name + "\"";
    for (const std::string& name : c.extra) printed += " \"$" + c.prefix + name + "\"";
    // With the POSIX statuses, as set -e needs them.
    std::string command =
        "QUILL_STATUS=posix '" + std::string(QUILL_BINARY) + "' export_section '" + path + "' Main";
    if (!c.prefix.empty()) command += " " + c.prefix;
    // As a script would: the output of a command substitution, evaluated.
    const std::string script = "set -eu\nout=$(" + command + ")\neval \"$out\"\nprintf '%s\\0'" +
                               printed + "\n";
    ProgramRun run = run_program(shell_program, {"sh", "-c", script});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    std::vector<std::string> got;
    for (std::size_t at = 0; at < run.out.size();) {
      std::size_t end = run.out.find('\0', at);
      ASSERT_NE(end, std::string::npos);
      got.push_back(run.out.substr(at, end - at));
      at = end + 1;
    }
    std::vector<std::string> expected = values;
    if (!c.extra.empty()) expected.push_back("first");
    EXPECT_EQ(got, expected);
  }
}

// A profile cannot choose what the script that evaluates its section runs
// next: a key that names a variable of the shell or of the programs it
// starts is skipped with its line, a read-only one no longer ends the
// script, and the rest arrive. A prefix that makes every name another one
// exports them all; one that completes such a name does not.
TEST(ExportSection, KeysTheShellReadsItselfAreNotExported) {
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path,
             "[Main]\r\n"
             "PATH=/nowhere\r\n"
             "IFS=x\r\n"
             "UID=0\r\n"
             "LD_PRELOAD=/tmp/evil.so\r\n"
             "PS4=$(touch pwned)\r\n"
             "PWD=/\r\n"
             "Title=Order Desk\r\n");
  const std::string why = ": the shell or the programs it starts read that variable themselves.\n";
  struct Case {
    std::string prefix;
    std::string err;
    std::string printed;  // the variables the script prints, after ls has run
    std::string out;
  };
  const Case cases[] = {
      {"",
       "quill : the key 'PATH' was not exported" + why + "quill : the key 'IFS' was not exported" +
           why + "quill : the key 'UID' was not exported" + why +
           "quill : the key 'LD_PRELOAD' was not exported" + why +
           "quill : the key 'PS4' was not exported" + why + "quill : the key 'PWD' was not exported" +
           why,
       " \"$Title\"", "Order Desk\n"},
      {"APP_", "", " \"$APP_PATH\" \"$APP_UID\" \"$APP_PWD\" \"$APP_Title\"",
       "/nowhere\n0\n/\nOrder Desk\n"},
      {"OLD", "quill : the key 'PWD' was not exported as 'OLDPWD'" + why,
       " \"$OLDTitle\" \"$OLDPATH\"", "Order Desk\n/nowhere\n"},
  };
  for (const char* shell : {"/bin/sh", "/bin/bash"}) {
    if (access(shell, X_OK) != 0) continue;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shell) + " prefix " + c.prefix);
      std::string command = "'" + std::string(QUILL_BINARY) + "' export_section '" + path +
                            "' Main " + c.prefix;
      // PATH must still find ls after the eval, a trace must not run what
      // PS4 holds, and set -u ends the script at an unset variable.
      const std::string script = "set -eu\ncd '" + dir.path() + "'\neval \"$(" + command +
                                 ")\"\nls >/dev/null\n(set -x; :) 2>/dev/null\nprintf '%s\\n'" +
                                 c.printed + "\n";
      ProgramRun run = run_program(shell, {shell, "-c", script});
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, c.out);
      EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
    }
  }
}

// A value with a line end never reaches a profile through quill, so no
// export holds one: the write that would put it there is refused.
TEST(ExportSection, AValueWithALineEndIsRefusedBeforeItIsWritten) {
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path, "[Main]\r\nTitle=Order Desk\r\n");
  for (const char* value : {"one\ntwo", "one\rtwo"}) {
    ProgramRun written = run_quill({"write", path, "Main", "lines", value});
    EXPECT_EQ(written.status, 0);
    EXPECT_NE(written.err, "");
  }
  ProgramRun exported = run_quill({"export_section", path, "Main"});
  EXPECT_EQ(exported.out, "Title='Order Desk'\n");
}

TEST(ExportSection, StatusesAndWhatIsPrinted) {
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path, "[Main]\r\nTitle=Order Desk\r\n[Bad]\r\na.b=1\r\n[Empty]\r\n");
  ProgramRun found = run_quill({"export_section", path, "main"});
  EXPECT_EQ(found.out, "Title='Order Desk'\n");
  EXPECT_EQ(found.status, 1);
  // Nothing could be exported: as nothing found.
  ProgramRun bad = run_quill({"export_section", path, "Bad"});
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "quill : the key 'a.b' was not exported: a variable name cannot hold '.'.\n");
  EXPECT_EQ(bad.status, 0);
  for (const char* section : {"Empty", "Gone"}) {
    ProgramRun none = run_quill({"export_section", path, section});
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.status, 0);
  }
}

// A key repeated in the section is exported once, with the value of its
// first line, as a read gives it; later lines of the name, in any case,
// would override it when the output is evaluated.
TEST(ExportSection, ARepeatedKeyIsExportedOnceWithItsFirstValue) {
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path, "[Main]\r\nTitle=first\r\nPort=1\r\nTITLE=second\r\ntitle=third\r\n");
  ProgramRun exported = run_quill({"export_section", path, "Main"});
  EXPECT_EQ(exported.out, "Title='first'\nPort='1'\n");
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(exported.status, 1);
}

// --- The dry run ---

struct DryRunCase {
  std::string name;
  std::vector<std::string> args;  // "{file}" names the profile, "{other}" a second file
  std::optional<std::string> before;  // none: the profile is missing
  bool trim = false;
};

void PrintTo(const DryRunCase* c, std::ostream* os) { *os << c->name; }

const std::string base =
    "\xEF\xBB\xBF[Main]\r\nTitle=Order Desk\r\n; note\r\nPath=a\r\nPath=b\r\n  more\r\n\r\n"
    "[Other]\nx=1\ny = 2\n\n[Last]\r\nk=v";

std::vector<DryRunCase> dry_run_cases() {
  std::vector<DryRunCase> cases = {
      {"Write", {"write", "{file}", "Main", "Title", "New"}, base},
      {"WriteNewSection", {"-w", "{file}", "New", "k", "v"}, base},
      {"WriteMissingFile", {"write", "{file}", "Main", "Title", "Hello"}, std::nullopt},
      {"WriteTheSameValue", {"write", "{file}", "Main", "Title", "Order Desk"}, base},
      {"WriteQuoted", {"write_quoted", "{file}", "Other", "x", "a b"}, base},
      {"WriteBlind", {"write_blind", "{file}", "Last", "k", "w"}, base},
      {"WriteComment", {"write_comment", "{file}", "Main", "Path"}, base},
      {"Delete", {"delete", "{file}", "Main", "Path"}, base},
      {"DeleteMissingKey", {"delete", "{file}", "Main", "Gone"}, base},
      {"Remove", {"remove", "{file}", "Last", "k"}, base},
      {"Insert", {"insert", "{file}", "Other", "x", "0"}, base},
      {"Prepend", {"-p", "{file}", "Other", "x", "0"}, base},
      {"Append", {"append", "{file}", "Last", "k", "w"}, base},
      {"DeleteSection", {"delete_section", "{file}", "Main"}, base},
      {"WritePair", {"write_pair", "{file}", "Main", "Path", "c"}, base},
      {"DeletePair", {"delete_pair", "{file}", "Main", "Path", "b"}, base},
      {"CommentPair", {"comment_pair", "{file}", "Main", "Path", "a"}, base},
      {"Uncomment", {"uncomment", "{file}", "Main", "Path"},
       "[Main]\r\n;Path=a\r\n;Path=b\r\n"},
      {"UncommentPair", {"uncomment_pair", "{file}", "Main", "Path", "b"},
       "[Main]\r\n;Path=a\r\n;Path=b\r\n"},
      {"UncommentNothing", {"uncomment", "{file}", "Main", "Path"}, base},
      {"CleanUp", {"clean_up", "{file}"}, base},
      {"RenameSection", {"rename_section", "{file}", "Other", "Second"}, base},
      {"RenameSectionTaken", {"rename_section", "{file}", "Other", "LAST"}, base},
      {"RenameKey", {"rename_key", "{file}", "Other", "y", "z"}, base, true},
      {"WriteTrimmed", {"write", "{file}", "Other", "y", "3"}, base, true},
      {"Merge", {"merge", "{file}", "{other}"}, base},
      {"Apply", {"apply", "{file}", "{script}"}, base},
      {"ApplyToAMissingFile", {"apply", "{file}", "{script}"}, std::nullopt},
      {"RefusedArgument", {"write", "{file}", "Main", "a=b", "x"}, base},
      {"LinesEndingInCr", {"rename_key", "{file}", "Main", "Title", "Name"},
       "[Main]\rTitle=Old\rPath=a\r"},
      {"WriteLinesEndingInCr", {"write", "{file}", "Main", "Path", "b"}, "[Main]\rTitle=Old\rPath=a\r"},
  };
  return cases;
}

const std::vector<DryRunCase>& dry_cases() {
  static const std::vector<DryRunCase> table = dry_run_cases();
  return table;
}

// The files a case runs on: the profile, a source for merge and a script.
struct DryRunFiles {
  TempDir dir;
  std::string profile = dir.file("app.ini");
  std::vector<std::string> args;
  std::vector<std::string> names;  // the directory's names before the run

  DryRunFiles(const DryRunCase& c) {
    if (c.before) write_file(profile, *c.before);
    write_file(dir.file("source.ini"), "[Other]\r\nx=9\r\nz=8\r\n[Added]\r\nk=1\r\n");
    write_file(dir.file("edits.txt"),
               "write Main Title \"New Title\"\nrename_key Main Title Name\ndelete Main Gone\n"
               "write Fresh k v\n");
    // Named as from inside the directory, where the program runs, so the
    // messages of two runs read alike.
    for (std::string word : c.args) {
      if (word == "{file}") word = "app.ini";
      if (word == "{other}") word = "source.ini";
      if (word == "{script}") word = "edits.txt";
      args.push_back(word);
    }
    names = names_in(dir.path());
  }
};

class DryRun : public testing::TestWithParam<const DryRunCase*> {};

TEST_P(DryRun, TheDiffPatchedGivesWhatTheCommandWritesAndNothingChanges) {
  if (access(patch_program, X_OK) != 0) GTEST_SKIP() << patch_program << " is not installed";
  const DryRunCase& c = *GetParam();
  for (bool posix : {false, true}) {
    SCOPED_TRACE(posix ? "posix statuses" : "own statuses");
    std::vector<std::string> environment;
    if (c.trim) environment.push_back("QUILL_TRIM=1");
    if (posix) environment.push_back("QUILL_STATUS=posix");

    DryRunFiles dry(c);
    RunOptions dry_options;
    dry_options.directory = dry.dir.path();
    dry_options.environment = environment;
    dry_options.environment.push_back("QUILL_DRY_RUN=1");
    ProgramRun shown = run_quill(dry.args, dry_options);
    // Nothing changed, nothing made beside the file.
    if (c.before) {
      EXPECT_TRUE(read_file(dry.profile) == *c.before);
    }
    EXPECT_EQ(names_in(dry.dir.path()), dry.names);

    DryRunFiles real(c);
    RunOptions real_options;
    real_options.directory = real.dir.path();
    real_options.environment = environment;
    ProgramRun made = run_quill(real.args, real_options);
    EXPECT_EQ(shown.status, made.status);
    EXPECT_EQ(shown.err, made.err);

    // The old file patched with the diff is the file the command wrote.
    bool changed = c.before ? read_file(real.profile) != *c.before
                            : names_in(real.dir.path()) != real.names;
    if (!changed) {
      EXPECT_EQ(shown.out, "");
      continue;
    }
    ASSERT_NE(shown.out, "");
    EXPECT_EQ(shown.out.rfind("--- ", 0), 0u) << shown.out;
    DryRunFiles patched(c);
    write_file(patched.dir.file("change.diff"), shown.out);
    RunOptions in_dir;
    in_dir.directory = patched.dir.path();
    ProgramRun patch = run_program(
        patch_program, {"patch", "-p0", "-F0", "-s", "-i", "change.diff", "app.ini"}, in_dir);
    ASSERT_EQ(patch.status, 0) << patch.out << patch.err << shown.out;
    EXPECT_TRUE(read_file(patched.profile) == read_file(real.profile)) << shown.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, DryRun, testing::ValuesIn(pointers_to(dry_cases())),
                         [](const testing::TestParamInfo<const DryRunCase*>& param) {
                           return param.param->name;
                         });

// The diff names the file as it was given; a file the user may only read
// can be looked at, and nothing changes in its directory either.
TEST(DryRunOutput, NamesTheFileAsGivenAndNeedsNoRightToWrite) {
  TempDir dir;
  write_file(dir.file("app.ini"), "[Main]\r\nTitle=Old\r\n");
  ASSERT_EQ(chmod(dir.file("app.ini").c_str(), 0444), 0);
  // The directory is made writable again however the test ends, so it can go.
  struct Writable {
    std::string path;
    ~Writable() { (void)chmod(path.c_str(), 0755); }
  } restore{dir.path()};
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  RunOptions options;
  options.directory = dir.path();
  options.environment = {"QUILL_DRY_RUN=1"};
  ProgramRun run = run_quill({"write", "app.ini", "Main", "Title", "New"}, options);
  EXPECT_EQ(run.out,
            "--- app.ini\n+++ app.ini\n@@ -1,2 +1,2 @@\n [Main]\r\n-Title=Old\r\n+Title=New\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(read_file(dir.file("app.ini")), "[Main]\r\nTitle=Old\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.ini"});
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);

  // Switched off, the run is real.
  RunOptions other;
  other.directory = dir.path();
  other.environment = {"QUILL_DRY_RUN=off"};
  ASSERT_EQ(chmod(dir.file("app.ini").c_str(), 0644), 0);
  ProgramRun real = run_quill({"write", "app.ini", "Main", "Title", "New"}, other);
  EXPECT_EQ(real.out, "");
  EXPECT_EQ(read_file(dir.file("app.ini")), "[Main]\r\nTitle=New\r\n");
}

// Where the user may write nothing, a batch is still shown: its steps make
// their scratch files elsewhere. (Root may write anywhere.)
TEST(DryRunOutput, ABatchWhereTheUserMayWriteNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write the directory";
  TempDir dir;
  write_file(dir.file("app.ini"), "[Main]\r\nTitle=Old\r\n");
  write_file(dir.file("edits.txt"), "write Main Title New\nwrite Main Added 1\n");
  write_file(dir.file("source.ini"), "[Main]\r\nA=1\r\nB=2\r\n");
  struct Writable {
    std::string path;
    ~Writable() { (void)chmod(path.c_str(), 0755); }
  } restore{dir.path()};
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  RunOptions options;
  options.directory = dir.path();
  options.environment = {"QUILL_DRY_RUN=1"};
  ProgramRun applied = run_quill({"apply", "app.ini", "edits.txt"}, options);
  EXPECT_EQ(applied.err, "");
  EXPECT_EQ(applied.status, 1);
  EXPECT_EQ(applied.out, "--- app.ini\n+++ app.ini\n@@ -1,2 +1,3 @@\n [Main]\r\n-Title=Old\r\n"
                         "+Title=New\r\n+Added=1\r\n");
  ProgramRun merged = run_quill({"merge", "app.ini", "source.ini"}, options);
  EXPECT_EQ(merged.err, "");
  EXPECT_EQ(merged.status, 1);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"app.ini", "edits.txt", "source.ini"}));
}

// A diff that cannot reach standard output is no dry run: status 0 and one
// line, as for a read; so is an export that cannot be printed whole.
TEST(DryRunOutput, AnOutputThatCannotBeWrittenIsAHostFailure) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this host";
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path, "[Main]\r\nTitle=Old\r\n");
  const std::vector<std::vector<std::string>> commands = {
      {"write", path, "Main", "Title", "New"},
      {"apply", path, "-"},
      {"export_section", path, "Main"},
  };
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0]);
    for (const char* status : {"QUILL_STATUS=", "QUILL_STATUS=posix"}) {
      std::string script = "exec env QUILL_DRY_RUN=1 " + std::string(status) +
                           " \"$0\" \"$@\" >/dev/full <<'END'\ndelete Main Title\nEND";
      std::vector<std::string> argv = {"sh", "-c", script, QUILL_BINARY};
      argv.insert(argv.end(), args.begin(), args.end());
      ProgramRun run = run_program(shell_program, argv);
      EXPECT_EQ(run.status, std::string(status).ends_with("posix") ? 3 : 0);
      EXPECT_EQ(run.err, "quill : the output could not be written (No space left on device).\n");
    }
  }
  EXPECT_EQ(read_file(path), "[Main]\r\nTitle=Old\r\n");
}

}  // namespace
}  // namespace quill::test
