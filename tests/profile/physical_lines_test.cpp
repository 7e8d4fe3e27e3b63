// The physical lines of real files, read as regular files, as files that
// report no size, as streams, and from a source that is no file: each
// line's bytes, its own line end and its offset, the byte-order mark, a
// final Ctrl-Z, the first line's end, and bytes copied again from their
// offset.
#include "profile/text/physical_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text_output.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace {

using quill::profile::ByteSource;
using quill::profile::PhysicalLines;
using quill::test::FaultyFileSystem;
using quill::test::TempDir;
using quill::test::write_file;

struct Line {
  std::string content;  // leading CRs included, no line end
  std::string end;
  long long offset;
  bool operator==(const Line&) const = default;
};

void PrintTo(const Line& l, std::ostream* os) {
  *os << "{" << testing::PrintToString(l.content) << ", " << testing::PrintToString(l.end) << ", "
      << l.offset << "}";
}

struct SourceCase {
  std::string name;
  std::string bytes;
  bool byte_order_mark;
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
      {"StrayCrsAreContent", "\r\n\r\ra\rb\r\r\n", false, "\r\n",
       {{"", "\r\n", 0}, {"\r\ra\rb\r", "\r\n", 2}}},
      {"LoneCrLineEndsShownAsLf", "a\rb\n\r\r", false, "\n", {{"a", "\n", 0}, {"b", "\r\n", 2}, {"", "\n", 5}}},
      {"CrsAloneAtEnd", "a\n\r\r", false, "\n", {{"a", "\n", 0}, {"\r\r", "", 2}}},
      {"ByteOrderMarkSetApart", "\xEF\xBB\xBF[A]\nx\n", true, "\n", {{"[A]", "\n", 3}, {"x", "\n", 7}}},
      {"ByteOrderMarkAlone", "\xEF\xBB\xBF", true, "\r\n", {}},
      {"MarkLaterIsText", "a\n\xEF\xBB\xBF\n", false, "\n", {{"a", "\n", 0}, {"\xEF\xBB\xBF", "\n", 2}}},
      {"FinalCtrlZDropped", "a\r\n\x1a", false, "\r\n", {{"a", "\r\n", 0}}},
      {"FinalCtrlZOfLastLineDropped", "a\x1a", false, "\r\n", {{"a", "", 0}}},
      {"InnerCtrlZKept", "\x1a\n\x1a\x1a\n\x1a", false, "\n", {{"\x1a", "\n", 0}, {"\x1a\x1a", "\n", 2}}},
  };
}

enum class Reading { regular, zero_size, stream };

// Reports a size of 0 for every open file, as the process file system does
// for files full of text.
class ZeroSizes final : public FaultyFileSystem {
 public:
  long long regular_size(const quill::platform::FileHandle&) override { return 0; }
};

class PhysicalLineTable : public testing::TestWithParam<SourceCase> {
 protected:
  std::vector<Line> lines_of(Reading reading, bool& mark, std::string& first_end) {
    TempDir dir;
    write_file(dir.file("p.ini"), GetParam().bytes);
    std::unique_ptr<FaultyFileSystem> fs =
        reading == Reading::zero_size ? std::make_unique<ZeroSizes>()
                                      : std::make_unique<FaultyFileSystem>();
    fs->report_no_size = reading == Reading::stream;  // reports no size: read as a stream
    PhysicalLines in(*fs);
    EXPECT_TRUE(in.open(dir.file("p.ini")));
    // A size of 0 says nothing of what a file holds, and an empty file has
    // nothing to read again: only a file that reports its bytes is read again.
    EXPECT_EQ(in.seekable(), reading == Reading::regular && !GetParam().bytes.empty());
    mark = in.has_byte_order_mark();
    std::vector<Line> lines;
    PhysicalLines::Head head;
    while (in.peek_line(4, head)) {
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

TEST_P(PhysicalLineTable, LinesKeepTheirBytesEndsAndOffsets) {
  const SourceCase& c = GetParam();
  for (Reading reading : {Reading::regular, Reading::zero_size, Reading::stream}) {
    SCOPED_TRACE(reading == Reading::regular     ? "regular"
                 : reading == Reading::zero_size ? "reporting a size of 0"
                                                 : "stream");
    bool mark = false;
    std::string first_end;
    EXPECT_EQ(lines_of(reading, mark, first_end), c.lines);
    EXPECT_EQ(mark, c.byte_order_mark);
    EXPECT_EQ(first_end, c.first_line_end);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, PhysicalLineTable, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<SourceCase>& param) {
                           return param.param.name;
                         });

TEST(PhysicalLines, BytesPassedAreCopiedAgainFromARegularFileOnly) {
  const std::string bytes = "[A]\n" + std::string(PhysicalLines::block_size * 2, 'x') + "\nend\n";
  for (bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "stream" : "regular");
    TempDir dir;
    write_file(dir.file("p.ini"), bytes);
    FaultyFileSystem fs;
    fs.report_no_size = stream;
    PhysicalLines in(fs);
    ASSERT_TRUE(in.open(dir.file("p.ini")));
    PhysicalLines::Head head;
    while (in.peek_line(4, head)) in.skip_line();
    std::string copy_path = dir.file("copy.ini");
    quill::platform::FileHandle file = quill::test::open_output_file(copy_path);
    ASSERT_TRUE(file.valid());
    bool copied;
    {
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

// Bytes from memory, as a decoding layer would hand them on: read once,
// never again by their offset.
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
  long read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return static_cast<long>(n);
  }
  bool rereadable() override { return false; }
  long read_at(long long, char*, std::size_t) override { return -1; }
  long long size() override { return -1; }
  long copy_to(quill::platform::TextOutput&, long long, std::size_t) override {
    return quill::platform::FileSystem::copy_unsupported;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

TEST(PhysicalLines, ReadThroughASourceThatIsNoFile) {
  MemoryBytes source("\xEF\xBB\xBF[A]\r\nx=1\n\x1a");
  FaultyFileSystem fs;
  PhysicalLines in(fs);
  in.open(source);
  EXPECT_TRUE(in.has_byte_order_mark());
  EXPECT_FALSE(in.seekable());
  std::vector<Line> lines;
  PhysicalLines::Head head;
  while (in.peek_line(4, head)) {
    Line line{{}, {}, in.line_offset()};
    in.take_content(line.content);
    line.end = in.line_end();
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<Line>{{"[A]", "\r\n", 3}, {"x=1", "\n", 8}}));
  EXPECT_FALSE(in.failed());
  EXPECT_TRUE(fs.calls().empty());
}

}  // namespace
