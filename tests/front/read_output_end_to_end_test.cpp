// What read, read_section and merge take from files as other programs keep
// them (LF, CR LF or mixed line ends, a byte-order mark, lines far longer
// than 8191 bytes), and what read and read_section report when their
// output cannot be written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::run_quill;
using quill::test::TempDir;
using quill::test::write_file;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// A value of 20,000 bytes with a "[" and a "k=" where the old 8191-byte
// pieces would have begun.
const std::string long_value = repeat('v', 8189) + "[S]" + repeat('w', 8189) + "k=" +
                               repeat('z', 20000 - 8189 - 3 - 8189 - 2);

struct FileKind {
  const char* what;
  std::string bytes;
  // read of S/k, and read_section of S, byte for byte.
  std::string value;
  std::string section;
};

std::vector<FileKind> file_kinds() {
  return {
      {"CR LF", "[S]\r\nk=1\r\nj=2\r\n[T]\r\nk=3\r\n", "1\n", "k=1\nj=2\n"},
      {"LF", "[S]\nk=1\nj=2\n[T]\nk=3\n", "1\n", "k=1\nj=2\n"},
      {"mixed", "[S]\nk=1\r\nj=2\n[T]\r\nk=3\n", "1\n", "k=1\nj=2\n"},
      {"a byte-order mark", "\xEF\xBB\xBF[S]\r\nk=1\r\nj=2\r\n", "1\n", "k=1\nj=2\n"},
      {"a byte-order mark, LF", "\xEF\xBB\xBF[S]\nk=1\nj=2", "1\n", "k=1\nj=2\n"},
      {"a 20,000-byte value", "[S]\r\nk=" + long_value + "\r\nj=2\r\n", long_value + "\n",
       "k=" + long_value + "\nj=2\n"},
      {"a 20,000-byte value, LF, no last line end", "[S]\nj=2\nk=" + long_value, long_value + "\n",
       "j=2\nk=" + long_value + "\n"},
      {"a [ at byte 8191 of a line before the section",
       repeat('x', 8191) + "[S]\r\nk=0\r\n[S]\r\nk=1\r\n", "1\n", "k=1\n"},
      {"a [ at bytes 8190 to 8192 of a line inside the section",
       "[S]\r\n" + repeat('x', 8190) + "[a]\r\n" + repeat('x', 8191) + "[b]\r\n" +
           repeat('x', 8192) + "[c]\r\nk=1\r\n",
       "1\n", "k=1\n"},
      {"a key behind byte 8191 of a line", "[S]\r\n" + repeat('n', 8191) + "k=9\r\nk=1\r\n", "1\n",
       repeat('n', 8191) + "k=9\nk=1\n"},
  };
}

TEST(ReadOutput, ValuesAndSectionsWholeFromEveryKindOfFile) {
  TempDir dir;
  const std::string path = dir.file("kind.ini");
  for (const FileKind& kind : file_kinds()) {
    SCOPED_TRACE(kind.what);
    write_file(path, kind.bytes);
    ProgramRun read = run_quill({"read", path, "S", "k"});
    EXPECT_EQ(read.status, 1);
    EXPECT_EQ(read.out.size(), kind.value.size());
    EXPECT_TRUE(read.out == kind.value);
    EXPECT_EQ(read.err, "");
    ProgramRun section = run_quill({"read_section", path, "S"});
    EXPECT_EQ(section.status, 1);
    EXPECT_EQ(section.out.size(), kind.section.size());
    EXPECT_TRUE(section.out == kind.section);
    EXPECT_EQ(section.err, "");
    EXPECT_EQ(read_file(path), kind.bytes);
  }
}

TEST(ReadOutput, MergeCopiesALongValueWhole) {
  TempDir dir;
  write_file(dir.file("source.ini"), "[S]\r\nk=" + long_value + "\r\nj=2\r\n");
  ProgramRun merge = run_quill({"merge", dir.file("target.ini"), dir.file("source.ini")});
  EXPECT_EQ(merge.status, 1);
  ProgramRun read = run_quill({"read", dir.file("target.ini"), "S", "k"});
  EXPECT_EQ(read.status, 1);
  EXPECT_TRUE(read.out == long_value + "\n") << "read " << read.out.size() << " bytes";
}

// Runs quill with its standard output on a full device.
ProgramRun run_into_full_device(const std::vector<std::string>& args) {
  std::string script = "exec \"$0\" \"$@\" >/dev/full";
  std::vector<std::string> argv = {"sh", "-c", script, QUILL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program("/bin/sh", argv);
}

TEST(ReadOutput, AnOutputThatCannotBeWrittenGivesZeroAndOneLine) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full on this host";
  TempDir dir;
  const std::string path = dir.file("out.ini");
  // Short output fails at the flush at exit, long output while it is written.
  write_file(path, "[S]\r\nk=1\r\nlong=" + repeat('v', 300000) + "\r\n");
  const std::vector<std::vector<std::string>> commands = {
      {"read", path, "S", "k"},
      {"read", path, "S", "long"},
      {"read", path, "S", "missing"},  // even the empty line of nothing found
      {"read_section", path, "S"},
  };
  const std::string expected_err = "quill : the output could not be written (No space left on device).\n";
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args[0] + " " + args[3 % args.size()]);
    ProgramRun run = run_into_full_device(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, expected_err);
  }
  // A command that prints nothing is not affected.
  ProgramRun none = run_into_full_device({"read_section", path, "Nowhere"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.err, "");
  ProgramRun write = run_into_full_device({"write", path, "S", "k", "2"});
  EXPECT_EQ(write.status, 1);
  EXPECT_EQ(write.err, "");
}

}  // namespace
