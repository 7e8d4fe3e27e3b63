// The dry run's diff as text: headers, hunk ranges, context, line ends kept
// inside the lines, the mark of a last line without a line end, and its
// speed on large profiles. Whether patch takes each diff is tested beside
// this file on POSIX hosts.
#include "front/unified_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using quill::front::unified_diff;

// Both bounds are included and the last line gets end as well: numbered_lines(1, 3, "\r\n") gives
// "l1\r\nl2\r\nl3\r\n". A first above last gives an empty text.
std::string numbered_lines(int first, int last, const char* end = "\n") {
  std::string text;
  for (int i = first; i <= last; ++i) {
    text += 'l';
    text += std::to_string(i);
    text += end;
  }
  return text;
}

// The lines of a diff after its headers that begin with start.
std::size_t lines_starting(const std::string& diff, const std::string& start) {
  std::size_t count = 0;
  // The line end in front ties a match to the start of a line. The "+++" header follows a line end
  // too, so a bare "+" would count it; the tests pass a longer start, such as "+k".
  const std::string after_line_end = "\n" + start;
  for (std::size_t at = diff.find(after_line_end); at != std::string::npos; at = diff.find(after_line_end, at + 1))
    ++count;
  return count;
}

// Lines of the compared texts stand in the diff behind a space, "-" or "+", so one that itself
// begins with "@@ " is not taken for a hunk.
std::size_t hunks_in(const std::string& diff) { return lines_starting(diff, "@@ "); }

TEST(UnifiedDiff, SameTextsGiveNothing) {
  EXPECT_EQ(unified_diff(std::string_view("a\nb"), "a\nb", "app.ini"), "");
  EXPECT_EQ(unified_diff(std::string_view(""), "", "app.ini"), "");
  // patch has no way to create an empty file from a diff.
  EXPECT_EQ(unified_diff(std::nullopt, "", "app.ini"), "");
}

TEST(UnifiedDiff, TheExactText) {
  // An unset old_text means there is no old file and gives /dev/null as the old name; an empty one
  // is a file without lines and keeps its name. A range is first line, then count: deleting l6 of
  // six lines shows l3 to l6 of the old text (3,4) and l3 to l5 of the new (3,3). A count of one
  // is left out, as in "+1", and an empty side reads "0,0".
  const struct {
    const char* what;
    std::optional<std::string> old_text;
    std::string new_text;
    std::string diff;
  } cases[] = {
      {"one changed line, three lines of context each side", numbered_lines(1, 10),
       numbered_lines(1, 4) + "L5\n" + numbered_lines(6, 10),
       "--- app.ini\n+++ app.ini\n@@ -2,7 +2,7 @@\n l2\n l3\n l4\n-l5\n+L5\n l6\n l7\n l8\n"},
      {"a change at the start has less context before it", numbered_lines(1, 6),
       "l0\n" + numbered_lines(1, 6),
       "--- app.ini\n+++ app.ini\n@@ -1,3 +1,4 @@\n+l0\n l1\n l2\n l3\n"},
      {"a deleted last line", numbered_lines(1, 6), numbered_lines(1, 5),
       "--- app.ini\n+++ app.ini\n@@ -3,4 +3,3 @@\n l3\n l4\n l5\n-l6\n"},
      {"CR LF line ends stay inside the lines", numbered_lines(1, 3, "\r\n"),
       "l1\r\nL2\r\nl3\r\n",
       "--- app.ini\n+++ app.ini\n@@ -1,3 +1,3 @@\n l1\r\n-l2\r\n+L2\r\n l3\r\n"},
      {"only the line end changed", "a\r\nb\r\n", "a\r\nb\n",
       "--- app.ini\n+++ app.ini\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+b\n"},
      {"last lines without a line end", std::string("a\nb"), "a\nc",
       "--- app.ini\n+++ app.ini\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n"
       "\\ No newline at end of file\n"},
      {"a line end added to the last line", std::string("a\nb"), "a\nb\n",
       "--- app.ini\n+++ app.ini\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"context ending in a line without a line end", std::string("a\nb\nc"), "A\nb\nc",
       "--- app.ini\n+++ app.ini\n@@ -1,3 +1,3 @@\n-a\n+A\n b\n c\n\\ No newline at end of file\n"},
      {"an empty old file", std::string(""), "x\n", "--- app.ini\n+++ app.ini\n@@ -0,0 +1 @@\n+x\n"},
      {"everything deleted", std::string("x\ny\n"), "", "--- app.ini\n+++ app.ini\n@@ -1,2 +0,0 @@\n-x\n-y\n"},
      {"no old file", std::nullopt, "[Main]\r\nk=v\r\n",
       "--- /dev/null\n+++ app.ini\n@@ -0,0 +1,2 @@\n+[Main]\r\n+k=v\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::string_view> old_text;
    // The view is set only when the case has an old text, so that "no file" and "empty file" reach
    // unified_diff as different inputs. It points into the case, which outlives the call.
    if (c.old_text) old_text = *c.old_text;
    EXPECT_EQ(unified_diff(old_text, c.new_text, "app.ini"), c.diff);
  }
}

TEST(UnifiedDiff, ChangesWhoseContextsMeetShareAHunk) {
  const std::string old_text = numbered_lines(1, 30);
  // Gives the diff after the lines numbered first and second have their "l" turned into "X". No
  // line is added or removed, so both ranges of a hunk header are equal.
  auto changed = [&](int first, int second) {
    std::string text;
    for (int i = 1; i <= 30; ++i) {
      text += i == first || i == second ? 'X' : 'l';
      text += std::to_string(i);
      text += '\n';
    }
    return unified_diff(std::string_view(old_text), text, "app.ini");
  };
  // Six unchanged lines between: the three after the first and the three
  // before the second are the same lines.
  EXPECT_EQ(hunks_in(changed(4, 11)), 1u);
  EXPECT_NE(changed(4, 11).find("\n@@ -1,14 +1,14 @@\n"), std::string::npos);
  EXPECT_EQ(hunks_in(changed(4, 12)), 2u);
  EXPECT_NE(changed(4, 12).find("@@ -1,7 +1,7 @@\n"), std::string::npos);
  EXPECT_NE(changed(4, 12).find("@@ -9,7 +9,7 @@\n"), std::string::npos);
}

TEST(UnifiedDiff, HeaderNamesPatchReadsBack) {
  // A space inside a name puts a tab after it, which marks where the name ends. A leading space, a
  // quote, a tab or another control character puts the name in quotes with escapes, octal for the
  // bell. A backslash alone and bytes beyond ASCII stay as they are.
  const struct {
    std::string name;
    std::string header;
  } cases[] = {
      {"C:\\APP\\APP.INI", "C:\\APP\\APP.INI"},
      {"/etc/app/app.ini", "/etc/app/app.ini"},
      {"my file.ini", "my file.ini\t"},
      {"tab\there.ini", "\"tab\\there.ini\""},
      {" lead.ini", "\" lead.ini\""},
      {"\"q\".ini", "\"\\\"q\\\".ini\""},
      {"bell\x07.ini", "\"bell\\007.ini\""},
      {"\xC3\xA9t\xC3\xA9.ini", "\xC3\xA9t\xC3\xA9.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(unified_diff(std::string_view("a\n"), "b\n", c.name),
              "--- " + c.header + "\n+++ " + c.header + "\n@@ -1 +1 @@\n-a\n+b\n");
  }
}

// The fewest lines to delete and insert from a to b, by the textbook table
// of longest common subsequences.
std::size_t fewest_changes(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // common[i][j] is the length of the longest common subsequence of a from line i on and b from
  // line j on. The extra row and column stay zero: they stand for an exhausted side.
  std::vector<std::vector<std::size_t>> common(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Filled from the ends backwards, because a cell needs its neighbours at i + 1 and j + 1.
  for (std::size_t i = a.size(); i-- > 0;)
    for (std::size_t j = b.size(); j-- > 0;)
      common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  // A common line is neither deleted nor inserted, so it comes off both sizes. For k0, k1 against
  // k1, k2 this is 2 + 2 - 2 * 1 = 2: k0 goes and k2 comes.
  return a.size() + b.size() - 2 * common[0][0];
}

// The leading "k" is what the test counts behind "-" and "+", and it keeps the headers out of that
// count.
std::string kind_line(std::uint32_t kind) {
  std::string line = "k";
  line += std::to_string(kind);
  line += '\n';
  return line;
}

TEST(UnifiedDiff, ShowsTheFewestChangedLines) {
  // The start value is fixed, so a failing round comes out the same on the next run.
  std::uint32_t state = 7;
  auto next = [&](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    // The low eight bits are dropped because they repeat soonest in a generator of this kind.
    // below must not be zero.
    return (state >> 8) % below;
  };
  for (int round = 0; round < 300; ++round) {
    // Few distinct lines, so that many ways lead from one text to the other.
    const std::uint32_t kinds = 2 + next(6);
    std::vector<std::string> a, b;
    for (std::uint32_t i = next(60); i > 0; --i) a.push_back(kind_line(next(kinds)));
    b = a;
    for (std::uint32_t e = next(25); e > 0; --e) {
      // The range includes the position after the last line, so an insertion can append and an
      // empty b still gives next a bound of one. A deletion drawn there does nothing.
      std::size_t at = next(static_cast<std::uint32_t>(b.size() + 1));
      if (next(2) == 0)
        b.insert(b.begin() + static_cast<long>(at), kind_line(next(kinds)));
      else if (at < b.size())
        b.erase(b.begin() + static_cast<long>(at));
    }
    std::string old_text, new_text;
    for (const std::string& line : a) old_text += line;
    for (const std::string& line : b) new_text += line;
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string diff = unified_diff(std::string_view(old_text), new_text, "app.ini");
    // Several shortest diffs may exist, so the number of changed lines is compared and not the
    // text. When the edits cancel out, the diff is empty and both sides are zero.
    EXPECT_EQ(lines_starting(diff, "-k") + lines_starting(diff, "+k"), fewest_changes(a, b));
  }
}

// Large profiles: a quadratic comparison would take minutes on these.
std::string large_profile(int lines) {
  std::string text;
  // A line with six-digit numbers takes 3 + 6 + 7 + 6 + 2 = 24 bytes, so the text does not have to
  // grow while it is built.
  text.reserve(static_cast<std::size_t>(lines) * 24);
  for (int i = 0; i < lines; ++i) text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  return text;
}

template <typename Run>
std::chrono::milliseconds timed(Run&& run) {
  // The steady clock does not jump when the system time is set, which could spoil the limits
  // below.
  auto started = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
}

TEST(UnifiedDiff, OneLineChangedInALargeFileIsQuick) {
  const std::string old_text = large_profile(200000);
  std::string new_text = old_text;
  const std::string line = "key100000=value 100000\r\n";
  new_text.replace(new_text.find(line), line.size(), "key100000=changed\r\n");
  std::string diff;
  auto took = timed([&] { diff = unified_diff(std::string_view(old_text), new_text, "big.ini"); });
  EXPECT_EQ(diff,
            "--- big.ini\n+++ big.ini\n@@ -99998,7 +99998,7 @@\n"
            " key99997=value 99997\r\n key99998=value 99998\r\n key99999=value 99999\r\n"
            "-key100000=value 100000\r\n+key100000=changed\r\n"
            " key100001=value 100001\r\n key100002=value 100002\r\n key100003=value 100003\r\n");
  EXPECT_LT(took.count(), 2000);
}

TEST(UnifiedDiff, ScatteredAndWholesaleChangesInLargeFilesStayQuick) {
  const std::string old_text = large_profile(200000);
  // Every 500th line changed, from the first line to the last.
  std::string scattered;
  for (int i = 0; i < 200000; ++i)
    scattered += "key" + std::to_string(i) + (i % 500 == 0 ? "=new\r\n" : "=value " + std::to_string(i) + "\r\n");
  std::string diff;
  auto took = timed([&] { diff = unified_diff(std::string_view(old_text), scattered, "big.ini"); });
  // 200000 / 500 = 400 changed lines, with 499 unchanged ones between neighbours, far too many for
  // two to share a hunk.
  EXPECT_EQ(hunks_in(diff), 400u);
  EXPECT_EQ(lines_starting(diff, "-key"), 400u);
  EXPECT_EQ(lines_starting(diff, "+key"), 400u);
  EXPECT_LT(took.count(), 3000);

  // No line in common: the search gives up on the shortest diff and splits.
  std::string other;
  for (int i = 0; i < 50000; ++i) other += "other" + std::to_string(i) + "\r\n";
  // Cuts just before key50000, which leaves the 50000 lines key0 to key49999.
  const std::string first = old_text.substr(0, old_text.find("key50000="));
  took = timed([&] { diff = unified_diff(std::string_view(first), other, "big.ini"); });
  // With nothing in common, all old lines must go and all new ones come, however the search
  // divides the texts.
  EXPECT_EQ(lines_starting(diff, "-key"), 50000u);
  EXPECT_EQ(lines_starting(diff, "+other"), 50000u);
  EXPECT_LT(took.count(), 3000);
}

}  // namespace
