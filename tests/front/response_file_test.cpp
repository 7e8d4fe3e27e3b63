// Response files: how their lines become arguments, the message for a file
// that can't be opened, and the built program run with '@'.
#include "front/response_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "front/help_pages.h"
#include "platform/file_system.h"
#include "support/faulty_file_system.h"
#include "response_file_test_support.h"
#include "support/run_program.h"

namespace {

using namespace quill::front::test;
using quill::front::expand_response_file;
using quill::front::ResponseArguments;
using quill::test::TempDir;
using quill::test::write_file;


TEST_F(ResponseFile, EachLineLessItsLineEndIsOneArgument) {
  struct Case {
    const char* name;
    std::string bytes;
    Args expected;
  };
  static const Case cases[] = {
      {"LF line ends", "write\na.ini\nMain\nTitle\nHello World\n",
       {"write", "a.ini", "Main", "Title", "Hello World"}},
      {"CR LF line ends", "read\r\na.ini\r\nMain\r\n", {"read", "a.ini", "Main"}},
      {"blanks and tabs at both ends stay", "  read \n\t a b\t\n", {"  read ", "\t a b\t"}},
      {"a line of blanks is an argument", "   \n", {"   "}},
      {"';' counts only as the first character", " ;x\na;b\n;skipped\n", {" ;x", "a;b"}},
      {"empty lines are skipped", "\n\nread\n\r\n\nx\n", {"read", "x"}},
      {"quotes mean nothing", "\"a b\"\n'c'\n", {"\"a b\"", "'c'"}},
      {"a line beginning with '@' is ordinary", "@other\n", {"@other"}},
      {"a last line without a line end is whole", "read\nfile", {"read", "file"}},
      {"a one-character last line is an argument", "read\nx", {"read", "x"}},
      {"a carriage return anywhere is dropped", "-w\r\nwr\rite\r\r\n\r", {"-w", "write"}},
      {"lines that end in a lone CR", "-w\rwr\nite\r\r", {"-w", "write"}},
      {"a last 0x1A is no text", "read\nab\x1a", {"read", "ab"}},
      {"a last 0x1A on a line of its own", "read\n\x1a", {"read"}},
      {"a 0x1A elsewhere is an ordinary byte", "a\x1a" "b\n\x1a\n", {"a\x1a" "b", "\x1a"}},
      // Cut behind the NUL, which the command then refuses; a NUL first is no
      // empty line.
      {"a NUL ends the argument and is kept", std::string("ab\0cd\n\0x\nz\n;\0\n", 14),
       {std::string("ab\0", 3), std::string("\0", 1), "z"}},
      {"a leading byte-order mark is no text", "\xEF\xBB\xBFread\nx\n", {"read", "x"}},
      {"a byte-order mark elsewhere is text", "read\n\xEF\xBB\xBFx\n",
       {"read", as_console_line("\xEF\xBB\xBFx")}},
      {"a byte-order mark before a comment", "\xEF\xBB\xBF;c\nx\n", {"x"}},
      {"an empty file", "", {}},
      {"comments and empty lines only", ";a\n\n;b\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(expand_bytes(c.bytes));
    EXPECT_EQ(arguments(), c.expected);
    EXPECT_EQ(printed_, "");
  }
}

TEST_F(ResponseFile, SixArgumentsAtMostAndSkippedLinesDoNotCount) {
  ASSERT_TRUE(expand_bytes(";c\n\n1\n;x\n2\n3\n\n4\n5\n6\n7\n8\n"));
  EXPECT_EQ(arguments(), (Args{"1", "2", "3", "4", "5", "6"}));
}

TEST_F(ResponseFile, LaterCommandLineArgumentsAreDropped) {
  ASSERT_TRUE(expand_bytes("read\na.ini\n", {"Main", "Title"}));
  EXPECT_EQ(arguments(), (Args{"read", "a.ini"}));
}

TEST_F(ResponseFile, LongLinesAreOneArgumentEach) {
  // Around the 8191 bytes of one read, and well past them.
  for (std::size_t length : {8190u, 8191u, 8192u, 8193u, 16382u, 16383u, 20000u}) {
    SCOPED_TRACE(length);
    std::string long_line(length, 'v');
    long_line[0] = 'a';
    long_line[length - 1] = 'z';
    ASSERT_TRUE(expand_bytes(long_line + "\r\nnext\n"));
    EXPECT_EQ(arguments(), (Args{long_line, "next"}));
    ASSERT_TRUE(expand_bytes("x\n" + long_line));  // the last line, without a line end
    EXPECT_EQ(arguments(), (Args{"x", long_line}));
  }
}

TEST_F(ResponseFile, FileThatCannotBeOpenedGivesTheMessageOnStandardOutput) {
  write_file(dir_.file("args"), "read\n");
  struct Case {
    const char* name;
    std::string file_name;
  };
  const Case cases[] = {
      {"a missing file", dir_.file("missing")},
      {"the empty name of '@' alone", ""},
      {"a directory", dir_.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(expand(c.file_name));
    EXPECT_EQ(printed_, "Error; couldn't open the response file:" + c.file_name + ".\n");
  }
}

// The host's file services read in blocks of 8 bytes, with the call
// numbered fail_at made to fail.
class ShortReadFileSystem final : public quill::test::FaultyFileSystem {
 public:
  explicit ShortReadFileSystem(int fail_at) : FaultyFileSystem(fail_at) { report_no_size = true; }
  long read(const quill::platform::FileHandle& file, char* buffer, std::size_t size) override {
    return FaultyFileSystem::read(file, buffer, std::min<std::size_t>(size, 8));
  }
};

TEST_F(ResponseFile, ReadErrorTakesNoArgumentAtAll) {
  write_file(dir_.file("args"), "read\r\nfile.ini\nMain\nTitle\n");
  // Without a failure the short reads join up; their order numbers the reads.
  ShortReadFileSystem whole(0);
  ASSERT_TRUE(expand(dir_.file("args"), {}, &whole));
  EXPECT_EQ(arguments(), (Args{"read", "file.ini", "Main", "Title"}));
  std::vector<int> reads;  // the call number of each read
  for (std::size_t i = 0; i < whole.calls().size(); ++i)
    if (whole.calls()[i] == "read") reads.push_back(static_cast<int>(i) + 1);
  ASSERT_GE(reads.size(), 4u);

  // The reads deliver "read\r\nfi", "le.ini\nM", "ain\nTitl", "e\n": a
  // failure at any of them, even one that cuts no line, takes nothing.
  for (std::size_t n = 0; n < reads.size(); ++n) {
    SCOPED_TRACE("read " + std::to_string(n + 1) + " fails");
    ShortReadFileSystem fs(reads[n]);
    EXPECT_FALSE(expand(dir_.file("args"), {}, &fs));
    EXPECT_EQ(fs.failed_call(), "read");
    EXPECT_EQ(read_, quill::front::ResponseRead::read_failed);
    EXPECT_EQ(printed_, "");
  }
}

// The built program, run with '@'.
class ResponseFileProgram : public ::testing::Test {
 protected:
  void SetUp() override { write_file(dir_.file("app.ini"), "[Main]\r\nTitle=Old\r\n"); }
  std::string response(const std::string& lines) {
    write_file(dir_.file("args"), lines);
    std::string argument = "@";
    return argument += dir_.file("args");
  }
  TempDir dir_;
};

TEST_F(ResponseFileProgram, RunsTheCommandTheFileHolds) {
  auto run = quill::test::run_quill({response("read\n" + dir_.file("app.ini") + "\nMain\nTitle\n")});
  EXPECT_EQ(run.out, "Old\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 1);
}

TEST_F(ResponseFileProgram, ValueWithABlankIsWrittenWhole) {
  auto run = quill::test::run_quill(
      {response("write\r\n" + dir_.file("app.ini") + "\r\nMain\r\nTitle\r\nHello World\r\n")});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(quill::test::read_file(dir_.file("app.ini")), "[Main]\r\nTitle=Hello World\r\n");
}

TEST_F(ResponseFileProgram, ArgumentsAfterTheResponseFileAreDropped) {
  // The file lacks the key; the one on the command line must not make up for it.
  auto run = quill::test::run_quill({response("read\n" + dir_.file("app.ini") + "\nMain\n"), "Title"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "");
}

TEST_F(ResponseFileProgram, FileThatCannotBeOpenedEndsWithStatus4) {
  struct Case {
    std::string argument;
    std::string message;
  };
  const std::string missing = dir_.file("missing");
  const Case cases[] = {
      {"@" + missing, "Error; couldn't open the response file:" + missing + ".\n"},
      {"@", "Error; couldn't open the response file:.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto run = quill::test::run_quill({c.argument, "read"});
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, c.message);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ResponseFileProgram, OnlyTheFirstArgumentIsTestedForAt) {
  // "@args" as the file of read names a file that doesn't exist; it is not
  // expanded, so read finds nothing.
  response("read\n" + dir_.file("app.ini") + "\nMain\nTitle\n");
  quill::test::RunOptions options;
  options.directory = dir_.path();
  auto run = quill::test::run_quill({"read", "@args", "Main", "Title"}, options);
  EXPECT_EQ(run.out, "\n");
  EXPECT_EQ(run.status, 0);

  // Nor is the first argument that a response file supplies.
  run = quill::test::run_quill({response("@args\n")}, options);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("'@args'"), std::string::npos) << run.err;
}

TEST_F(ResponseFileProgram, FileWithoutArgumentsShowsTheHelpPages) {
  auto run = quill::test::run_quill({response(";nothing here\n\n")});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill" + std::string(quill::front::help_pages[0]) + "\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
