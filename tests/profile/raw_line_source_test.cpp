// The raw line source on real files, read as regular files and as streams:
// each physical line's bytes, its own line end and its offset, the
// byte-order mark, a final Ctrl-Z, the first line's end, and bytes copied
// again from their offset.
#include "profile/raw_line_source.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/text_output.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace {

using quill::profile::RawLineSource;
using quill::test::FaultyFileSystem;
using quill::test::TempDir;
using quill::test::write_file;

// Feeds small byte strings through RawLineSource and compares what comes out with a table. The
// rows of cases() become parameterised tests of RawLines, where lines_of writes a row's bytes to a
// real file and collects its lines, once with the file's size reported and once without, so both
// readings must give the same result. A separate test skips through a long file and asks for
// passed bytes again, which works for the regular reading and not for the stream. PrintTo makes
// failed comparisons show control bytes as escapes.
struct Line {
  std::string content;  // leading CRs included, no line end
  std::string end;
  // Counted from the first byte of the file, a byte-order mark included: behind a mark of three
  // bytes the first line stands at 3, and after "[A]\n" the next one at 7.
  long long offset;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << testing::PrintToString(l.content) << ", " << testing::PrintToString(l.end) << ", "
      << l.offset << "}";
}

struct SourceCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits and underscores.
  std::string name;
  std::string bytes;
  bool byte_order_mark;
  // Stays "\r\n" where the input holds no line end, as for the single line "a" or an empty file.
  std::string first_line_end;
  std::vector<Line> lines;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

std::vector<SourceCase> cases() {
  return {
      {"CrLfAndLf", "a\r\nb\nc\r\n", false, "\r\n", {{"a", "\r\n", 0}, {"b", "\n", 3}, {"c", "\r\n", 5}}},
      {"LfFirst", "a\nb\r\n", false, "\n", {{"a", "\n", 0}, {"b", "\r\n", 2}}},
      {"LastLineWithoutEnd", "a\nb", false, "\n", {{"a", "\n", 0}, {"b", "", 2}}},
      {"OneLineWithoutEndEndsLikeCrLf", "a", false, "\r\n", {{"a", "", 0}}},
      {"EmptyInput", "", false, "\r\n", {}},
      {"EmptyLines", "\n\r\n", false, "\n", {{"", "\n", 0}, {"", "\r\n", 1}}},
      {"StrayCrsAreContent", "\r\ra\rb\r\r\n", false, "\r\n", {{"\r\ra\rb\r", "\r\n", 0}}},
      {"CrsAloneAtEnd", "a\n\r\r", false, "\n", {{"a", "\n", 0}, {"\r\r", "", 2}}},
      {"ByteOrderMarkSetApart", "\xEF\xBB\xBF[A]\nx\n", true, "\n", {{"[A]", "\n", 3}, {"x", "\n", 7}}},
      {"ByteOrderMarkAlone", "\xEF\xBB\xBF", true, "\r\n", {}},
      {"MarkLaterIsText", "a\n\xEF\xBB\xBF\n", false, "\n", {{"a", "\n", 0}, {"\xEF\xBB\xBF", "\n", 2}}},
      {"FinalCtrlZDropped", "a\r\n\x1a", false, "\r\n", {{"a", "\r\n", 0}}},
      {"FinalCtrlZOfLastLineDropped", "a\x1a", false, "\r\n", {{"a", "", 0}}},
      {"InnerCtrlZKept", "\x1a\n\x1a\x1a\n\x1a", false, "\n", {{"\x1a", "\n", 0}, {"\x1a\x1a", "\n", 2}}},
  };
}

enum class Reading { regular, stream };

class RawLines : public testing::TestWithParam<SourceCase> {
 protected:
  std::vector<Line> lines_of(Reading reading, bool& mark, std::string& first_end) {
    TempDir dir;
    write_file(dir.file("p.ini"), GetParam().bytes);
    FaultyFileSystem fs;
    fs.report_no_size = reading == Reading::stream;  // reports no size: read as a stream
    RawLineSource in(fs);
    EXPECT_TRUE(in.open(dir.file("p.ini")));
    // An empty regular file counts as seekable too, by the EmptyInput row.
    EXPECT_EQ(in.seekable(), reading == Reading::regular);
    mark = in.has_byte_order_mark();
    std::vector<Line> lines;
    RawLineSource::Head head;
    while (in.peek_line(4, head)) {
      // The offset is asked for before the content is taken, and the line end after it.
      Line line{{}, {}, in.line_offset()};
      in.take_content(line.content);
      line.end = in.line_end();
      lines.push_back(line);
    }
    first_end = in.first_line_end();
    EXPECT_FALSE(in.failed());
    return lines;
  }
};

TEST_P(RawLines, LinesKeepTheirBytesEndsAndOffsets) {
  const SourceCase& c = GetParam();
  for (Reading reading : {Reading::regular, Reading::stream}) {
    SCOPED_TRACE(reading == Reading::regular ? "regular" : "stream");
    bool mark = false;
    std::string first_end;
    EXPECT_EQ(lines_of(reading, mark, first_end), c.lines);
    EXPECT_EQ(mark, c.byte_order_mark);
    EXPECT_EQ(first_end, c.first_line_end);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, RawLines, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<SourceCase>& param) {
                           return param.param.name;
                         });

TEST(RawLineSource, BytesPassedAreCopiedAgainFromARegularFileOnly) {
  // Two blocks of x push the file's start out of the buffer, so copy_again has to go back to the
  // file for it.
  const std::string bytes = "[A]\n" + std::string(RawLineSource::block_size * 2, 'x') + "\nend\n";
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "regular");
    TempDir dir;
    write_file(dir.file("p.ini"), bytes);
    FaultyFileSystem fs;
    fs.report_no_size = stream;
    RawLineSource in(fs);
    ASSERT_TRUE(in.open(dir.file("p.ini")));
    RawLineSource::Head head;
    while (in.peek_line(4, head)) in.skip_line();
    std::string copy_path = dir.file("copy.ini");
    quill::platform::FileHandle file = quill::test::open_output_file(copy_path);
    ASSERT_TRUE(file.valid());
    bool copied;
    {
      // The output ends before the file is closed below. Ten bytes from offset 0 are the four of
      // "[A]\n" and six of x.
      quill::platform::TextOutput out(fs, file);
      // The first line and the start of the long one, long out of the buffer.
      copied = in.copy_again(out, 0, 10);
      ASSERT_TRUE(out.flush());
    }
    EXPECT_EQ(fs.close(file), quill::platform::HostError::none);
    EXPECT_EQ(copied, !stream);
    EXPECT_EQ(quill::test::read_file(copy_path), stream ? "" : "[A]\nxxxxxx");
  }
}

}  // namespace
