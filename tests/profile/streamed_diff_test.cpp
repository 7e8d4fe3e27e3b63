// The diff made while a change is written, held to the diff of the two
// whole texts that the dry run showed before: the same hunks byte for byte
// however the new text arrives (whole, a byte at a time, or partly as the
// old text's own bytes passed over), with bytes of the old text read only
// where the two texts are compared.
#include "profile/replace/streamed_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "support/whole_text_diff.h"

namespace quill::test {
namespace {

using profile::StreamedDiff;

// The hunks of the diff of the whole texts: the reference.
std::string reference_hunks(std::optional<std::string_view> old_text, std::string_view new_text) {
  std::string diff = whole_text_diff(old_text, new_text, "app.ini");
  if (diff.empty()) return diff;
  const std::string_view headers_end = "\n+++ app.ini\n";
  return diff.substr(diff.find(headers_end) + headers_end.size());
}

// Old text in memory that counts the bytes read of it.
class CountedBytes final : public profile::ByteSource {
 public:
  explicit CountedBytes(std::string_view bytes) : bytes_(bytes) {}
  long read(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, bytes_.size() - at_);
    bytes_.copy(buffer, n, at_);
    at_ += n;
    read_ += n;
    return static_cast<long>(n);
  }
  bool rereadable() override { return true; }
  long read_at(long long offset, char* buffer, std::size_t size) override {
    std::size_t from = static_cast<std::size_t>(offset);
    if (from >= bytes_.size()) return 0;
    std::size_t n = std::min(size, bytes_.size() - from);
    bytes_.copy(buffer, n, from);
    read_ += n;
    return static_cast<long>(n);
  }
  long long size() override { return static_cast<long long>(bytes_.size()); }
  long copy_to(platform::TextOutput&, long long, std::size_t) override {
    return platform::FileSystem::copy_unsupported;
  }
  std::size_t bytes_read() const { return read_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::size_t read_ = 0;
};

// The hunks the streamed diff makes of new_text added in pieces of piece
// bytes (0: whole).
std::string streamed_hunks(std::optional<std::string_view> old_text, std::string_view new_text,
                           std::size_t piece) {
  std::optional<CountedBytes> old;
  if (old_text) old.emplace(*old_text);
  StreamedDiff diff(old ? &*old : nullptr);
  if (piece == 0) piece = new_text.size() + 1;
  for (std::size_t at = 0; at < new_text.size(); at += piece) diff.add(new_text.substr(at, piece));
  EXPECT_TRUE(diff.finish());
  return diff.hunks();
}

std::string lines(int first, int last, const char* end = "\n") {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += "key";
    text += std::to_string(i);
    text += '=';
    text += std::to_string(i);
    text += end;
  }
  return text;
}

// lines(first, last) with the lines numbered in changed made other.
std::string changed_lines(int first, int last, const std::vector<int>& changed) {
  std::string text;
  for (int i = first; i <= last; ++i) {
    bool other = std::find(changed.begin(), changed.end(), i) != changed.end();
    text += "key";
    text += std::to_string(i);
    text += '=';
    text += other ? "other" : std::to_string(i);
    text += '\n';
  }
  return text;
}

struct DiffCase {
  const char* what;
  std::optional<std::string> old_text;
  std::string new_text;
};

std::vector<DiffCase> diff_cases() {
  const std::string many = lines(1, 200);
  return {
      {"the same text", many, many},
      {"one line changed in the middle", many, changed_lines(1, 200, {100})},
      {"the first line changed", many, changed_lines(1, 200, {1})},
      {"the last line changed", many, changed_lines(1, 200, {200})},
      {"six lines between two changes: one hunk", many, changed_lines(1, 200, {50, 57})},
      {"seven lines between two changes: two hunks", many, changed_lines(1, 200, {50, 58})},
      {"changes closer than a meeting run, farther than a hunk", many,
       changed_lines(1, 200, {50, 70, 90})},
      {"changes far apart", many, changed_lines(1, 200, {10, 100, 190})},
      {"lines added at the start", many, "[New]\nk=v\n" + many},
      {"lines added at the end", many, many + "[New]\nk=v\n"},
      {"lines added in the middle, more than a meeting run", many,
       lines(1, 80) + lines(1000, 1100) + lines(81, 200)},
      {"lines deleted in the middle, more than a meeting run", many, lines(1, 80) + lines(141, 200)},
      {"lines deleted at the end", many, lines(1, 150)},
      {"lines deleted at the start", many, lines(60, 200)},
      {"a last line without a line end gets one", lines(1, 20) + "last", lines(1, 20) + "last\n"},
      {"a last line loses its line end", lines(1, 20) + "last\n", lines(1, 20) + "last"},
      {"a line added behind a last line without a line end", lines(1, 20) + "last",
       lines(1, 20) + "last\nnew\n"},
      // Sized to end just where the buffer that holds the old line grows.
      {"a long last line without a line end",
       lines(1, 20) + std::string(917505, 'x'), changed_lines(1, 20, {20}) + std::string(917505, 'x')},
      {"CR LF lines", lines(1, 40, "\r\n"),
       lines(1, 19, "\r\n") + "key20=changed\r\n" + lines(21, 40, "\r\n")},
      {"a CR LF line made an LF line", lines(1, 40, "\r\n"),
       lines(1, 19, "\r\n") + "key20=20\n" + lines(21, 40, "\r\n")},
      {"lines ending in CR alone are one line", "[A]\rk=1\rj=2\r", "[A]\rk=2\rj=2\r"},
      {"blank lines repeated around the change", "[A]\n\n\n\nk=1\n\n\n\n[B]\n\n\n\nk=1\n\n\n",
       "[A]\n\n\n\nk=2\n\n\n\n[B]\n\n\n\nk=1\n\n\n"},
      {"a section repeated, the second changed", lines(1, 40) + lines(1, 40),
       lines(1, 40) + changed_lines(1, 40, {5})},
      {"every line's end different", lines(1, 300), lines(1, 300, "\r\n")},
      {"everything rewritten", lines(1, 100), lines(500, 650)},
      {"to an empty text", lines(1, 10), ""},
      {"from an empty text", "", lines(1, 10)},
      {"a new file", std::nullopt, lines(1, 10)},
      {"a new file left empty", std::nullopt, ""},
      {"a byte-order mark and text beyond ASCII",
       "\xEF\xBB\xBF[\xC3\xA9t\xC3\xA9]\r\nk=1\r\n", "\xEF\xBB\xBF[\xC3\xA9t\xC3\xA9]\r\nk=\xE2\x82\xAC\r\n"},
  };
}

TEST(StreamedDiff, GivesTheWholeTextsDiffHoweverTheNewTextArrives) {
  for (const DiffCase& c : diff_cases()) {
    SCOPED_TRACE(c.what);
    std::optional<std::string_view> old_text;
    if (c.old_text) old_text = *c.old_text;
    const std::string expected = reference_hunks(old_text, c.new_text);
    if (std::string_view(c.what) == "the same text" || std::string_view(c.what) == "a new file left empty")
      EXPECT_EQ(expected, "");
    else
      EXPECT_NE(expected, "");
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      EXPECT_EQ(streamed_hunks(old_text, c.new_text, piece), expected);
    }
  }
}

// The old text with hunks applied, as patch applies them; none where a
// hunk does not fit the text.
std::optional<std::string> applied(std::string_view old_text, std::string_view hunks) {
  std::vector<std::string_view> old_lines;
  for (std::size_t at = 0; at < old_text.size();) {
    std::size_t end = std::min(old_text.find('\n', at), old_text.size() - 1) + 1;
    old_lines.push_back(old_text.substr(at, end - at));
    at = end;
  }
  std::string out;
  std::size_t next_old = 0;
  std::string_view rest = hunks;
  auto take_line = [&] {
    std::size_t end = rest.find('\n') + 1;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end);
    // A line followed by the mark of a missing line end had none.
    if (rest.starts_with("\\ No newline at end of file\n")) {
      rest.remove_prefix(std::string_view("\\ No newline at end of file\n").size());
      line.remove_suffix(1);
    }
    return line;
  };
  while (!rest.empty()) {
    unsigned long old_first = 0, old_count = 1;
    std::string header(take_line());
    if (std::sscanf(header.c_str(), "@@ -%lu,%lu", &old_first, &old_count) < 1) return std::nullopt;
    if (header.find(',') == std::string::npos || header.find(',') > header.find(' ', 4)) old_count = 1;
    std::size_t start = old_count == 0 ? old_first : old_first - 1;
    if (start < next_old || start > old_lines.size()) return std::nullopt;
    for (; next_old < start; ++next_old) out += old_lines[next_old];
    while (!rest.empty() && !rest.starts_with("@@")) {
      std::string_view line = take_line();
      std::string_view text = line.substr(1);
      if (line[0] == '+') {
        out += text;
        continue;
      }
      if (next_old >= old_lines.size() || old_lines[next_old] != text) return std::nullopt;
      if (line[0] == ' ') out += text;
      ++next_old;
    }
  }
  for (; next_old < old_lines.size(); ++next_old) out += old_lines[next_old];
  return out;
}

std::size_t changed_lines_in(std::string_view hunks) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < hunks.size(); at = hunks.find('\n', at) + 1)
    if (hunks[at] == '-' || hunks[at] == '+') ++count;
  return count;
}

// Texts made of few distinct lines, edited at random, so that many ways
// lead from one to the other: where several are equally short, the diff may
// take another than the whole texts' one, but it is as short and patch
// makes the new text of the old with it. Texts whose lines are all distinct
// give the reference's hunks byte for byte.
TEST(StreamedDiff, OnRandomEditsIsAsShortAsTheWholeTextsDiffAndApplies) {
  std::uint32_t state = 11;
  auto next = [&](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  for (int round = 0; round < 400; ++round) {
    const bool distinct = round % 4 == 0;
    const std::uint32_t kinds = 2 + next(40);
    std::uint32_t made = 0;
    auto line = [&](const char* prefix) {
      std::string text = prefix;
      text += std::to_string(distinct ? made++ : next(kinds));
      text += '\n';
      return text;
    };
    std::vector<std::string> old_lines;
    for (std::uint32_t i = next(400); i > 0; --i) old_lines.push_back(line("k"));
    std::vector<std::string> new_lines = old_lines;
    for (std::uint32_t e = next(12); e > 0; --e) {
      std::size_t at = next(static_cast<std::uint32_t>(new_lines.size() + 1));
      std::uint32_t run = 1 + next(next(4) == 0 ? 60 : 3);
      for (std::uint32_t k = 0; k < run; ++k) {
        if (next(2) == 0)
          new_lines.insert(new_lines.begin() + static_cast<long>(at), line("n"));
        else if (at < new_lines.size())
          new_lines.erase(new_lines.begin() + static_cast<long>(at));
      }
    }
    std::string old_text, new_text;
    for (const std::string& l : old_lines) old_text += l;
    for (const std::string& l : new_lines) new_text += l;
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string streamed = streamed_hunks(old_text, new_text, 1 + next(300));
    const std::string reference = reference_hunks(old_text, new_text);
    ASSERT_EQ(applied(old_text, reference), new_text);
    if (distinct) {
      EXPECT_EQ(streamed, reference);
    } else {
      EXPECT_EQ(changed_lines_in(streamed), changed_lines_in(reference));
      EXPECT_EQ(applied(old_text, streamed), new_text);
    }
  }
}

// New text handed over as the old text's own bytes, from where the writer
// stands in the old text: behind a change or before one, up to the end or
// not, the diff is the same, and what lies behind the last change is not
// read beyond its context.
TEST(StreamedDiff, PassesOverTheOldTextsOwnBytes) {
  const std::string old_text = lines(1, 20000);
  auto offset_of = [&](int line) {
    return old_text.find("key" + std::to_string(line) + "=");
  };
  const struct {
    const char* what;
    std::string written;  // added as text first
    std::size_t from;     // then the old text's bytes from here on are handed over
    std::size_t to;
    std::string behind;  // and this added behind them
  } cases[] = {
      {"behind a change near the start", changed_lines(1, 10, {5}), offset_of(11), old_text.size(), ""},
      {"right behind a changed line", changed_lines(1, 5, {5}), offset_of(6), old_text.size(), ""},
      {"in step, nothing changed before", lines(1, 100), offset_of(101), old_text.size(), ""},
      {"a line added behind", lines(1, 100), offset_of(101), old_text.size(), "added\n"},
      {"up to the last byte, which is left out", lines(1, 100), offset_of(101),
       old_text.size() - 1, ""},
      {"ending inside a line that goes on in the text behind", lines(1, 100), offset_of(101),
       offset_of(15000) + 3, "15000=changed\n" + lines(15001, 20000)},
      {"a changed line behind", changed_lines(1, 10, {2}), offset_of(11), offset_of(19990),
       changed_lines(19990, 20000, {19995})},
      {"a line behind, and the rest of the old text gone", lines(1, 10), offset_of(11), offset_of(500),
       "key500=changed\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string new_text = c.written + old_text.substr(c.from, c.to - c.from) + c.behind;
    CountedBytes old(old_text);
    StreamedDiff diff(&old);
    diff.add(c.written);
    ASSERT_EQ(diff.add_unchanged(static_cast<long long>(c.from), c.to - c.from),
              static_cast<long>(c.to - c.from));
    diff.add(c.behind);
    ASSERT_TRUE(diff.finish());
    EXPECT_EQ(diff.hunks(), reference_hunks(old_text, new_text));
  }

  // Handed over up to the end behind a change near the start of a large
  // text: the bytes read are those compared up to where the texts are in
  // step again (a block or two), not the text's.
  const std::string large = lines(1, 400000);
  const std::size_t from = large.find("key11=");
  CountedBytes old(large);
  StreamedDiff diff(&old);
  diff.add(changed_lines(1, 10, {5}));
  diff.add_unchanged(static_cast<long long>(from), large.size() - from);
  ASSERT_TRUE(diff.finish());
  EXPECT_EQ(diff.hunks(), reference_hunks(large, changed_lines(1, 10, {5}) + large.substr(from)));
  EXPECT_LT(old.bytes_read(), large.size() / 8);
}

// New text told to lie in the old text at an offset (copied from the
// writer's buffer as it lies), in blocks that end inside lines: where the
// texts are in step there it is not read again; elsewhere it is compared.
TEST(StreamedDiff, TakesTextToldToBeTheOldTextsOwn) {
  const std::string large = lines(1, 400000);
  const std::size_t block = 512 * 1024 + 17;
  auto told = [&](StreamedDiff& diff, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; at += block)
      diff.add_known(std::string_view(large).substr(at, std::min(block, to - at)),
                     static_cast<long long>(at));
  };
  {
    CountedBytes old(large);
    StreamedDiff diff(&old);
    told(diff, 0, large.size());
    ASSERT_TRUE(diff.finish());
    EXPECT_EQ(diff.hunks(), "");
    EXPECT_LT(old.bytes_read(), large.size() / 8);
  }
  {
    // A line changed between bytes told, and a line added behind them.
    const std::size_t changed = large.find("key200000="), behind = large.find("key200001=");
    CountedBytes old(large);
    StreamedDiff diff(&old);
    told(diff, 0, changed);
    diff.add("key200000=changed\n");
    told(diff, behind, large.size());
    diff.add("added\n");
    ASSERT_TRUE(diff.finish());
    EXPECT_EQ(diff.hunks(), reference_hunks(large, large.substr(0, changed) + "key200000=changed\n" +
                                                       large.substr(behind) + "added\n"));
    EXPECT_LT(old.bytes_read(), large.size() / 8);
  }
  {
    // Told again from an offset the texts have passed: compared as text.
    CountedBytes old(large);
    StreamedDiff diff(&old);
    told(diff, 0, large.size());
    told(diff, 0, 2000);
    ASSERT_TRUE(diff.finish());
    EXPECT_EQ(diff.hunks(), reference_hunks(large, large + large.substr(0, 2000)));
  }
}

// The old text can't be handed over where it can't be had again by offset,
// nor where there is none.
TEST(StreamedDiff, RefusesToPassOverWhatItCannotReadAgain) {
  StreamedDiff no_old(nullptr);
  EXPECT_EQ(no_old.add_unchanged(0, 10), platform::FileSystem::copy_unsupported);

  class Stream final : public profile::StreamedBytes {
   public:
    long read(char*, std::size_t) override { return 0; }
  } stream;
  StreamedDiff streamed(&stream);
  EXPECT_EQ(streamed.add_unchanged(0, 10), platform::FileSystem::copy_unsupported);
  streamed.add("k=1\n");
  ASSERT_TRUE(streamed.finish());
  EXPECT_EQ(streamed.hunks(), "@@ -0,0 +1 @@\n+k=1\n");
}

// Bytes handed over as the old text's own beyond its end (a file that
// shrank meanwhile) fail the diff.
TEST(StreamedDiff, BytesHandedOverBeyondTheOldTextFail) {
  const std::string old_text = lines(1, 10);
  CountedBytes old(old_text);
  StreamedDiff diff(&old);
  diff.add(lines(1, 5));
  const std::size_t from = old_text.find("key6=");
  ASSERT_EQ(diff.add_unchanged(static_cast<long long>(from), old_text.size() - from + 100),
            static_cast<long>(old_text.size() - from + 100));
  diff.add("behind\n");
  EXPECT_FALSE(diff.finish());
}

// An old text that can't be read to its end fails the diff.
TEST(StreamedDiff, AReadErrorOfTheOldTextFails) {
  class Failing final : public profile::StreamedBytes {
   public:
    long read(char* buffer, std::size_t size) override {
      if (done_) return -1;
      done_ = true;
      std::string_view text = "a\nb\n";
      std::size_t n = std::min(size, text.size());
      text.copy(buffer, n);
      return static_cast<long>(n);
    }

   private:
    bool done_ = false;
  } failing;
  StreamedDiff diff(&failing);
  diff.add("a\nb\nc\n");
  EXPECT_FALSE(diff.finish());
}

}  // namespace
}  // namespace quill::test
