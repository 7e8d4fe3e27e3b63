// Names and values that would change a profile's structure (a line break,
// a NUL, a "]" in a section name, a "=" in a key, a key that would read back
// as another kind of line) are refused by every command that writes, from
// the command line, a response file, an apply script and standard input:
// status 0, the profile byte for byte as it was, one line on standard error.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "front/argument_check.h"
#include "profile/pass/rewrite.h"
#include "support/run_program.h"

namespace {

// The argument that names a response file.
std::string at_file(const std::string& path) {
  std::string argument = "@";
  argument += path;
  return argument;
}

using quill::front::structure_flaw;
using quill::profile::Edit;
using quill::profile::NameRules;
using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

// --- The test itself -------------------------------------------------------

TEST(StructureFlaw, NamesThePartAndWhy) {
  const NameRules exact = NameRules::exact();
  const NameRules trim = NameRules::trim();
  struct Case {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
    const char* exact;  // the flaw under the exact rules, null for none
    const char* trim;   // under the trim rules
  };
  const Case cases[] = {
      {"S", "k", "v", nullptr, nullptr},
      {"S", std::nullopt, std::nullopt, nullptr, nullptr},  // a section delete
      {"", "", "", nullptr, nullptr},                         // empty names are the writer's
      {"My Section", "the key", "a = b ; [c]", nullptr, nullptr},
      {"S\r", "k", "v", "the section name holds a carriage return", "the section name holds a carriage return"},
      {"S\nT", "k", "v", "the section name holds a line feed", "the section name holds a line feed"},
      {std::string("S\0T", 3), "k", "v", "the section name holds a NUL byte", "the section name holds a NUL byte"},
      {"a]b", "k", "v", "the section name holds ']'", "the section name holds ']'"},
      {"[a", "k", "v", nullptr, nullptr},
      {"S", "k\r\n[T]", "v", "the key holds a carriage return", "the key holds a carriage return"},
      {"S", "k=evil", "v", "the key holds '='", "the key holds '='"},
      {"S", "[X", "v", "the key begins with '['", "the key begins with '['"},
      {"S", ";k", "v", "the key begins with ';'", "the key begins with ';'"},
      {"S", " k", "v", "the key begins with white space", nullptr},
      {"S", "\tk", "v", "the key begins with white space", nullptr},
      {"S", "\vk", "v", "the key begins with white space", nullptr},
      {"S", "  [X", "v", "the key begins with white space", "the key begins with '['"},
      {"S", " ;k", "v", "the key begins with white space", "the key begins with ';'"},
      {"S", "k ", "v", nullptr, nullptr},
      {"S", "k]", "v", nullptr, nullptr},
      {"S", "k", "x\r\n[T]\r\nsecret=OVERRIDDEN", "the value holds a carriage return", "the value holds a carriage return"},
      {"S", "k", "a\nb", "the value holds a line feed", "the value holds a line feed"},
      {"S", "k", std::string("a\0b", 3), "the value holds a NUL byte", "the value holds a NUL byte"},
      {"S", "k", " [x]=;", nullptr, nullptr},
      // The first part with a flaw is named.
      {"a]b", "k=v", "\n", "the section name holds ']'", "the section name holds ']'"},
      {"S", "[k", "\n", "the key begins with '['", "the key begins with '['"},
  };
  for (const Case& c : cases) {
    Edit edit{quill::profile::mode_plain, c.section, c.key, c.value};
    SCOPED_TRACE(c.section + " / " + c.key.value_or("(none)") + " / " + c.value.value_or("(none)"));
    auto exact_flaw = structure_flaw(edit, exact);
    auto trim_flaw = structure_flaw(edit, trim);
    EXPECT_EQ(exact_flaw ? exact_flaw->text() : "", c.exact ? c.exact : "");
    EXPECT_EQ(trim_flaw ? trim_flaw->text() : "", c.trim ? c.trim : "");
  }
}

// Under the config rules ":" ends a key's name too, "#" begins a comment,
// an indented key line goes on the value above, and a value may hold LF:
// each line after one continues the key, so none may read as a comment.
TEST(StructureFlaw, FollowsTheConfigRules) {
  const NameRules config = NameRules::config();
  struct Case {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
    const char* flaw;  // null for none
  };
  const Case cases[] = {
      {"S", "k", "v", nullptr},
      {"S", "k", "", nullptr},
      // The parser refuses a file with a key line of no name.
      {"S", "", "", "the key is empty"},
      // A read trims a name: one given with white space at its end would be
      // written as a line no read finds it by.
      {"S", "k ", "v", "the key ends with white space"},
      {"S", "k\t\x1c", "v", "the key ends with white space"},
      {"S", "a b", "v", nullptr},
      {"S", "k:evil", "v", "the key holds ':'"},
      {"S", "k=evil", "v", "the key holds '='"},
      {"S", "k=a:b", "v", "the key holds '='"},
      {"S", "#k", "v", "the key begins with '#'"},
      {"S", ";k", "v", "the key begins with ';'"},
      {"S", "[X", "v", "the key begins with '['"},
      {"S", " k", "v", "the key begins with white space"},
      {"S", "\tk", "v", "the key begins with white space"},
      {"S", " [X", "v", "the key begins with white space"},
      {"S", "k#", "v", nullptr},
      {"S", "k", "a\nb", nullptr},
      {"S", "k", "\na\n\n  b\n", nullptr},
      {"S", "k", "#a\nb", nullptr},  // the first piece stands behind the delimiter
      {"S", "k", "a\n[T]\nx = 1", nullptr},  // indented, they continue the key
      {"S", "k", "a\n#b", "the value holds a line that begins with '#'"},
      {"S", "k", "a\n\t ;b", "the value holds a line that begins with ';'"},
      {"S", "k", "a\r\nb", "the value holds a carriage return"},
      {"S", "k", std::string("a\nb\0", 4), "the value holds a NUL byte"},
      {"S\nT", "k", "v", "the section name holds a line feed"},
      // A header's name runs to its line's last "]", as far as a read first
      // looks at the line (256 bytes, a CR LF line end among them).
      {"a]b", "k", "v", nullptr},
      {"a]", "k", "v", nullptr},
      {"]", "k", "v", nullptr},
      {std::string(250, 'x') + "]y", "k", "v", nullptr},  // a header of 254 bytes
      {std::string(250, 'x') + "]yy", "k", "v", "the section name holds ']'"},  // of 255
      {std::string(300, 'x'), "k", "v", nullptr},  // long, but without "]"
  };
  for (const Case& c : cases) {
    Edit edit{quill::profile::mode_plain, c.section, c.key, c.value};
    SCOPED_TRACE(c.section + " / " + c.key.value_or("(none)") + " / " + c.value.value_or("(none)"));
    auto flaw = structure_flaw(edit, config);
    EXPECT_EQ(flaw ? flaw->text() : "", c.flaw ? c.flaw : "");
  }
  // A rename's new key is a key like any other.
  Edit rename{quill::profile::mode_rename_key, "S", std::string("k"), std::string("n:m")};
  auto flaw = structure_flaw(rename, config);
  EXPECT_EQ(flaw ? flaw->text() : "", "the new key holds ':'");
  rename.value = "n ";
  flaw = structure_flaw(rename, config);
  EXPECT_EQ(flaw ? flaw->text() : "", "the new key ends with white space");

  // The exact rules read a name with its blanks, the windows rules trim the
  // name given too: they take these; an empty name is the writer's.
  for (const NameRules rules : {NameRules::exact(), NameRules::trim()})
    for (const char* key : {"k ", ""}) {
      SCOPED_TRACE(key);
      EXPECT_FALSE(structure_flaw(Edit{quill::profile::mode_plain, "S", std::string(key),
                                       std::string("v")},
                                  rules));
    }
}

// A section whose name holds "]" is written, and read back, under the
// config rules; under the exact rules the same write is refused.
TEST(StructureFlaw, ConfigSectionNamesMayHoldABracket) {
  TempDir dir;
  const std::string path = dir.file("setup.cfg");
  write_file(path, "[a]]\nk = 1\n");
  RunOptions options;
  options.environment = {"QUILL_RULES=config"};
  EXPECT_EQ(run_quill({"write", path, "a]", "k", "2"}, options).status, 1);
  EXPECT_EQ(run_quill({"write", path, "b]c", "n", "x"}, options).status, 1);
  EXPECT_EQ(read_file(path), "[a]]\nk = 2\n\n[b]c]\nn = x\n");
  ProgramRun read = run_quill({"read", path, "b]c", "n"}, options);
  EXPECT_EQ(read.out, "x\n");
  EXPECT_EQ(read.status, 1);

  ProgramRun exact = run_quill({"write", path, "a]", "k", "3"});
  EXPECT_EQ(exact.status, 0);
  EXPECT_EQ(exact.err, "quill : " + path + " was not changed: the section name holds ']'.\n");
  EXPECT_EQ(read_file(path), "[a]]\nk = 2\n\n[b]c]\nn = x\n");
}

TEST(StructureFlaw, ConfigRefusalReachesTheUser) {
  TempDir dir;
  const std::string path = dir.file("setup.cfg");
  const std::string bytes = "[S]\nk = v\n";
  write_file(path, bytes);
  RunOptions options;
  options.environment = {"QUILL_RULES=config"};
  ProgramRun run = run_quill({"write", path, "S", "k", "a\n# b"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + path +
                         " was not changed: the value holds a line that begins with '#'.\n");
  EXPECT_EQ(read_file(path), bytes);
}

// An insert whose value, put in front of the old one, would begin a line
// of it with a comment mark is refused as such a value is.
TEST(StructureFlaw, ConfigInsertThatWouldBeginACommentReachesTheUser) {
  TempDir dir;
  const std::string path = dir.file("setup.cfg");
  const std::string bytes = "[S]\nk = #kept\n";
  write_file(path, bytes);
  RunOptions options;
  options.environment = {"QUILL_RULES=config"};
  ProgramRun run = run_quill({"insert", path, "S", "k", "a\n"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + path +
                         " was not changed: the value would hold a line that begins with '#'.\n");
  EXPECT_EQ(read_file(path), bytes);
  options.environment.push_back("QUILL_STATUS=posix");
  EXPECT_EQ(run_quill({"insert", path, "S", "k", "a\n"}, options).status, 2);
  EXPECT_EQ(read_file(path), bytes);
}

// --- Every writing command, from every source ------------------------------

const std::string profile_bytes = "[S]\r\nk=old\r\n;k=old\r\n\r\n[T]\r\nsecret=kept\r\n";

struct WritingCommand {
  std::string word;
  int arguments;  // after the word, the file included
};

void PrintTo(const WritingCommand& c, std::ostream* os) { *os << c.word; }

enum class Part { section, key, value };

struct Injection {
  Part part;
  std::string text;
  std::string why;  // as the message gives it
  bool in_script;    // can stand in a line of an apply script
  bool in_response;  // can stand as a line of a response file (no first ';')
};

const std::vector<Injection>& injections() {
  static const std::vector<Injection> all = {
      {Part::section, "S\r\n[T]", "the section name holds a carriage return", false, false},
      {Part::section, "S\n[T]", "the section name holds a line feed", false, false},
      {Part::section, "a]b", "the section name holds ']'", true, true},
      {Part::key, "k\n[T]\nsecret", "the key holds a line feed", false, false},
      {Part::key, "k\r", "the key holds a carriage return", false, false},
      {Part::key, "k=evil", "the key holds '='", true, true},
      {Part::key, "[X", "the key begins with '['", true, true},
      {Part::key, ";k", "the key begins with ';'", true, false},
      {Part::key, " k", "the key begins with white space", true, true},
      {Part::key, "\tk", "the key begins with white space", true, true},
      {Part::value, "x\r\n[T]\r\nsecret=OVERRIDDEN", "the value holds a carriage return", false, false},
      {Part::value, "x\n[T]\nsecret=OVERRIDDEN", "the value holds a line feed", false, false},
  };
  return all;
}

class RefusedArguments : public testing::TestWithParam<WritingCommand> {
 protected:
  void SetUp() override { write_file(profile(), profile_bytes); }
  std::string profile() const { return dir_.file("p.ini"); }

  // The words after the command word, the injection in its part; none when
  // the command does not take that part.
  std::optional<std::vector<std::string>> arguments(const Injection& injection) const {
    std::vector<std::string> words = {profile(), "S", "k", "v"};
    words.resize(static_cast<std::size_t>(GetParam().arguments));
    std::size_t at = static_cast<std::size_t>(injection.part) + 1;
    if (at >= words.size()) return std::nullopt;
    words[at] = injection.text;
    return words;
  }

  void expect_refused(const ProgramRun& run, const std::string& err) {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(read_file(profile()), profile_bytes);
  }

  std::string not_changed(const std::string& why) const {
    return std::string("quill : ") + profile() + " was not changed: " + why + ".\n";
  }

  TempDir dir_;
};

// A script word quoted, a doubled quote for one inside it.
std::string script_word(const std::string& word) {
  std::string quoted = "\"";
  for (char c : word) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

TEST_P(RefusedArguments, FromTheCommandLine) {
  for (const Injection& injection : injections()) {
    std::optional<std::vector<std::string>> words = arguments(injection);
    if (!words) continue;
    SCOPED_TRACE(injection.why + ": " + injection.text);
    std::vector<std::string> args = {GetParam().word};
    args.insert(args.end(), words->begin(), words->end());
    expect_refused(run_quill(args), not_changed(injection.why));
  }
}

TEST_P(RefusedArguments, FromAResponseFile) {
  std::vector<Injection> cases = injections();
  // A NUL byte ends a response file's line and is kept, so it is refused.
  cases.push_back({Part::section, std::string("S\0[T]", 5), "the section name holds a NUL byte", false, true});
  cases.push_back({Part::key, std::string("k\0x", 3), "the key holds a NUL byte", false, true});
  cases.push_back({Part::value, std::string("a\0b", 3), "the value holds a NUL byte", false, true});
  for (const Injection& injection : cases) {
    std::optional<std::vector<std::string>> words = arguments(injection);
    if (!words || !injection.in_response) continue;
    SCOPED_TRACE(injection.why);
    std::string lines = GetParam().word + "\r\n";
    for (const std::string& w : *words) lines += w + "\r\n";
    write_file(dir_.file("args"), lines);
    expect_refused(run_quill({at_file(dir_.file("args"))}), not_changed(injection.why));
  }
}

TEST_P(RefusedArguments, FromAScript) {
  for (const Injection& injection : injections()) {
    std::optional<std::vector<std::string>> words = arguments(injection);
    if (!words || !injection.in_script) continue;
    SCOPED_TRACE(injection.why);
    // A good edit first: the refusal of the second line takes it back too.
    std::string script = "write S k new\n";
    script += GetParam().word;
    for (std::size_t i = 1; i < words->size(); ++i) {
      script += ' ';
      script += script_word((*words)[i]);
    }
    write_file(dir_.file("s.txt"), script + "\n");
    expect_refused(run_quill({"apply", profile(), dir_.file("s.txt")}),
                   std::string("quill : line 2 of the script: ") + injection.why + "\n");
  }
  // A NUL anywhere in a script line refuses the line, a comment too.
  for (const std::string& line :
       {GetParam().word + " S k " + std::string("a\0b", 3), std::string("; a\0b", 5)}) {
    write_file(dir_.file("s.txt"), std::string("write S k new\n") + line + "\nwrite S k newer\n");
    expect_refused(run_quill({"apply", profile(), dir_.file("s.txt")}),
                   "quill : line 2 of the script: the line holds a NUL byte\n");
  }
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"p.ini", "s.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWritingCommand, RefusedArguments,
    testing::Values(WritingCommand{"write", 4}, WritingCommand{"write_quoted", 4},
                    WritingCommand{"write_blind", 4}, WritingCommand{"write_comment", 3},
                    WritingCommand{"delete", 3}, WritingCommand{"remove", 3},
                    WritingCommand{"insert", 4}, WritingCommand{"prepend", 4},
                    WritingCommand{"append", 4}, WritingCommand{"delete_section", 2},
                    WritingCommand{"write_pair", 4}, WritingCommand{"delete_pair", 4},
                    WritingCommand{"comment_pair", 4}, WritingCommand{"uncomment", 3},
                    WritingCommand{"uncomment_pair", 4}),
    [](const testing::TestParamInfo<WritingCommand>& param) { return param.param.word; });

TEST(RefusedArgumentsInput, AWordOfStandardInputCutByANulIsRefused) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, profile_bytes);
  for (const char* word : {"write", "append", "write_pair", "delete_pair"}) {
    SCOPED_TRACE(word);
    RunOptions options;
    options.input = std::string(" ab\0cd\n", 7);
    ProgramRun run = run_quill({word, path, "S", "k", "-"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, std::string("quill : ") + path + " was not changed: the value holds a NUL byte.\n");
    EXPECT_EQ(read_file(path), profile_bytes);
  }
  // A command that takes no value still reads the word, and ignores it.
  RunOptions options;
  options.input = std::string("ab\0cd", 5);
  ProgramRun run = run_quill({"read", path, "S", "k", "-"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "old\n");
  EXPECT_EQ(run.err, "");
}

// Arguments a command only reads with are not refused for their form, but a
// NUL byte can't reach the engine whole, so it is refused wherever it stands.
TEST(RefusedArgumentsInput, ANulInAnyArgumentOfOtherCommandsIsRefused) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, profile_bytes);
  struct Case {
    std::vector<std::string> lines;
    std::string err;
  };
  const Case cases[] = {
      {{"read", path, "S", std::string("k\0x", 3)}, "the key holds a NUL byte"},
      {{"read_section", path, std::string("S\0", 2)}, "the section name holds a NUL byte"},
      {{"list_keys", path + std::string("\0x", 2), "S"}, "the file name holds a NUL byte"},
      {{"clean_up", path + std::string("\0", 1)}, "the file name holds a NUL byte"},
      {{"write", path + std::string("\0", 1), "S", "k", "v"}, "the file name holds a NUL byte"},
      {{"merge", path, std::string("\0", 1)}, "the source file name holds a NUL byte"},
      {{"apply", path, dir.file("s.txt") + std::string("\0", 1)}, "the script name holds a NUL byte"},
      {{"read_to_environment", path, "S", "k", std::string("V\0", 2)},
       "the variable name holds a NUL byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::string lines;
    for (const std::string& line : c.lines) lines += line + "\n";
    write_file(dir.file("args"), lines);
    ProgramRun run = run_quill({at_file(dir.file("args"))});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("quill : ") + c.err + "; the command was not carried out.\n");
    EXPECT_EQ(read_file(path), profile_bytes);
  }
  // A command word cut by a NUL is no command word.
  write_file(dir.file("args"), std::string("write\0\n", 7) + path + "\nS\nk\nv\n");
  ProgramRun run = run_quill({at_file(dir.file("args"))});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(read_file(path), profile_bytes);
}

TEST(RefusedArgumentsTrim, LeadingBlanksOfAKeyAreTrimmedAway) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[S]\r\nk = old\r\n");
  RunOptions trim;
  trim.environment = {"QUILL_TRIM=1"};
  ProgramRun run = run_quill({"write", path, "S", "  k", "new"}, trim);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(path), "[S]\r\nk = new\r\n");
  // Behind the blanks the key still may not open a header or a comment.
  for (const char* key : {"  [X", " ;k"}) {
    SCOPED_TRACE(key);
    run = run_quill({"write", path, "S", key, "v"}, trim);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("was not changed: the key begins with"), std::string::npos) << run.err;
    EXPECT_EQ(read_file(path), "[S]\r\nk = new\r\n");
  }
}

}  // namespace
