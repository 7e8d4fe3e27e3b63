// Taking the ";" back from commented-out key lines, through the writer on
// real files under each rule set: the bytes afterwards, the count of
// changed lines, and a file left alone (not even replaced) when no line
// changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/file_system.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using profile::mode_comment_key;
using profile::mode_uncomment_key;
using profile::mode_uncomment_pair;

// The rule sets a case holds for; where the trim rules read a line
// otherwise, the case is given once for each.
enum class Rules { both, exact, trim };

struct UncommentCase {
  std::string name;
  profile::Mode mode;
  std::string before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;  // equal to before when nothing may change
  int result;
  Rules rules = Rules::both;
};

UncommentCase exact_only(UncommentCase c) {
  c.rules = Rules::exact;
  return c;
}

UncommentCase trim_only(UncommentCase c) {
  c.rules = Rules::trim;
  c.name += "UnderTrimRules";
  return c;
}

void PrintTo(const UncommentCase& c, std::ostream* os) { *os << c.name; }

class UncommentTable : public testing::TestWithParam<UncommentCase> {};

ino_t inode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_ino;
}

TEST_P(UncommentTable, ChangesOnlyTheCommentedKeyLines) {
  const UncommentCase& c = GetParam();
  for (Rules rules : {Rules::exact, Rules::trim}) {
    if (c.rules != Rules::both && c.rules != rules) continue;
    SCOPED_TRACE(rules == Rules::exact ? "exact rules" : "trim rules");
    TempDir dir;
    std::string path = dir.file("p.ini");
    write_file(path, c.before);
    ino_t before = inode_of(path);
    std::int16_t result =
        profile::write_profile(
            platform::host_file_system(), c.mode, c.section, c.key, c.value, path.c_str(),
            rules == Rules::exact ? profile::NameRules::exact() : profile::NameRules::trim(),
            quill::profile::file_replacer())
            .count;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(read_file(path), c.after);
    // No change, no replacement: the very same file stays in place.
    if (c.result == 0) {
      EXPECT_EQ(inode_of(path), before);
    }
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

const std::string several =
    "[P]\r\n;dev=a\r\n;DEV=b\r\n;;dev=c\r\n; dev=d\r\n;dev\r\n;device=e\r\nkeep=1\r\n[Q]\r\n;dev=f\r\n";

INSTANTIATE_TEST_SUITE_P(
    Uncomment, UncommentTable,
    testing::Values(
        UncommentCase{"OneLine", mode_uncomment_key, "[A]\r\n;x=1\r\n", "A", "x", nullptr,
                      "[A]\r\nx=1\r\n", 1},
        // Only ";" directly before a key line of the key goes: not a second
        // ";", not a blank, not a bare key, not another key, not another section.
        exact_only({"EveryKeyLineOfTheSectionIgnoringCase", mode_uncomment_key, several, "p",
                    "Dev", nullptr,
                    "[P]\r\ndev=a\r\nDEV=b\r\n;;dev=c\r\n; dev=d\r\n;dev\r\n;device=e\r\nkeep=1\r\n"
                    "[Q]\r\n;dev=f\r\n",
                    2}),
        // Under the trim rules the blank behind a ";" is the key line's indentation.
        trim_only({"EveryKeyLineOfTheSectionIgnoringCase", mode_uncomment_key, several, "p", "Dev",
                   nullptr,
                   "[P]\r\ndev=a\r\nDEV=b\r\n;;dev=c\r\n dev=d\r\n;dev\r\n;device=e\r\nkeep=1\r\n"
                   "[Q]\r\n;dev=f\r\n",
                   3}),
        // A ";" in front of a comment line comments out no key line.
        UncommentCase{"CommentedCommentStays", mode_uncomment_key, "[A]\r\n;;x=1\r\n", "A", ";x",
                      nullptr, "[A]\r\n;;x=1\r\n", 0},
        UncommentCase{"KeyNotCommented", mode_uncomment_key, "[A]\r\nx=1\r\n;y=2\r\n", "A", "x",
                      nullptr, "[A]\r\nx=1\r\n;y=2\r\n", 0},
        UncommentCase{"SectionMissing", mode_uncomment_key, "[A]\r\n;x=1\r\n", "B", "x", nullptr,
                      "[A]\r\n;x=1\r\n", 0},
        UncommentCase{"OnlyTheFirstSectionOfTheName", mode_uncomment_key,
                      "[A]\r\nk=1\r\n[A]\r\n;x=1\r\n", "A", "x", nullptr,
                      "[A]\r\nk=1\r\n[A]\r\n;x=1\r\n", 0},
        UncommentCase{"CommentBeforeTheSectionStays", mode_uncomment_key,
                      ";x=0\r\n[A]\r\n;x=1\r\n", "A", "x", nullptr, ";x=0\r\n[A]\r\nx=1\r\n", 1},
        // The line becomes a key line again and keeps its place behind the
        // blank line before it.
        UncommentCase{"KeepsItsPlaceBehindBlankLines", mode_uncomment_key,
                      "[A]\r\nk=1\r\n\r\n;x=1\r\n[B]\r\n", "A", "x", nullptr,
                      "[A]\r\nk=1\r\n\r\nx=1\r\n[B]\r\n", 1},
        UncommentCase{"LfLinesStayLf", mode_uncomment_key, "[A]\n;x=1\nz=2\n", "A", "x", nullptr,
                      "[A]\nx=1\nz=2\n", 1},
        // A changed line ends as the file's first line does; others keep theirs.
        UncommentCase{"ChangedLineEndsLikeTheFirstLine", mode_uncomment_key,
                      "[A]\r\n;x=1\nz=2\n", "A", "x", nullptr, "[A]\r\nx=1\r\nz=2\n", 1},
        // The pair test of comment_pair: leading blanks of the old value
        // removed, trailing ones kept, ASCII case ignored.
        exact_only({"PairByThePairTest", mode_uncomment_pair,
                    "[P]\r\n;dev=a\r\n;dev=b\r\n;dev=A\r\n;dev= a\r\n;dev=a \r\n", "P", "dev", "a",
                    "[P]\r\ndev=a\r\n;dev=b\r\ndev=A\r\ndev= a\r\n;dev=a \r\n", 3}),
        // Under the trim rules a trailing blank is no part of the value.
        trim_only({"PairByThePairTest", mode_uncomment_pair,
                   "[P]\r\n;dev=a\r\n;dev=b\r\n;dev=A\r\n;dev= a\r\n;dev=a \r\n", "P", "dev", "a",
                   "[P]\r\ndev=a\r\n;dev=b\r\ndev=A\r\ndev= a\r\ndev=a \r\n", 4}),
        UncommentCase{"PairValueNotThere", mode_uncomment_pair, "[P]\r\n;dev=a\r\n", "P", "dev",
                      "b", "[P]\r\n;dev=a\r\n", 0},
        UncommentCase{"PairLeavesKeyLinesAlone", mode_uncomment_pair, "[P]\r\ndev=a\r\n", "P",
                      "dev", "a", "[P]\r\ndev=a\r\n", 0}),
    [](const testing::TestParamInfo<UncommentCase>& param) { return param.param.name; });

// Lines longer than the engine's first look at a line are decided whole.
TEST(Uncomment, LongCommentedLinesAreDecidedOnTheWholeValue) {
  std::string value(100000, 'v');
  std::string other = value.substr(1) + "w";
  for (const std::string& wanted : {value, other}) {
    TempDir dir;
    std::string path = dir.file("p.ini");
    std::string before = "[P]\r\n;k=" + value + "\r\n";
    write_file(path, before);
    std::int16_t result =
        profile::write_profile(platform::host_file_system(), mode_uncomment_pair, "P", "k",
                               wanted.c_str(), path.c_str(), quill::profile::NameRules::exact(),
                               quill::profile::file_replacer())
            .count;
    bool same = wanted == value;
    EXPECT_EQ(result, same ? 1 : 0);
    EXPECT_EQ(read_file(path) == before.substr(0, 5) + before.substr(6), same);
  }
}

TEST(Uncomment, LongCommentedKeysAreDecidedOnTheWholeName) {
  std::string key(70000, 'k');
  std::string shorter = key.substr(1);
  for (const std::string& wanted : {key, shorter}) {
    TempDir dir;
    std::string path = dir.file("p.ini");
    std::string before = "[P]\r\n;" + key + "=1\r\n;" + key + "\r\n";
    write_file(path, before);
    std::int16_t result =
        profile::write_profile(platform::host_file_system(), mode_uncomment_key, "P",
                               wanted.c_str(), nullptr, path.c_str(),
                               quill::profile::NameRules::exact(), quill::profile::file_replacer())
            .count;
    bool same = wanted == key;
    EXPECT_EQ(result, same ? 1 : 0);
    // The bare ";key" line is no key line and stays either way.
    EXPECT_EQ(read_file(path) == "[P]\r\n" + key + "=1\r\n;" + key + "\r\n", same);
  }
}

TEST(Uncomment, UndoesACommentOfTheKey) {
  const std::string before =
      "; head\r\n[A]\r\nx=1\r\n\r\nX = 2\r\nx=3;c\r\ny=4\r\n\r\n[B]\r\nx=5\r\n";
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, before);
  platform::FileSystem& fs = platform::host_file_system();
  ASSERT_NE(
      profile::write_profile(fs, mode_comment_key, "A", "x", nullptr, path.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer())
          .count,
      0);
  ASSERT_NE(read_file(path), before);
  EXPECT_EQ(
      profile::write_profile(fs, mode_uncomment_key, "A", "x", nullptr, path.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer())
          .count,
      2);
  EXPECT_EQ(read_file(path), before);
}

TEST(Uncomment, MissingFileStaysMissing) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  platform::FileSystem& fs = platform::host_file_system();
  EXPECT_EQ(
      profile::write_profile(fs, mode_uncomment_key, "A", "x", nullptr, path.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer())
          .count,
      0);
  EXPECT_EQ(
      profile::write_profile(fs, mode_uncomment_pair, "A", "x", "1", path.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer())
          .count,
      0);
  EXPECT_TRUE(names_in(dir.path()).empty());
}

}  // namespace
}  // namespace quill::test
