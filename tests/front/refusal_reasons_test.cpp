// A change that is not made says why on standard error, alone and as a
// line of an apply script: nothing to uncomment, no name to rename, an
// empty new name, an empty value in a script, no word or too long a word on
// standard input, the held-lines limit. Each case is run under both sets of
// statuses and leaves the profile as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

const std::string profile_text = "[Main]\r\nTitle=Order Desk\r\n;Old=1\r\n[Other]\r\nx=1\r\n";

struct ReasonCase {
  const char* name;
  std::vector<std::string> args;  // "{file}" and "{script}" stand for the files
  const char* script;             // the script's text, for apply
  std::optional<std::string> input;
  const char* err;  // behind "quill : "; "{file}" stands for the profile's name
  int status;       // the program's own
  int posix;        // with QUILL_STATUS=posix
};

std::string expanded(std::string text, const std::string& mark, const std::string& by) {
  for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), by);
  return text;
}

const ReasonCase cases[] = {
    {"UncommentNothing", {"uncomment", "{file}", "Main", "Foo"}, nullptr, std::nullopt,
     "{file} was not changed: the section 'Main' has no commented-out key 'Foo'.", 0, 1},
    {"UncommentPairNothing", {"uncomment_pair", "{file}", "Main", "Old", "2"}, nullptr,
     std::nullopt,
     "{file} was not changed: the section 'Main' has no commented-out key 'Old' with the value "
     "'2'.",
     0, 1},
    {"RenameSectionAbsent", {"rename_section", "{file}", "Gone", "New"}, nullptr, std::nullopt,
     "{file} was not changed: no section named 'Gone' is there.", 0, 1},
    {"RenameKeyAbsent", {"rename_key", "{file}", "Main", "Gone", "New"}, nullptr, std::nullopt,
     "{file} was not changed: the section 'Main' has no key 'Gone'.", 0, 1},
    {"RenameSectionEmptyName", {"rename_section", "{file}", "Main", ""}, nullptr, std::nullopt,
     "{file} was not changed: the new section name is empty.", 0, 2},
    {"RenameKeyEmptyName", {"rename_key", "{file}", "Main", "Title", ""}, nullptr, std::nullopt,
     "{file} was not changed: the new key is empty.", 0, 2},
    {"NoWordOnInput", {"write", "{file}", "Main", "Title", "-"}, nullptr, std::string(" \n\t"),
     "standard input holds no word; the command was not carried out.", 0, 2},
    {"TooLongAWordOnInput", {"write", "{file}", "Main", "Title", "-"}, nullptr,
     std::string(8192, 'a') + "\n",
     "the word on standard input is longer than 8191 bytes; the command was not carried out.", 0,
     2},
    {"ApplyUncommentNothing", {"apply", "{file}", "{script}"},
     "write Main Title New\nuncomment Main Foo\n", std::nullopt,
     "line 2 of the script: the section 'Main' has no commented-out key 'Foo'; nothing was "
     "changed",
     0, 1},
    {"ApplyRenameKeyAbsent", {"apply", "{file}", "{script}"}, "rename_key Main Gone New\n",
     std::nullopt,
     "line 1 of the script: the section 'Main' has no key 'Gone'; nothing was changed", 0, 1},
    {"ApplyRenameSectionAbsent", {"apply", "{file}", "{script}"},
     "; first a comment\nrename_section Gone New\n", std::nullopt,
     "line 2 of the script: no section named 'Gone' is there; nothing was changed", 0, 1},
    {"ApplyEmptyValue", {"apply", "{file}", "{script}"}, "write Main Title \"\"\n", std::nullopt,
     "line 1 of the script: the value is empty; nothing was changed", 0, 1},
    {"ApplyEmptyNewName", {"apply", "{file}", "{script}"}, "rename_section Main \"\"\n",
     std::nullopt, "line 1 of the script: the new section name is empty; nothing was changed", 0,
     1},
    {"ApplyEmptySectionName", {"apply", "{file}", "{script}"}, "write \"\" k v\n", std::nullopt,
     "line 1 of the script: the section name is empty; nothing was changed", 0, 1},
};

void PrintTo(const ReasonCase* c, std::ostream* os) { *os << c->name; }

class RefusalReasons : public testing::TestWithParam<const ReasonCase*> {};

TEST_P(RefusalReasons, NameTheirReasonAndChangeNothing) {
  const ReasonCase& c = *GetParam();
  for (bool posix : {false, true}) {
    SCOPED_TRACE(posix ? "QUILL_STATUS=posix" : "own statuses");
    TempDir dir;
    const std::string file = dir.file("app.ini");
    write_file(file, profile_text);
    if (c.script) write_file(dir.file("edits.txt"), c.script);
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
      args.push_back(expanded(expanded(arg, "{file}", file), "{script}", dir.file("edits.txt")));
    RunOptions options;
    options.input = c.input;
    if (posix) options.environment = {"QUILL_STATUS=posix"};
    ProgramRun run = run_quill(args, options);
    EXPECT_EQ(run.err, "quill : " + expanded(c.err, "{file}", file) + "\n");
    EXPECT_EQ(run.status, posix ? c.posix : c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(read_file(file), profile_text);
  }
}

std::vector<const ReasonCase*> all_cases() {
  std::vector<const ReasonCase*> all;
  for (const ReasonCase& c : cases) all.push_back(&c);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Each, RefusalReasons, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<const ReasonCase*>& param) {
                           return param.param->name;
                         });

// A rename or an uncomment on a missing profile finds nothing there, says
// so, and makes no file.
TEST(RefusalReasons, AMissingProfileHasNothingToRenameOrUncomment) {
  TempDir dir;
  const std::string file = dir.file("none.ini");
  const struct {
    std::vector<std::string> args;
    std::string why;
  } missing[] = {
      {{"rename_section", file, "Main", "New"}, "no section named 'Main' is there"},
      {{"rename_key", file, "Main", "Title", "Name"}, "the section 'Main' has no key 'Title'"},
      {{"uncomment", file, "Main", "Old"}, "the section 'Main' has no commented-out key 'Old'"},
  };
  for (const auto& m : missing) {
    SCOPED_TRACE(m.args[0]);
    ProgramRun run = run_quill(m.args);
    EXPECT_EQ(run.err, "quill : " + file + " was not changed: " + m.why + ".\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// Under the config rules the blank lines below a value are held until the
// value is seen to end; past the limit the write is refused, and the line
// names the limit, alone and in a script.
TEST(RefusalReasons, TheHeldLinesLimitIsNamed) {
  TempDir dir;
  const std::string file = dir.file("big.ini");
  const std::string text = "[Main]\nTitle = A\n" + std::string((16u << 20) + 2, '\n') + "Other = B\n";
  write_file(file, text);
  write_file(dir.file("edits.txt"), "write Main Title B\n");
  const std::string limit =
      "more than 16 MiB of lines would have to be held in memory at once (the held-lines limit)";
  for (bool posix : {false, true}) {
    SCOPED_TRACE(posix ? "QUILL_STATUS=posix" : "own statuses");
    RunOptions options;
    options.environment = {"QUILL_RULES=config"};
    if (posix) options.environment.push_back("QUILL_STATUS=posix");
    ProgramRun alone = run_quill({"write", file, "Main", "Title", "B"}, options);
    EXPECT_EQ(alone.err, "quill : " + file + " was not changed: " + limit + ".\n");
    EXPECT_EQ(alone.status, posix ? 3 : 0);
    ProgramRun script = run_quill({"apply", file, dir.file("edits.txt")}, options);
    EXPECT_EQ(script.err, "quill : line 1 of the script: " + limit + "; nothing was changed\n");
    EXPECT_EQ(script.status, posix ? 3 : 0);
    EXPECT_TRUE(read_file(file) == text);
  }
}

// A name that names nothing is refused with its line: an empty section name
// under the rules that read no keys in front of the first header (the
// windows rules take it for those), and under the windows rules, which drop
// white space around names, one of white space alone (blanks, tab, vertical
// tab, form feed) as a section, key or new name.
TEST(RefusalReasons, ANameOfNothingSaysWhy) {
  const struct {
    const char* rules;
    std::vector<std::string> args;  // behind the command word, the profile first
    const char* why;
  } names[] = {
      {"exact", {"write", "", "k", "v"}, "the section name is empty"},
      {"exact", {"delete_section", ""}, "the section name is empty"},
      {"exact", {"rename_section", "", "New"}, "the section name is empty"},
      {"exact", {"rename_key", "Main", "", "New"}, "the key is empty"},
      // A line "=v" is one no read finds by any key.
      {"exact", {"write", "Main", "", "v"}, "the key is empty"},
      {"windows", {"write", "Main", "", "v"}, "the key is empty"},
      {"windows", {"write", "Main", " \t", "v"}, "the key holds nothing but white space"},
      {"config", {"write", "", "k", "v"}, "the section name is empty"},
      {"windows", {"write", " ", "k", "v"}, "the section name holds nothing but white space"},
      {"windows", {"write", "\t \v", "k", "v"}, "the section name holds nothing but white space"},
      {"windows", {"insert", "\f", "k", "v"}, "the section name holds nothing but white space"},
      {"windows", {"delete", " ", "Title"}, "the section name holds nothing but white space"},
      {"windows", {"delete_section", "  "}, "the section name holds nothing but white space"},
      {"windows", {"uncomment", " ", "Old"}, "the section name holds nothing but white space"},
      {"windows", {"rename_section", " ", "New"}, "the section name holds nothing but white space"},
      {"windows", {"rename_section", "Main", "\v"},
       "the new section name holds nothing but white space"},
      {"windows", {"rename_key", "Main", " ", "New"}, "the key holds nothing but white space"},
      {"windows", {"rename_key", "Main", "Title", "\f"},
       "the new key holds nothing but white space"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(std::string(c.rules) + " " + c.args[0] + " [" + c.args[1] + "]");
    for (bool posix : {false, true}) {
      TempDir dir;
      const std::string file = dir.file("app.ini");
      write_file(file, profile_text);
      std::vector<std::string> args = c.args;
      args.insert(args.begin() + 1, file);
      RunOptions options;
      options.environment = {std::string("QUILL_RULES=") + c.rules};
      if (posix) options.environment.push_back("QUILL_STATUS=posix");
      ProgramRun run = run_quill(args, options);
      EXPECT_EQ(run.err, "quill : " + file + " was not changed: " + c.why + ".\n");
      EXPECT_EQ(run.status, posix ? 2 : 0);
      EXPECT_EQ(read_file(file), profile_text);
    }
  }
  // The same in an apply script: the line and its reason.
  TempDir dir;
  const std::string file = dir.file("app.ini");
  write_file(file, profile_text);
  write_file(dir.file("edits.txt"), "write Main Title New\nwrite \" \" k v\n");
  RunOptions windows;
  windows.environment = {"QUILL_RULES=windows"};
  ProgramRun run = run_quill({"apply", file, dir.file("edits.txt")}, windows);
  EXPECT_EQ(run.err,
            "quill : line 2 of the script: the section name holds nothing but white space; nothing "
            "was changed\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(file), profile_text);
}

}  // namespace
