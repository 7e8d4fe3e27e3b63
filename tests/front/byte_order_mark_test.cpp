// Scripts and response files saved with a UTF-8 byte-order mark in front,
// as older editors on Windows save them: the mark is no text, so the first
// command word is read as it stands.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using quill::test::console_text;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

const std::string mark = "\xEF\xBB\xBF";

TEST(ByteOrderMark, AScriptFileOrStandardInputBeginsWithOne) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  const std::string script = mark + "write S k new\r\n" + mark + "; a mark inside is text\r\n";
  write_file(dir.file("s.txt"), script);
  write_file(profile, "[S]\r\nk=old\r\n");
  ProgramRun run = run_quill({"apply", profile, dir.file("s.txt")});
  EXPECT_EQ(run.status, 2);  // the second line's mark is text, so no comment
  EXPECT_EQ(run.err, console_text("quill : line 2 of the script: I don't understand the command '" +
                                  mark + ";'\n"));
  EXPECT_EQ(read_file(profile), "[S]\r\nk=old\r\n");

  for (bool from_input : {false, true}) {
    SCOPED_TRACE(from_input ? "standard input" : "file");
    write_file(profile, "[S]\r\nk=old\r\n");
    write_file(dir.file("s.txt"), mark + "write S k new\r\n-w S j 2\r\n");
    RunOptions options;
    if (from_input) options.input = read_file(dir.file("s.txt"));
    run = run_quill({"apply", profile, from_input ? "-" : dir.file("s.txt")}, options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(profile), "[S]\r\nk=new\r\nj=2\r\n");
  }
}

TEST(ByteOrderMark, AResponseFileBeginsWithOne) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  write_file(profile, "[S]\r\nk=old\r\n");
  write_file(dir.file("args"), mark + "write\r\n" + profile + "\r\nS\r\nk\r\nnew\r\n");
  std::string argument = "@";
  argument += dir.file("args");
  ProgramRun run = run_quill({argument});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(profile), "[S]\r\nk=new\r\n");
}

// A script or response file saved as UTF-16 (LE or BE, with its mark) is
// read in its encoding; one in UTF-32 holds no line QUILL takes: it is
// refused with a line, never taken as an empty script (which would report
// success for edits never made) or an empty response file (which would show
// the help pages).
struct WideText {
  const char* name;
  std::string mark;
  int width;  // bytes a character
  bool big_endian;
};

// ASCII text in the encoding, behind its mark.
std::string encoded(const WideText& wide, const std::string& text) {
  std::string out = wide.mark;
  for (char c : text) {
    std::string unit(static_cast<std::size_t>(wide.width), '\0');
    unit[wide.big_endian ? unit.size() - 1 : 0] = c;
    out += unit;
  }
  return out;
}

const WideText utf16_texts[] = {
    {"UTF-16 LE", "\xFF\xFE", 2, false},
    {"UTF-16 BE", "\xFE\xFF", 2, true},
};
const WideText utf32_texts[] = {
    {"UTF-32 LE", std::string("\xFF\xFE\0\0", 4), 4, false},
    {"UTF-32 BE", std::string("\0\0\xFE\xFF", 4), 4, true},
};

TEST(ByteOrderMark, AScriptInUtf16IsReadInItsEncoding) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  for (const WideText& wide : utf16_texts) {
    for (bool from_input : {false, true}) {
      SCOPED_TRACE(std::string(wide.name) + (from_input ? ", standard input" : ", file"));
      write_file(profile, "[S]\r\nk=old\r\n");
      write_file(dir.file("s.txt"), encoded(wide, "write S k new\r\n; a comment\r\n-w S j 2\r\n"));
      RunOptions options;
      if (from_input) options.input = read_file(dir.file("s.txt"));
      ProgramRun run = run_quill({"apply", profile, from_input ? "-" : dir.file("s.txt")}, options);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(read_file(profile), "[S]\r\nk=new\r\nj=2\r\n");
    }
  }
}

TEST(ByteOrderMark, AScriptInUtf32IsRefused) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  for (const WideText& wide : utf32_texts) {
    for (bool from_input : {false, true}) {
      SCOPED_TRACE(std::string(wide.name) + (from_input ? ", standard input" : ", file"));
      write_file(profile, "[S]\r\nk=old\r\n");
      write_file(dir.file("s.txt"), encoded(wide, "write S k new\r\n"));
      RunOptions options;
      if (from_input) options.input = read_file(dir.file("s.txt"));
      const std::string script = from_input ? "-" : dir.file("s.txt");
      ProgramRun run = run_quill({"apply", profile, script}, options);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "quill : the script '" + script +
                             "' is in UTF-32, which is not supported; nothing was changed\n");
      EXPECT_EQ(read_file(profile), "[S]\r\nk=old\r\n");
    }
  }
}

TEST(ByteOrderMark, AResponseFileInUtf16IsReadInItsEncodingAndOneInUtf32IsRefused) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  std::string argument = "@";
  argument += dir.file("args");
  for (const WideText& wide : utf16_texts) {
    SCOPED_TRACE(wide.name);
    write_file(profile, "[S]\r\nk=old\r\n");
    write_file(dir.file("args"), encoded(wide, "write\r\n" + profile + "\r\nS\r\nk\r\nnew value\r\n"));
    ProgramRun run = run_quill({argument});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(profile), "[S]\r\nk=new value\r\n");
  }
  for (const WideText& wide : utf32_texts) {
    SCOPED_TRACE(wide.name);
    write_file(profile, "[S]\r\nk=old\r\n");
    write_file(dir.file("args"), encoded(wide, "write\r\n" + profile + "\r\nS\r\nk\r\nnew\r\n"));
    ProgramRun run = run_quill({argument});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "quill : the response file '" + dir.file("args") +
                           "' is in UTF-32, which is not supported.\n");
    EXPECT_EQ(read_file(profile), "[S]\r\nk=old\r\n");
  }
}

}  // namespace
