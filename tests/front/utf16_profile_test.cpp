// A profile in UTF-16 LE or BE, with its byte-order mark, through every
// command: each reads it as the same text in UTF-8 would read, and leaves
// it as that text's result in UTF-16, byte for byte, untouched lines (an
// unpaired surrogate among them) as they were. What a read prints is the
// text, whatever the file's encoding. Broken UTF-16 is never rewritten.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/run_in_process.h"
#include "support/run_program.h"

namespace {

using quill::test::console_text;
using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_entry_in_process;
using quill::test::TempDir;
using quill::test::write_file;

enum class Order { le, be };

// UTF-8 text in UTF-16, each three-byte surrogate sequence as its unit;
// converted here on its own, apart from the program's conversion.
std::string utf16(const std::string& text, Order order) {
  std::string bytes;
  auto unit = [&](unsigned u) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += order == Order::le ? low : high;
    bytes += order == Order::le ? high : low;
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    unsigned c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return bytes;
}

const std::string mark = "\xEF\xBB\xBF";

// The profile: a comment, names and values beyond ASCII, a character beyond
// the first plane, an unpaired surrogate in a comment and in a value, an
// indented line, a blank line, and a last section with LF line ends.
const std::string profile = mark +
    "; r\xC3\xA9glages\r\n"
    "[Main]\r\n"
    "Title=Caf\xC3\xA9 cr\xC3\xA8me\r\n"
    "Name=\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\r\n"
    "Smile=\xF0\x9F\x98\x80\r\n"
    ";half=\xED\xA0\xBD\r\n"
    "Half=a\xED\xB8\x80" "b\r\n"
    "  indented\r\n"
    ";Old=1\r\n"
    "\r\n"
    "[\xC3\x89t\xC3\xA9]\n"
    "k=v\n"
    "dev=a\n";

const std::string source = mark + "[\xC3\x89t\xC3\xA9]\r\nk=\xC3\xBC\r\nneu=\xE2\x82\xAC\r\n[Other]\r\nx=1\r\n";

struct Command {
  const char* name;
  std::vector<std::string> words;  // after the command word's file: FILE stands for the profile
  int status;
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

const Command commands[] = {
    {"read", {"read", "FILE", "Main", "Title"}, 1},
    {"read_beyond_ascii", {"read", "FILE", "\xC3\x89t\xC3\xA9", "k"}, 1},
    {"read_missing", {"read", "FILE", "Main", "nope"}, 0},
    {"read_section", {"read_section", "FILE", "Main"}, 1},
    {"list_sections", {"list_sections", "FILE"}, 1},
    {"list_keys", {"list_keys", "FILE", "Main"}, 1},
    {"write", {"write", "FILE", "Main", "Title", "Th\xC3\xA9"}, 1},
    {"write_new_key", {"write", "FILE", "\xC3\xA9t\xC3\xA9", "new", "\xC3\xBC"}, 1},
    {"write_new_section", {"write", "FILE", "\xE2\x82\xAC", "k", "\xF0\x9F\x98\x80"}, 1},
    {"write_quoted", {"write_quoted", "FILE", "Main", "Name", "\xD0\x94\xD0\xB0"}, 1},
    {"write_blind", {"write_blind", "FILE", "Main", "First", "1"}, 1},
    {"insert", {"insert", "FILE", "Main", "Title", "Le "}, 1},
    {"append", {"append", "FILE", "Main", "Half", "!"}, 1},
    {"write_comment", {"write_comment", "FILE", "Main", "Smile"}, 1},
    {"delete", {"delete", "FILE", "Main", "Name"}, 1},
    {"write_pair", {"write_pair", "FILE", "\xC3\x89t\xC3\xA9", "dev", "b"}, 1},
    {"delete_pair", {"delete_pair", "FILE", "\xC3\x89t\xC3\xA9", "dev", "a"}, 1},
    {"comment_pair", {"comment_pair", "FILE", "\xC3\x89t\xC3\xA9", "dev", "A"}, 1},
    {"uncomment", {"uncomment", "FILE", "Main", "Old"}, 1},
    {"uncomment_pair", {"uncomment_pair", "FILE", "Main", "Old", "1"}, 1},
    {"delete_section", {"delete_section", "FILE", "Main"}, 1},
    {"delete_last_section", {"delete_section", "FILE", "\xC3\x89t\xC3\xA9"}, 1},
    {"clean_up", {"clean_up", "FILE"}, 1},
    {"merge_into", {"merge", "FILE", "SOURCE"}, 1},
    {"merge_from", {"merge", "SOURCE", "FILE"}, 1},
    {"apply", {"apply", "FILE", "SCRIPT"}, 1},
};

const std::string script =
    "write Main Title \"Th\xC3\xA9 noir\"\r\n"
    "delete_section \xC3\x89t\xC3\xA9\r\n"
    "append Main Half \xE2\x82\xAC\r\n"
    "write \xE2\x82\xAC k v\r\n";

struct Files {
  std::string profile, source;
};

// Runs the command on the profile written through encode and the source
// in UTF-8, so a merge goes from and into a profile in UTF-16; the files as
// the command left them, and its run.
template <typename Encode>
ProgramRun run_on(const Command& c, const std::string& text, const std::string& source_text,
                  Encode encode, Files& after) {
  TempDir dir;
  std::string file = dir.file("p.ini"), source_file = dir.file("s.ini");
  write_file(file, encode(text));
  write_file(source_file, source_text);
  write_file(dir.file("script"), script);
  std::vector<std::string> words;
  for (const std::string& w : c.words)
    words.push_back(w == "FILE" ? file : w == "SOURCE" ? source_file : w == "SCRIPT" ? dir.file("script") : w);
  ProgramRun run = run_entry_in_process(words, quill::platform::host_file_system());
  after = {read_file(file), read_file(source_file)};
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"p.ini", "s.ini", "script"}));
  // Messages name the files; the runs' temporary directories differ.
  EXPECT_EQ(run.err, "");
  return run;
}

class Utf16Profile : public testing::TestWithParam<Command> {};

TEST_P(Utf16Profile, EveryCommandActsAsOnTheSameTextInUtf8) {
  const Command& c = GetParam();
  Files utf8_after;
  ProgramRun utf8_run =
      run_on(c, profile, source, [](const std::string& t) { return t; }, utf8_after);
  EXPECT_EQ(utf8_run.status, c.status);
  for (Order order : {Order::le, Order::be}) {
    SCOPED_TRACE(order == Order::le ? "UTF-16 LE" : "UTF-16 BE");
    Files after;
    ProgramRun run = run_on(c, profile, source,
                            [order](const std::string& t) { return utf16(t, order); }, after);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, utf8_run.out);
    EXPECT_TRUE(after.profile == utf16(utf8_after.profile, order))
        << testing::PrintToString(after.profile);
    EXPECT_TRUE(after.source == utf8_after.source) << testing::PrintToString(after.source);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, Utf16Profile, testing::ValuesIn(commands),
                         [](const testing::TestParamInfo<Command>& param) {
                           return std::string(param.param.name);
                         });

// The same reads and writes against texts written out, so the sameness
// above cannot hide a fault both encodings share.
TEST(Utf16ProfileFixed, ReadsPrintUtf8AndAWriteChangesItsLineAlone) {
  for (Order order : {Order::le, Order::be}) {
    TempDir dir;
    std::string file = dir.file("p.ini");
    write_file(file, utf16(profile, order));
    quill::platform::FileSystem& fs = quill::platform::host_file_system();
    ProgramRun read = run_entry_in_process({"read", file, "Main", "Title"}, fs);
    EXPECT_EQ(read.out, console_text("Caf\xC3\xA9 cr\xC3\xA8me\n"));
    ProgramRun listed = run_entry_in_process({"list_sections", file}, fs);
    EXPECT_EQ(listed.out, console_text("Main\n\xC3\x89t\xC3\xA9\n"));

    ProgramRun written = run_entry_in_process({"write", file, "Main", "Title", "Th\xC3\xA9"}, fs);
    EXPECT_EQ(written.status, 1);
    std::string expected = profile;
    const std::string title = "Caf\xC3\xA9 cr\xC3\xA8me";
    expected.replace(expected.find(title), title.size(), "Th\xC3\xA9");
    EXPECT_TRUE(read_file(file) == utf16(expected, order));

    // The unpaired surrogates' bytes are where they were.
    std::string bytes = read_file(file);
    std::string half = order == Order::le ? std::string("\x3D\xD8", 2) : std::string("\xD8\x3D", 2);
    EXPECT_NE(bytes.find(half), std::string::npos);

    ProgramRun added = run_entry_in_process({"write", file, "N", "k", "v"}, fs);
    EXPECT_EQ(added.status, 1);
    EXPECT_TRUE(read_file(file) == utf16(expected + "\r\n[N]\r\nk=v\r\n", order));
  }
}

// The built program itself, as a user runs it.
TEST(Utf16ProfileFixed, TheProgramReadsAndWritesIt) {
  for (Order order : {Order::le, Order::be}) {
    TempDir dir;
    std::string file = dir.file("p.ini");
    write_file(file, utf16(profile, order));
    ProgramRun written = quill::test::run_quill({"write", file, "\xC3\x89t\xC3\xA9", "k", "\xE2\x82\xAC"});
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.err, "");
    ProgramRun read = quill::test::run_quill({"read", file, "\xC3\x89t\xC3\xA9", "k"});
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.out, console_text("\xE2\x82\xAC\n"));
    // The changed line ends as the file's first line does.
    std::string expected = profile;
    expected.replace(expected.find("k=v\n"), 4, "k=\xE2\x82\xAC\r\n");
    EXPECT_TRUE(read_file(file) == utf16(expected, order));
  }
}

// Lines of x behind "f=", so that text grows to length bytes (some 4 at
// least away).
void pad_to(std::string& text, std::size_t length) {
  auto line = [&](std::size_t n) { text += "f=" + std::string(n - 4, 'x') + "\r\n"; };
  while (length - text.size() > 127) line(64);
  std::size_t rest = length - text.size();
  if (rest > 64) line(rest / 2);
  line(length - text.size());
}

// A pair of surrogates cut by the edge of a block of the file's bytes, and
// a character beyond ASCII cut by the edge of a block of the text the
// reader reads, each at a few places: read and written as anywhere else.
TEST(Utf16ProfileFixed, CharactersCutByTheEdgesOfBlocksReadAndWriteWhole) {
  const std::string smile = "\xF0\x9F\x98\x80", e_acute = "\xC3\xA9";
  for (int shift = -3; shift <= 3; ++shift) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    // In UTF-16 the text's byte i (the mark's 3 bytes are 2) lies at 2 i - 4.
    std::string text = mark + "[Big]\r\n";
    pad_to(text, static_cast<std::size_t>(65538 + shift) - std::string("[Edge]\r\nSmile=").size());
    text += "[Edge]\r\nSmile=" + smile + "\r\n";
    pad_to(text, static_cast<std::size_t>(524288 + shift) - std::string("[Late]\r\nk=").size());
    text += "[Late]\r\nk=" + e_acute + "\r\n";
    pad_to(text, text.size() + 1000);
    for (Order order : {Order::le, Order::be}) {
      SCOPED_TRACE(order == Order::le ? "UTF-16 LE" : "UTF-16 BE");
      TempDir dir;
      std::string file = dir.file("p.ini");
      write_file(file, utf16(text, order));
      quill::platform::FileSystem& fs = quill::platform::host_file_system();
      EXPECT_EQ(run_entry_in_process({"read", file, "Edge", "Smile"}, fs).out, console_text(smile + "\n"));
      EXPECT_EQ(run_entry_in_process({"read", file, "Late", "k"}, fs).out, console_text(e_acute + "\n"));
      ProgramRun written = run_entry_in_process({"write", file, "Late", "k", smile + e_acute}, fs);
      EXPECT_EQ(written.status, 1);
      std::string expected = text;
      expected.replace(expected.find("k=" + e_acute), 2 + e_acute.size(), "k=" + smile + e_acute);
      EXPECT_TRUE(read_file(file) == utf16(expected, order));
    }
  }
}

TEST(Utf16ProfileFixed, BrokenTextIsReadButNeverRewritten) {
  for (Order order : {Order::le, Order::be}) {
    TempDir dir;
    std::string file = dir.file("p.ini");
    const std::string broken = utf16(mark + "[S]\r\nk=v\r\n", order) + "x";  // an odd byte
    write_file(file, broken);
    quill::platform::FileSystem& fs = quill::platform::host_file_system();
    ProgramRun read = run_entry_in_process({"read", file, "S", "k"}, fs);
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.out, "v\n");
    const std::string name = order == Order::le ? "UTF-16 LE" : "UTF-16 BE";
    const std::vector<std::vector<std::string>> writes = {
        {"write", file, "S", "k", "w"},     {"delete_section", file, "S"},
        {"clean_up", file},                 {"write_comment", file, "S", "k"},
    };
    for (const std::vector<std::string>& words : writes) {
      SCOPED_TRACE(words[0]);
      ProgramRun run = run_entry_in_process(words, fs);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "quill : " + file + " was not changed: its text is not valid " + name + ".\n");
      EXPECT_TRUE(read_file(file) == broken);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

TEST(Utf16ProfileFixed, BytesThatAreNoTextAreRefusedNotWritten) {
  TempDir dir;
  std::string file = dir.file("p.ini");
  const std::string before = utf16(mark + "[S]\r\nk=v\r\n", Order::le);
  write_file(file, before);
  ProgramRun run = run_entry_in_process({"write", file, "S", "k", "caf\xE9"},
                                        quill::platform::host_file_system());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + file +
                         " was not changed: the new text holds a character that UTF-16 LE cannot hold.\n");
  EXPECT_TRUE(read_file(file) == before);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

// In a batch the edit that brings such bytes in fails, as it would alone,
// though a later edit would take them out again. The script and the merge
// source say they are UTF-8 by their mark, so their bytes reach the engine
// as they lie on every host.
TEST(Utf16ProfileFixed, AnEditBringingInWhatTheEncodingCannotHoldFailsAtItsLine) {
  TempDir dir;
  const std::string file = dir.file("p.ini"), edits = dir.file("s.txt"),
                    merged_from = dir.file("s.ini");
  const std::string before = utf16(mark + "[S]\r\nk=v\r\n", Order::le);
  write_file(file, before);
  write_file(edits, mark + "write S a 1\nwrite S b caf\xE9\ndelete S b\n");
  quill::platform::FileSystem& fs = quill::platform::host_file_system();
  ProgramRun run = run_entry_in_process({"apply", file, edits}, fs);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : line 2 of the script: the new text holds a character that UTF-16 LE "
                     "cannot hold; nothing was changed\n");
  EXPECT_TRUE(read_file(file) == before);

  write_file(merged_from, mark + "[S]\r\nx=1\r\ny=caf\xE9\r\n");
  ProgramRun merged = run_entry_in_process({"merge", file, merged_from}, fs);
  EXPECT_EQ(merged.status, 0);
  EXPECT_EQ(merged.err, "quill : " + file +
                            " was not changed: the new text holds a character that UTF-16 LE cannot "
                            "hold.\n");
  EXPECT_TRUE(read_file(file) == before);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"p.ini", "s.ini", "s.txt"}));
}

}  // namespace
