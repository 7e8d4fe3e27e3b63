// The command front end as a user meets it: the built program's messages,
// exit statuses, what read and read_section write, the fourth argument taken
// from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::console_text;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

// The messages with the program's base name (the built program is "quill").
std::string unknown_message(const std::string& name, const std::string& word) {
  // The word is quoted here as it was typed, prefix and all: "-read" is reported as '-read' and
  // "--r" as '--r'. The message starts with a line break, so it stands off from whatever the
  // console showed before.
  std::string m = "\n";
  m += name;
  m += " : I don't understand the command '";
  m += word;
  m += "' ...exiting.\nEnter '";
  m += name;
  m += "' alone to get help.\n";
  return m;
}

// The word to pass is the part the program took as the command, not always what was typed:
// "--WRITE" is reported as 'WRITE', "-rw" as 'r' and "-xread" as 'read'. The upper and lower case
// of the argument is kept.
std::string too_few_message(const std::string& name, const std::string& word) {
  std::string m = "\n";
  m += name;
  m += " : The command '";
  m += word;
  m += "' needs more arguments than what's supplied...\nEnter ";
  m += name;
  m += "' alone to get help.\n";
  return m;
}

// googletest builds a new fixture for each test, so a test may overwrite profile() without
// disturbing the next one. The sample bytes hold the awkward cases on purpose of the tables below:
// an empty value, a name without "=", a commented line, an indented line and a key listed twice.
class FrontEnd : public testing::Test {
 protected:
  // A profile that every test may read; it must never change.
  const std::string profile_bytes =
      "[Main]\r\nTitle=Hello World\r\nEmpty=\r\nBare\r\n;Note=x\r\n Indented=y\r\n"
      "Dup=first\r\nDup=second\r\n\r\n[Other]\r\nz=9\r\n";
  void SetUp() override { write_file(profile(), profile_bytes); }
  std::string profile() const { return dir_.file("app.ini"); }
  std::string missing() const { return dir_.file("missing.ini"); }
  void expect_profile_unchanged() const { EXPECT_EQ(read_file(profile()), profile_bytes); }
  // No SetUp step creates missing(), so after a command that only reads, a file found there was
  // created by that command.
  bool missing_exists() const { return std::filesystem::exists(missing()); }

  TempDir dir_;
};

// --- Messages and statuses ----------------------------------------------------

TEST_F(FrontEnd, UnknownCommandMessageByteForByte) {
  // Both byte-for-byte tests spell the text out instead of calling the message builders. The other
  // tests compare against the builders, so these literals are what ties the builders to the real
  // output.
  ProgramRun run = run_quill({"frob", profile(), "Main", "Title"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "\nquill : I don't understand the command 'frob' ...exiting.\n"
            "Enter 'quill' alone to get help.\n");
  EXPECT_EQ(run.out, "");
  expect_profile_unchanged();
}

TEST_F(FrontEnd, TooFewArgumentsMessageByteForByte) {
  // Three arguments follow the word, while write needs four. The reported word has lost its two
  // dashes but kept its capitals.
  ProgramRun run = run_quill({"--WRITE", profile(), "Main", "Title"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err,
            "\nquill : The command 'WRITE' needs more arguments than what's supplied...\n"
            "Enter quill' alone to get help.\n");
  EXPECT_EQ(run.out, "");
  expect_profile_unchanged();
}

TEST_F(FrontEnd, MessagesForEveryWordForm) {
  // A case is a whole command line after the program name. The placeholder is needed because the
  // profile's path differs from run to run, and it also keeps that path out of the failure trace.
  struct Case {
    std::vector<std::string> args;  // "{file}" stands for the profile
    int status;
    std::string err;
  };
  const std::string f = "{file}";
  // Status 2 means the word names no command, status 3 that it does but too few arguments follow.
  // Unknown words get enough arguments for a read, so the count can't be what stops them. The
  // forms show how a prefix is taken: "-rw" counts as the letter r, "-xread" as read, yet "-read"
  // is not understood.
  const Case cases[] = {
      {{"-"}, 2, unknown_message("quill", "-")},
      {{"/"}, 2, unknown_message("quill", "/")},
      {{"--"}, 2, unknown_message("quill", "--")},
      {{"--r", f, "Main", "Title"}, 2, unknown_message("quill", "--r")},
      {{"-read", f, "Main", "Title"}, 2, unknown_message("quill", "-read")},
      {{"/read", f, "Main", "Title"}, 2, unknown_message("quill", "/read")},
      {{"R", f, "Main", "Title"}, 2, unknown_message("quill", "R")},
      {{"abc", f, "Main", "Title"}, 2, unknown_message("quill", "abc")},
      {{"-abc", f, "Main", "Title"}, 2, unknown_message("quill", "-abc")},
      {{"-w", f, "Main", "Title"}, 3, too_few_message("quill", "w")},
      {{"-rw", f, "Main"}, 3, too_few_message("quill", "r")},
      {{"write", f, "Main", "Title"}, 3, too_few_message("quill", "write")},
      {{"//Write_Quoted", f, "Main", "Title"}, 3, too_few_message("quill", "Write_Quoted")},
      {{"-xread", f, "Main"}, 3, too_few_message("quill", "read")},
      {{" ", f, "Main"}, 3, too_few_message("quill", " ")},
      {{"remove", f}, 3, too_few_message("quill", "remove")},
      {{"read_section", f}, 3, too_few_message("quill", "read_section")},
      {{"clean_up"}, 3, too_few_message("quill", "clean_up")},
      {{"m", f}, 3, too_few_message("quill", "m")},
      {{"read_to_environment", f, "Main", "Title"}, 3,
       too_few_message("quill", "read_to_environment")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    std::string trace;
    for (const std::string& a : c.args) {
      // Only an argument equal to the placeholder is replaced; the trace takes the unreplaced
      // text. The brackets keep a blank argument visible: the case with " " is traced as "[
      // ][{file}][Main]".
      args.push_back(a == f ? profile() : a);
      trace += '[';
      trace += a;
      trace += ']';
    }
    SCOPED_TRACE(trace);
    ProgramRun run = run_quill(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  expect_profile_unchanged();
}

TEST_F(FrontEnd, MessagesNameTheBaseNameOfEntryZero) {
  // run_program takes the whole argument list, entry zero included, whereas run_quill's list
  // starts at the command word. The name in the message comes from this entry, not from the file
  // that is really run.
  ProgramRun run = run_program(QUILL_BINARY, {"C:\\TOOLS\\QUILL.EXE", "frob"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, unknown_message("QUILL", "frob"));
  // The directory and the extension are dropped and the name is cut to eight characters, so
  // "verylongprogram.bin" appears as "verylong". The first run shows that backslashes also
  // separate directories and that capitals stay.
  run = run_program(QUILL_BINARY, {"/opt/bin/verylongprogram.bin", "-w", "f", "s", "k"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, too_few_message("verylong", "w"));
}

TEST_F(FrontEnd, EachCommandNeedsItsLeastNumberOfArguments) {
  struct Case {
    const char* word;
    // Counts the arguments after the command word, with the file as the first.
    int min_args;
  };
  // read_to_environment is left out of the second run: it would reach for
  // the interpreter's environment.
  const Case cases[] = {
      {"read", 3},          {"write", 4},        {"write_quoted", 4}, {"write_blind", 4},
      {"write_comment", 3}, {"delete", 3},       {"remove", 3},       {"insert", 4},
      {"prepend", 4},       {"append", 4},       {"delete_section", 2}, {"read_section", 2},
      {"write_pair", 4},    {"delete_pair", 4},  {"comment_pair", 4}, {"clean_up", 1},
      {"merge", 2},
  };
  // The file is one that doesn't exist, so the second run of a command can't depend on what a
  // profile holds. The order is that of the command line: file, section, key, value.
  const std::vector<std::string> pool = {missing(), "Main", "Title", "value"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    std::vector<std::string> args = {c.word};
    // Gives one argument less than needed. For read, with 3, this adds the file and "Main"; the
    // later push_back adds pool[2], "Title", and makes the count just enough. For clean_up, with
    // 1, the loop adds nothing and the first run has the word alone.
    for (int i = 0; i + 1 < c.min_args; ++i) args.push_back(pool[static_cast<std::size_t>(i)]);
    ProgramRun few = run_quill(args);
    EXPECT_EQ(few.status, 3);
    EXPECT_EQ(few.err, too_few_message("quill", c.word));
    args.push_back(pool[static_cast<std::size_t>(c.min_args - 1)]);
    ProgramRun enough = run_quill(args);
    // Either status passes, since some commands find nothing to do in a missing file. What matters
    // is that the status is no longer 3 and no message appears.
    EXPECT_TRUE(enough.status == 0 || enough.status == 1) << enough.status;
    EXPECT_EQ(enough.err, "");
    std::error_code ignored;
    // A writing command may have created the file, and the next command must again start without
    // it. With the error code argument a failed removal doesn't throw.
    std::filesystem::remove(missing(), ignored);
  }
}

TEST_F(FrontEnd, ArgumentsBeyondTheLeastAreAllowed) {
  // The fourth argument must not begin with '-' here, or the program would take a word from
  // standard input in its place.
  ProgramRun run = run_quill({"read", profile(), "Main", "Title", "extra", "more"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Hello World\n");
  EXPECT_EQ(run.err, "");
}

// --- read and read_section --------------------------------------------------

TEST_F(FrontEnd, ReadWritesTheValueOrOneEmptyLine) {
  struct Case {
    std::string file;
    const char* section;
    const char* key;
    const char* out;
    int status;
  };
  // A value that is found gives status 1; everything else gives one empty line and status 0, so an
  // empty value can't be told from a missing key, section or file. Names match without regard to
  // case, the first of two equal keys wins, and commented, indented or bare lines are not keys.
  const Case cases[] = {
      {profile(), "Main", "Title", "Hello World\n", 1},
      {profile(), "MAIN", "title", "Hello World\n", 1},
      {profile(), "-r", "Title", "\n", 0},  // a section name may begin with '-'
      {profile(), "Main", "Dup", "first\n", 1},
      {profile(), "Other", "z", "9\n", 1},
      {profile(), "Main", "Missing", "\n", 0},
      {profile(), "Main", "Empty", "\n", 0},
      {profile(), "Main", "Bare", "\n", 0},
      {profile(), "Main", "Note", "\n", 0},
      {profile(), "Main", "Indented", "\n", 0},
      {profile(), "Nowhere", "Title", "\n", 0},
      {missing(), "Main", "Title", "\n", 0},
      {"", "Main", "Title", "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    ProgramRun run = run_quill({"read", c.file, c.section, c.key});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
  expect_profile_unchanged();
  // Reading from a missing file must not create it.
  EXPECT_FALSE(missing_exists());
}

TEST_F(FrontEnd, ReadWritesALongValueWhole) {
  const std::string value(8189, 'v');  // with "k=" a line of 8191 bytes
  std::string bytes = "[Main]\r\nk=";
  bytes += value;
  bytes += "\r\n";
  write_file(profile(), bytes);
  // Uses the short form of read, so the letter is covered along with the length.
  ProgramRun run = run_quill({"-r", profile(), "Main", "k"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, value + "\n");
}

TEST_F(FrontEnd, ReadSectionListsEachKeyWithItsValue) {
  // The section is asked for in lower case, and the listing must stop before [Other], whose z=9
  // would otherwise show.
  ProgramRun run = run_quill({"read_section", profile(), "main"});
  EXPECT_EQ(run.status, 1);
  // A key listed twice shows each line's own value; an empty value gives
  // the name and "=".
  EXPECT_EQ(run.out, "Title=Hello World\nEmpty=\nDup=first\nDup=second\n");
  EXPECT_EQ(run.err, "");
  expect_profile_unchanged();
}

TEST_F(FrontEnd, ReadSectionPassesOverAnEmptyKeyName) {
  // "=x" lists an empty name, which names no key: it is left out, and the
  // keys behind it are still shown.
  write_file(dir_.file("empty-key.ini"), "[Main]\r\n=x\r\na=1\r\nb=2\r\n");
  ProgramRun run = run_quill({"read_section", dir_.file("empty-key.ini"), "Main"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "a=1\nb=2\n");
}

TEST_F(FrontEnd, ReadSectionOfNothingWritesNothing) {
  // None of the lines under [Main] counts as a key. The key c under [Next] would appear if the
  // listing ran past the end of its section.
  write_file(dir_.file("nokeys.ini"), "[Main]\r\nBare\r\n;a=1\r\n b=2\r\n[Next]\r\nc=3\r\n");
  struct Case {
    std::string file;
    const char* section;
  };
  const Case cases[] = {
      {profile(), "Nowhere"},
      {missing(), "Main"},
      {dir_.file("nokeys.ini"), "Main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.section);
    ProgramRun run = run_quill({"read_section", c.file, c.section});
    EXPECT_EQ(run.status, 0);
    // Unlike read, which writes an empty line when it finds nothing, read_section writes nothing
    // at all.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

// Key lines whose names, each with a NUL, take exactly `bytes` bytes (at
// least 20), then the key "last": a list that fills the first list buffer
// must not lose it. expected_out gets what read_section writes for them.
std::string keys_filling(std::size_t bytes, std::string& expected_out) {
  std::string file = "[Main]\r\n";
  expected_out.clear();
  std::size_t left = bytes;
  for (int i = 0; left > 0; ++i) {
    // Unique names of 9 bytes (10 with the NUL); the last takes what is left.
    std::string name = std::to_string(100000000 + i);
    // Replaces the leading 1, so the first name is "k00000000": still 9 bytes, and unique through
    // its digits.
    name[0] = 'k';
    // With 20 or more left, a plain name leaves at least 10, enough for another. Below 20 the name
    // is padded to use up the rest. For 1024 bytes, 101 names take 1010 and leave 14, so four z's
    // make a name of 13 bytes plus its NUL. As left is never 1 to 9, the subtraction can't wrap.
    if (left < 20 && left != 10) name.append(left - 1 - name.size(), 'z');
    left -= name.size() + 1;
    // The value is the key's index, so a value shown beside the wrong key makes the comparison
    // fail.
    std::string value = std::to_string(i);
    file += name;
    file += '=';
    file += value;
    file += "\r\n";
    expected_out += name;
    expected_out += '=';
    expected_out += value;
    expected_out += '\n';
  }
  file += "last=end\r\n";
  expected_out += "last=end\n";
  return file;
}

TEST_F(FrontEnd, ReadSectionListsSectionsOfAnyLength) {
  // The sizes lie closely around 1024, and one is several times larger. The key "last" takes 5
  // bytes more with its NUL, so even the smallest list comes to 1027 bytes.
  for (std::size_t bytes : {std::size_t{1022}, std::size_t{1023}, std::size_t{1024},
                            std::size_t{1025}, std::size_t{5000}}) {
    SCOPED_TRACE(bytes);
    std::string expected;
    write_file(profile(), keys_filling(bytes, expected));
    ProgramRun run = run_quill({"read_section", profile(), "Main"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, expected);
  }
}

TEST_F(FrontEnd, MergeWalksKeyListsThatFillTheFirstBuffer) {
  for (std::size_t bytes : {std::size_t{1023}, std::size_t{1024}}) {
    SCOPED_TRACE(bytes);
    std::string expected;
    const std::string source = dir_.file("source.ini");
    const std::string target = dir_.file("target.ini");
    write_file(source, keys_filling(bytes, expected));
    // The second pass must merge into a missing target again; keys left from the first would hide
    // a key that was not copied.
    std::filesystem::remove(target);
    ProgramRun run = run_quill({"merge", target, source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // Reads the target back through read_section, which shows that the keys arrived complete and
    // in order.
    ProgramRun listed = run_quill({"read_section", target, "Main"});
    EXPECT_EQ(listed.out, expected);
  }
}

// --- The fourth argument from standard input --------------------------------

TEST_F(FrontEnd, StandardInputSuppliesTheFourthArgument) {
  struct Case {
    const char* what;
    const char* argument;
    std::string input;
    std::string value;
  };
  // The argument itself is discarded: "-5" stores 7, the word that was read, not -5. A word starts
  // after any white space, line breaks included, and ends at the next, so "  hello world" yields
  // "hello".
  const Case cases[] = {
      {"one word of a line", "-", "  hello world", "hello"},
      {"blank lines before the word", "-", "\n\n \t\r\n\v\f x\n", "x"},
      {"any argument beginning with '-'", "-5", "7", "7"},
      // In the console's code page where the host has one, read back in it.
      {"characters beyond ASCII belong to the word", "-",
       console_text("\xC3\xA4\xC3\xB6\xC3\xBC\n"), console_text("\xC3\xA4\xC3\xB6\xC3\xBC")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir_.file("input.ini");
    // Starting without the file means that the value read back can only come from this case.
    std::filesystem::remove(file);
    RunOptions options;
    options.input = c.input;
    ProgramRun run = run_quill({"write", file, "S", "k", c.argument}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    ProgramRun read = run_quill({"read", file, "S", "k"});
    EXPECT_EQ(read.out, c.value + "\n");
  }
}

TEST_F(FrontEnd, WithoutAWordNothingIsDone) {
  struct Case {
    const char* what;
    std::optional<std::string> input;
  };
  // The strings with a NUL are built with their length, as a plain literal would end at the NUL. "
  // \n\0abc" has 7 bytes: two blanks, a line break, the NUL and three letters.
  const Case cases[] = {
      {"no input at all", std::nullopt},
      {"empty input", std::string()},
      {"white space only", std::string(" \t\r\n\v\f\n\n   ")},
      {"a NUL where the word would begin", std::string("\0abc", 4)},
      {"a NUL after blanks", std::string("  \n\0abc", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.input = c.input;
    // Bounds a run that waits for input that never comes, so it fails the test instead of hanging
    // it.
    options.timeout_seconds = 20;
    // The last two words have no use for a value. They are refused like the others, which shows
    // that the word is fetched before the command is carried out.
    for (const char* word : {"write", "append", "read", "version"}) {
      SCOPED_TRACE(word);
      ProgramRun run = run_quill({word, profile(), "Main", "Title", "-"}, options);
      EXPECT_EQ(run.status, 0);  // -1 would mean it had to be killed
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "quill : standard input holds no word; the command was not carried out.\n");
      expect_profile_unchanged();
    }
  }
}

TEST_F(FrontEnd, AWordLongerThan8191IsRefused) {
  RunOptions options;
  // The word is one byte over the limit. The rest of the input is a second word, which must not be
  // taken instead.
  options.input = std::string(8192, 'a') + " next\n";
  ProgramRun run = run_quill({"write", profile(), "Main", "Title", "-"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "quill : the word on standard input is longer than 8191 bytes; the command was not "
            "carried out.\n");
  expect_profile_unchanged();

  // 8191 characters still fit; a new file shows the value whole.
  const std::string word(8191, 'b');
  options.input = word + "\n";
  run = run_quill({"write", missing(), "Main", "Title", "-"}, options);
  EXPECT_EQ(run.status, 1);
  // With "Title=" the line has 8197 bytes, so the limit is on the word and not on the line it ends
  // up in.
  std::string created = "[Main]\r\nTitle=";
  created += word;
  created += "\r\n";
  EXPECT_EQ(read_file(missing()), created);
}

TEST_F(FrontEnd, CommandsThatTakeNoValueStillReadTheWord) {
  RunOptions options;
  options.input = "ignored";
  ProgramRun run = run_quill({"read", profile(), "Main", "Title", "-"}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Hello World\n");

  // version needs no arguments; three fillers put the "-" in fourth place, where it makes the
  // program read standard input. The version text goes to standard error, so standard output stays
  // empty.
  ProgramRun version = run_quill({"version", "a", "b", "c", "-"}, options);
  EXPECT_EQ(version.status, 1);
  EXPECT_NE(version.err, "");
  EXPECT_EQ(version.out, "");
}

}  // namespace
