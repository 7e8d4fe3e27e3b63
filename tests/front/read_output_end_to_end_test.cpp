// What read, read_section and merge take from files as other programs keep
// them (LF, CR LF or mixed line ends, a byte-order mark, lines far longer
// than 8191 bytes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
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

}  // namespace
