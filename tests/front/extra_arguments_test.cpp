// Words beyond a command's arguments: a command that changes a file still
// ignores them but names them on standard error, reads ignore them
// silently, and an apply script refuses a line that has them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// The argument that names a response file.
std::string at_file(const std::string& path) {
  // The mark and the path form a single argument, "@" directly followed by the path, with no blank
  // between them.
  std::string argument = "@";
  argument += path;
  return argument;
}

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::TempDir;
using quill::test::write_file;

// Two keys, so that an expected text shows both the changed line and one that has to stay. It
// holds no comment and no blank line, which leaves clean_up nothing to remove.
const std::string base = "[S]\r\nk=old\r\nj=1\r\n";

// GoogleTest builds a new fixture for each test, so each has its own directory and starts with the
// base text in p.ini.
class ExtraArguments : public testing::Test {
 protected:
  void SetUp() override { write_file(profile(), base); }
  std::string profile() const { return dir_.file("p.ini"); }
  TempDir dir_;
};

// The surplus words do not stop the command: it is carried out with the words it needs, and the
// message comes on top of the normal result and status.
TEST_F(ExtraArguments, ACommandThatChangesAFileNamesTheWordsItIgnores) {
  struct Case {
    std::vector<std::string> args;  // after the command word and the file
    // Serves as the command word and as the trace; the message is expected to quote it as typed,
    // so "-w" stays "-w" and does not become "write".
    std::string word;
    std::string err;  // behind "quill : "
    std::string after;
    int status;
  };
  // The number in a message counts the file as well: write takes file, section, key and value. In
  // the second row five words follow the file, three are used, and 'b c' and '' are left; the
  // quotes keep a word with a blank together and make an empty one visible.
  const Case cases[] = {
      // The forgotten quotes: the value is the first word alone, as before.
      {{"S", "k", "Order", "Desk"}, "write",
       "the command 'write' takes 4 arguments; ignored: 'Desk'.", "[S]\r\nk=Order\r\nj=1\r\n", 1},
      {{"S", "k", "a", "b c", ""}, "-w", "the command '-w' takes 4 arguments; ignored: 'b c' ''.",
       "[S]\r\nk=a\r\nj=1\r\n", 1},
      {{"S", "k", "5"}, "delete", "the command 'delete' takes 3 arguments; ignored: '5'.",
       "[S]\r\nj=1\r\n", 1},
      {{"S", "k", "x"}, "write_comment",
       "the command 'write_comment' takes 3 arguments; ignored: 'x'.", "[S]\r\n;k=old\r\nj=1\r\n", 1},
      {{"S", "k"}, "delete_section", "the command 'delete_section' takes 2 arguments; ignored: 'k'.",
       "", 1},
      {{"extra"}, "clean_up", "the command 'clean_up' takes 1 argument; ignored: 'extra'.", base, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // The previous case has changed or emptied the profile, so each one starts again from the base
    // text.
    write_file(profile(), base);
    std::vector<std::string> args = {c.word, profile()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProgramRun run = run_quill(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    // The whole of standard error is compared, so a second message would fail the test too.
    EXPECT_EQ(run.err, "quill : " + c.err + "\n");
    EXPECT_EQ(read_file(profile()), c.after);
  }
}

// Both commands take two files, the profile and the source or script, so the third word is the
// first one ignored.
TEST_F(ExtraArguments, MergeAndApplyNameThemToo) {
  write_file(dir_.file("source.ini"), "[S]\r\nk=merged\r\n");
  ProgramRun run = run_quill({"merge", profile(), dir_.file("source.ini"), "x"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quill : the command 'merge' takes 2 arguments; ignored: 'x'.\n");
  EXPECT_EQ(read_file(profile()), "[S]\r\nk=merged\r\nj=1\r\n");

  // Runs on the profile as the merge left it, which is why k=merged is still expected next to the
  // new j.
  write_file(dir_.file("s.txt"), "write S j 2\n");
  run = run_quill({"apply", profile(), dir_.file("s.txt"), "y", "z"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quill : the command 'apply' takes 2 arguments; ignored: 'y' 'z'.\n");
  EXPECT_EQ(read_file(profile()), "[S]\r\nk=merged\r\nj=2\r\n");
}

// Each line of the response file is one argument, so "Order Desk" needs no quotes to stay one
// value. North is then the fifth word behind write and is reported as if it had been typed.
TEST_F(ExtraArguments, AResponseFileCanGiveThemAsWell) {
  write_file(dir_.file("args"), "write\n" + profile() + "\nS\nk\nOrder Desk\nNorth\n");
  ProgramRun run = run_quill({at_file(dir_.file("args"))});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "quill : the command 'write' takes 4 arguments; ignored: 'North'.\n");
  EXPECT_EQ(read_file(profile()), "[S]\r\nk=Order Desk\r\nj=1\r\n");
}

TEST_F(ExtraArguments, ReadsIgnoreThemSilently) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    int status;
  };
  // Each row has at least one word more than its command uses. The fourth argument of
  // read_to_environment is the variable's name V, so only x is surplus there; the row checks its
  // status and its silence, not the variable.
  const Case cases[] = {
      {{"read", profile(), "S", "k", "x", "y"}, "old\n", 1},
      {{"read_section", profile(), "S", "x"}, "k=old\nj=1\n", 1},
      {{"list_sections", profile(), "x"}, "S\n", 1},
      {{"list_keys", profile(), "S", "x"}, "k\nj\n", 1},
      {{"read_to_environment", profile(), "S", "k", "V", "x"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ProgramRun run = run_quill(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  // One look after the loop is enough, as no case writes the profile again.
  EXPECT_EQ(read_file(profile()), base);
}

// A script line does not name the file, so the counts are one lower than on the command line:
// write takes 3 here and 4 there. The refusal also differs from the command line in status, 0 and
// not 1.
TEST_F(ExtraArguments, AScriptLineWithTooManyWordsIsRefused) {
  struct Case {
    std::string line;
    std::string why;
  };
  const Case cases[] = {
      {"write S k Order Desk", "the command 'write' takes 3 arguments, not 4"},
      {"-d S k v", "the command '-d' takes 2 arguments, not 3"},
      {"delete_section S k", "the command 'delete_section' takes 1 argument, not 2"},
      {"uncomment_pair S k v w x", "the command 'uncomment_pair' takes 3 arguments, not 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A good line goes first for two reasons: the message has to give the number 2, and j must
    // still be 1 afterwards, which shows that a refused line keeps the lines before it from
    // reaching the file.
    write_file(dir_.file("s.txt"), "write S j 2\n" + c.line + "\n");
    ProgramRun run = run_quill({"apply", profile(), dir_.file("s.txt")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quill : line 2 of the script: " + c.why + "\n");
    EXPECT_EQ(read_file(profile()), base);
  }
}

}  // namespace
