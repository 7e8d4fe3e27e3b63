// The DOS text input stream against a plain reference on random bytes: the
// same pieces, lines and bulk copies whether a file is read through views or
// in blocks, across every window and block boundary.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_input.h"
#include "platform/text_output.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using platform::TextInput;
using platform::TextOutput;

// The text a DOS stream delivers: CRs dropped, a final 0x1A removed.
std::string dos_text(const std::string& bytes) {
  std::string text = bytes;
  if (!text.empty() && text.back() == 0x1A) text.pop_back();
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

// Physical lines of the text: split at LF, a final LF adds no empty line.
std::vector<std::string> reference_lines(const std::string& bytes) {
  std::string text = dos_text(bytes);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(text.substr(at, lf - at));
    at = lf + 1;
  }
  return lines;
}

// Pieces as a bounded reader gets them: at most limit bytes, the LF counted.
std::vector<std::string> reference_pieces(const std::string& bytes, std::size_t limit) {
  std::string text = dos_text(bytes);
  std::vector<std::string> pieces;
  std::size_t at = 0;
  while (at < text.size()) {
    std::string piece;
    while (at < text.size() && piece.size() < limit) {
      char c = text[at++];
      if (c == '\n') break;
      piece += c;
    }
    pieces.push_back(piece);
  }
  return pieces;
}

std::string random_profile_bytes(std::mt19937& random, std::size_t size) {
  static const char alphabet[] = "abc=[]; \t\r\r\n\n\n\0\x1A";
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> kind(0, 99);
  std::string bytes;
  while (bytes.size() < size) {
    int k = kind(random);
    if (k < 2) {
      bytes.append(std::uniform_int_distribution<int>(8000, 300000)(random), 'x');  // a long line
    } else if (k < 60) {
      bytes += "key=value\r\n";
    } else if (k < 70) {
      bytes += "[Section]\r\n";
    } else {
      bytes += alphabet[pick(random)];
    }
  }
  if (random() % 2) bytes += '\x1A';
  return bytes;
}

class TextInputStream : public ::testing::TestWithParam<bool> {
 protected:
  // true: read in blocks, as from a pipe; false: through views onto the file
  bool block_reads() const { return GetParam(); }
  FaultyFileSystem fs_;
  TempDir dir_;
  void SetUp() override { fs_.refuse_views = block_reads(); }
};

TEST_P(TextInputStream, PiecesMatchTheBoundedReader) {
  std::mt19937 random(11);
  for (int round = 0; round < 6; ++round) {
    std::string bytes = random_profile_bytes(random, 1500000);
    std::string path = dir_.file("p.ini");
    write_file(path, bytes);
    TextInput in(fs_);
    ASSERT_TRUE(in.open(path));
    std::vector<std::string> pieces;
    char buffer[8192];
    std::size_t length;
    while (in.read_piece(buffer, sizeof buffer, length)) pieces.emplace_back(buffer, length);
    ASSERT_EQ(pieces, reference_pieces(bytes, 8191)) << "round " << round;
  }
}

TEST_P(TextInputStream, SkippingToBracketPiecesFindsEveryOneOfThem) {
  std::mt19937 random(12);
  for (int round = 0; round < 6; ++round) {
    std::string bytes = random_profile_bytes(random, 1500000);
    std::string path = dir_.file("p.ini");
    write_file(path, bytes);
    std::vector<std::string> expected;
    for (const std::string& piece : reference_pieces(bytes, 8191))
      if (!piece.empty() && piece[0] == '[') expected.push_back(piece);
    TextInput in(fs_);
    ASSERT_TRUE(in.open(path));
    std::vector<std::string> found;
    char buffer[8192];
    std::size_t length;
    while (in.skip_to_piece_starting_with('[', 8191) && in.read_piece(buffer, sizeof buffer, length))
      found.emplace_back(buffer, length);
    ASSERT_EQ(found, expected) << "round " << round;
  }
}

// Runs copy over a fresh stream into a file and returns what reached it.
template <typename Copy>
std::string copied(platform::FileSystem& fs, TempDir& dir, const std::string& bytes, Copy&& copy) {
  std::string path = dir.file("in.ini");
  write_file(path, bytes);
  TextInput in(fs);
  EXPECT_TRUE(in.open(path));
  std::string out_path = dir.file("out.ini");
  platform::FileHandle file = open_output_file(out_path);
  {
    TextOutput out(platform::host_file_system(), file);
    copy(in, out);
    EXPECT_TRUE(out.flush());
  }
  file.reset();
  std::string result = read_file(out_path);
  std::remove(out_path.c_str());
  return result;
}

std::string dos_form(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST_P(TextInputStream, BulkCopiesWriteEveryLineInDosForm) {
  std::mt19937 random(13);
  for (int round = 0; round < 6; ++round) {
    std::string bytes = random_profile_bytes(random, 1500000);
    std::string expected = dos_form(reference_lines(bytes));
    EXPECT_EQ(copied(fs_, dir_, bytes, [](TextInput& in, TextOutput& out) { in.copy_rest(out); }),
              expected)
        << "round " << round;
    // Line by line through the peek interface gives the same.
    EXPECT_EQ(copied(fs_, dir_, bytes,
                     [](TextInput& in, TextOutput& out) {
                       TextInput::LineHead head;
                       while (in.peek_line(16, head)) {
                         in.copy_line(out);
                         out.end_line();
                       }
                     }),
              expected)
        << "round " << round;
  }
}

struct StopAtSection final : TextInput::LineTest {
  bool stops_at(std::string_view line) const override { return line.substr(0, 9) == "[Section]"; }
};

TEST_P(TextInputStream, BulkCopyStopsAtTheFirstAcceptedLine) {
  std::mt19937 random(14);
  for (int round = 0; round < 6; ++round) {
    std::string bytes = random_profile_bytes(random, 1500000);
    std::vector<std::string> lines = reference_lines(bytes);
    // Lines up to the first line "[Section]..." are copied; that line is next.
    std::size_t stop = 0;
    while (stop < lines.size() && lines[stop].substr(0, 9) != "[Section]") ++stop;
    std::vector<std::string> before(lines.begin(), lines.begin() + static_cast<long>(stop));
    std::string next_line;
    std::string out = copied(fs_, dir_, bytes, [&](TextInput& in, TextOutput& o) {
      StopAtSection test;
      // Lines begun by '[' that the test refuses, or that could not be shown
      // whole, are the caller's to copy.
      for (;;) {
        if (!in.copy_lines_until(o, '[', test)) return;
        TextInput::LineHead head;
        ASSERT_TRUE(in.peek_line(64, head));
        if (head.text.substr(0, 9) == "[Section]") {
          next_line = std::string(head.text);
          return;
        }
        in.copy_line(o);
        o.end_line();
      }
    });
    EXPECT_EQ(out, dos_form(before)) << "round " << round;
    if (stop < lines.size()) {
      EXPECT_EQ(next_line, lines[stop].substr(0, 64));
    }
  }
}

TEST_P(TextInputStream, SmallInputsCopyToDosForm) {
  const std::string cases[][2] = {
      {"\n", "\r\n"},
      {"\nabc\r\n", "\r\nabc\r\n"},
      {"\r\n\n\r\n", "\r\n\r\n\r\n"},
      {"a\r\r\nb", "a\r\nb\r\n"},
      {"a\r\nb\x1A", "a\r\nb\r\n"},
      {"a\x1A\r\nb", "a\x1A\r\nb\r\n"},
      {"\x1A", ""},
      {"a\r\n\x1A\x1A", "a\r\n\x1A\r\n"},
      {"\r\r", ""},
      {"x\r", "x\r\n"},
      {"a\rb\n\n", "ab\r\n\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c[0]));
    EXPECT_EQ(copied(fs_, dir_, c[0], [](TextInput& in, TextOutput& out) { in.copy_rest(out); }),
              c[1]);
  }
}

INSTANTIATE_TEST_SUITE_P(ViewsAndBlocks, TextInputStream, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("BlockReads") : std::string("Views");
                         });

}  // namespace
}  // namespace quill::test
