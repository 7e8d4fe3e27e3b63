// The reader's blocks: every read lands in the buffer at the place within a
// page that its source offset has, however the unfinished line before it
// was carried; and lines cut by a block's edge at any byte come out whole,
// with their offsets, and can be had again from the buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_output.h"
#include "profile/text/byte_source.h"
#include "profile/text/line_reader.h"
#include "profile/text/physical_lines.h"
#include "support/faulty_file_system.h"

namespace {

using quill::profile::ByteSource;
using quill::profile::LineReader;
using quill::profile::MemoryBytes;
using quill::profile::PhysicalLines;
using quill::test::FaultyFileSystem;

constexpr std::size_t page = LineReader::page_size;
constexpr std::size_t block = LineReader::block_size;

// Bytes from memory, given again by their offset, that note where in a page
// each read put its first byte and from what offset it read.
class RecordingBytes final : public ByteSource {
 public:
  explicit RecordingBytes(const std::string& bytes) : bytes_(bytes) {}
  long read(char* buffer, std::size_t size) override {
    reads.push_back({reinterpret_cast<std::uintptr_t>(buffer) % page, offset_ % page, size});
    long n = bytes_.read_at(static_cast<long long>(offset_), buffer, size);
    if (n > 0) offset_ += static_cast<std::size_t>(n);
    return n;
  }
  bool rereadable() override { return true; }
  long read_at(long long offset, char* buffer, std::size_t size) override {
    return bytes_.read_at(offset, buffer, size);
  }
  long long size() override { return bytes_.size(); }
  long copy_to(quill::platform::TextOutput&, long long, std::size_t) override {
    return quill::platform::FileSystem::copy_unsupported;
  }

  struct Read {
    std::uintptr_t in_page;         // of the buffer's first byte read into
    std::size_t offset_in_page;     // of the source offset read from
    std::size_t size;
  };
  std::vector<Read> reads;

 private:
  MemoryBytes bytes_;
  std::size_t offset_ = 0;
};

// Lines of lengths that wander, so that the edges of the blocks cut them
// at many places, with a few long ones that outgrow the buffer.
std::string wandering_lines() {
  std::string text;
  for (std::size_t i = 0; text.size() < 3 * block + block / 2; ++i) {
    std::size_t length = i % 97 == 0 ? block + i % 1013 : (i * 7919) % 3001;
    text.append(length, static_cast<char>('a' + i % 26));
    text += i % 3 == 0 ? "\n" : "\r\n";
  }
  return text;
}

TEST(LineReaderBlocks, EveryReadLandsAsItsSourceOffsetLiesInAPage) {
  const std::string text = wandering_lines();
  RecordingBytes source(text);
  FaultyFileSystem fs;
  PhysicalLines in(fs);
  in.open(source);
  PhysicalLines::Head head;
  std::size_t lines = 0;
  while (in.peek_line(64, head)) {
    in.skip_line();
    ++lines;
  }
  ASSERT_GT(source.reads.size(), 3u);
  ASSERT_GT(lines, 100u);
  for (std::size_t i = 0; i < source.reads.size(); ++i) {
    SCOPED_TRACE("read " + std::to_string(i));
    EXPECT_EQ(source.reads[i].in_page, source.reads[i].offset_in_page);
  }
  // Only the unfinished line is carried: each read but the last fills
  // nearly a whole block, not a sliver of one.
  for (std::size_t i = 0; i + 1 < source.reads.size(); ++i) EXPECT_GT(source.reads[i].size, page);
}

// A line that ends at, or starts at, each byte near a block's edge, for
// both line ends, read line by line, its bytes then had again from where
// they were read.
TEST(LineReaderBlocks, ALineCutByTheBlockEdgeAtAnyByteComesOutWhole) {
  for (std::string end : {"\n", "\r\n"}) {
    for (std::size_t edge_at = block - 6; edge_at <= block + 6; ++edge_at) {
      SCOPED_TRACE("line end " + std::to_string(end.size()) + " byte(s), cut at " +
                   std::to_string(edge_at));
      // A first line long enough that the second one straddles the edge,
      // then the line that the edge cuts, then one more.
      std::string first(edge_at - 10, 'f');
      const std::string cut = "[Cut=" + std::to_string(edge_at) + "]";
      const std::string text = first + end + cut + end + "last" + end;
      RecordingBytes source(text);
      FaultyFileSystem fs;
      PhysicalLines in(fs);
      in.open(source);
      std::vector<std::string> contents;
      std::vector<long long> offsets;
      PhysicalLines::Head head;
      while (in.peek_line(16, head)) {
        offsets.push_back(in.line_offset());
        contents.emplace_back();
        in.take_content(contents.back());
        EXPECT_EQ(in.line_end(), end);
      }
      const long long cut_at = static_cast<long long>(first.size() + end.size());
      EXPECT_EQ(contents, (std::vector<std::string>{first, cut, "last"}));
      const long long last_at = cut_at + static_cast<long long>(cut.size() + end.size());
      EXPECT_EQ(offsets, (std::vector<long long>{0, cut_at, last_at}));
      // The cut line, had again by its offset, as it lies.
      std::string again;
      quill::platform::TextOutput out(again);
      EXPECT_TRUE(in.copy_again(out, cut_at, cut_at + static_cast<long long>(cut.size())));
      EXPECT_EQ(again, cut);
      for (const auto& read : source.reads) EXPECT_EQ(read.in_page, read.offset_in_page);
    }
  }
}

// The same, read by the reader itself: a byte-order mark in front shifts
// every offset by three, and a final 0x1A held back at a block's end is
// let go once more bytes follow it.
TEST(LineReaderBlocks, BytesHandedOnAreTheSourceBytesAtTheirOffsets) {
  std::string text = "\xEF\xBB\xBF";
  for (std::size_t i = 0; text.size() < 2 * block + 100; ++i) {
    text += 'k';
    text += std::to_string(i);
    text += "=v\r\n";
  }
  text[block - 1] = '\x1a';
  text += "\x1a";
  RecordingBytes source(text);
  FaultyFileSystem fs;
  LineReader reader(fs);
  reader.open(source, LineReader::ByteOrderMark::skip);
  EXPECT_TRUE(reader.has_byte_order_mark());
  std::string seen;
  long long first_offset = reader.offset();
  while (!reader.at_end()) {
    // Consume a little at a time, so that unfinished bytes are carried.
    std::size_t n = reader.at_hand() < 1000 ? reader.at_hand() : 1000;
    EXPECT_EQ(reader.offset(), first_offset + static_cast<long long>(seen.size()));
    seen.append(reader.next(), n);
    reader.consume(n);
    if (reader.at_hand() < 10) reader.fill();
  }
  EXPECT_EQ(first_offset, 3);
  EXPECT_EQ(seen, text.substr(3, text.size() - 4));  // the last 0x1A is no text
  for (const auto& read : source.reads) EXPECT_EQ(read.in_page, read.offset_in_page);
}

}  // namespace
