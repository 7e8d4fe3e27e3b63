// The index of a lifted section against the rewrite engine run on the whole
// text edit by edit: the writes it answers give the same bytes, and the
// ones it can't answer it leaves alone.
#include "profile/edits/section_index.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/pass/rewrite.h"
#include "profile/text/byte_source.h"

namespace quill::test {
namespace {

using namespace profile;  // the write modes

struct Write {
  Mode mode;
  const char* section;
  const char* key;
  const char* value;
  bool answered;  // the index answers it
};

struct IndexCase {
  const char* name;
  std::string text;
  std::vector<Write> writes;
  const char* file_model = "";
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

Edit edit_of(const Write& w) {
  return {w.mode, w.section, std::string(w.key), std::string(w.value)};
}

// The whole text with one write made by the rewrite engine.
std::string rewritten(const std::string& text, const Write& w, NameRules rules,
                      std::string_view file_model) {
  PhysicalLines in(platform::host_file_system());
  MemoryBytes bytes(text);
  in.open_part(bytes, "\r\n");
  std::string out_text;
  platform::TextOutput out(out_text);
  RewriteOutcome outcome =
      rewrite_text(in, out, w.mode, w.section, w.key, w.value, rules, file_model);
  out.flush();
  EXPECT_TRUE(outcome.complete);
  return out_text;
}

// Builds the index of the case's text and makes its writes there, each
// against the whole rewrite.
void check_against_whole_rewrite(const IndexCase& c, NameRules rules) {
  std::string expected = c.text;
  std::string text = c.text;
  std::optional<SectionIndex> index = SectionIndex::build(text, rules);
  ASSERT_TRUE(index);
  PhysicalLines in(platform::host_file_system());
  for (const Write& w : c.writes) {
    SCOPED_TRACE(std::string(w.key) + "=" + w.value);
    Edit edit = edit_of(w);
    ASSERT_TRUE(SectionIndex::may_answer(edit, w.mode, rules));
    ASSERT_TRUE(index->holds(w.section));
    RewriteOutcome outcome;
    ASSERT_EQ(index->apply(in, edit, w.mode, "\r\n", nullptr, c.file_model, outcome), w.answered);
    expected = rewritten(expected, w, rules, c.file_model);
    if (!w.answered) {
      // Unanswered, the whole rewrite goes on from the index's text.
      index->text(text);
      text = rewritten(text, w, rules, c.file_model);
      index = SectionIndex::build(text, rules);
      ASSERT_TRUE(index);
    }
    std::string now;
    index->text(now);
    ASSERT_EQ(now, expected);
    EXPECT_EQ(index->first_key_model(), first_key_model(now, rules.rules()));
  }
}

class IndexAgainstWholeRewrite
    : public testing::TestWithParam<std::tuple<IndexCase, bool>> {};

TEST_P(IndexAgainstWholeRewrite, GivesItsBytes) {
  const auto& [c, trim] = GetParam();
  check_against_whole_rewrite(c, trim ? NameRules::trim() : NameRules::exact());
}

// Under the exact rules an indented line without "=" goes on the value of
// the key line above it: the whole rewrite drops it with that line's old
// value, so such a write is not the index's; a new key line goes behind it.
// (Under the trim rules such a line is a key line that may go on the one
// above, and the section is not indexed: see below.)
TEST(IndexAgainstWholeRewriteExact, LeavesAKeyLineWithALineThatGoesOnItsValue) {
  check_against_whole_rewrite(
      {"ALineThatGoesOnTheValueAbove",
       "[S]\r\nk=1\r\n more\r\nj=1\r\n  also\r\n",
       {{mode_plain, "S", "k", "2", false},
        {mode_plain, "S", "k", "3", true},
        {mode_plain, "S", "n", "1", true},
        {mode_plain, "S", "j", "2", false}}},
      NameRules::exact());
}

const std::string tail = "[Next]\r\nn=1\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexAgainstWholeRewrite,
    testing::Combine(
        testing::Values(
            // New keys go behind the last line that is not blank, a comment
            // among them, and in front of the blank lines that end the
            // section; the section behind is kept as it lies.
            IndexCase{"NewKeysInFrontOfTheBlankLinesThatEndTheSection",
                      "[S]\r\na = 1\r\n; note\r\n\r\n  \r\n" + tail,
                      {{mode_plain, "S", "b", "2", true},
                       {mode_plain, "s", "c", "3", true},
                       {mode_plain, "S", "B", "4", true}}},
            // The first line of a key is the one changed, its name matched
            // as the rules match it, whatever its letter case.
            IndexCase{"TheFirstOfRepeatedKeysInAnyCase",
                      "[S]\r\nX=1\r\nx=2\r\ny=\r\n" + tail,
                      {{mode_plain, "S", "x", "9", true},
                       // An empty value counts no change: a batch leaves it
                       // to the edits one by one.
                       {mode_plain, "S", "y", "", false},
                       {mode_quoted, "S", "y", "q v", true},
                       {mode_plain, "S", "X", "8", true}}},
            // A key line without a delimiter gains one; new key lines are
            // then made like it.
            IndexCase{"AKeyLineWithoutADelimiter",
                      "[S]\r\n  a = 1\r\nk\r\n",
                      {{mode_plain, "S", "n", "1", true},
                       {mode_plain, "S", "k", "2", true},
                       {mode_plain, "S", "m", "3", true}}},
            // A section of a header alone, and one whose lines end in LF
            // under a text whose first line ends in CR LF.
            IndexCase{"AHeaderAlone", "[S]\r\n",
                      {{mode_plain, "S", "a", "1", true}, {mode_plain, "S", "a", "2", true}},
                      "a = "},
            IndexCase{"LinesThatEndInLf", "[S]\nk=1\n\n" + tail,
                      {{mode_plain, "S", "n", "1", true}, {mode_plain, "S", "k", "2", true}}},
            // A last line without a line end: a new key line behind it is
            // left to the whole rewrite, which ends that line first, as it
            // does the line changed; a blank one without a line end stays
            // behind the new key line.
            IndexCase{"ALastKeyLineWithoutALineEnd", "[S]\r\nk=1",
                      {{mode_plain, "S", "n", "1", false},
                       {mode_plain, "S", "m", "1", true}}},
            IndexCase{"ALastKeyLineWithoutALineEndChanged", "[S]\r\nk=1",
                      {{mode_plain, "S", "k", "2", true},
                       {mode_plain, "S", "m", "1", true}}},
            // A new section behind others opens with a blank line.
            IndexCase{"BlankLinesInFrontOfTheHeader", "\r\n \r\n[S]\r\nk=1\r\n",
                      {{mode_plain, "S", "n", "1", true}, {mode_plain, "S", "k", "2", true}}},
            IndexCase{"ALastBlankLineWithoutALineEnd", "[S]\r\nk=1\r\n  ",
                      {{mode_plain, "S", "n", "1", true}}}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<IndexCase, bool>>& param) {
      return std::string(std::get<0>(param.param).name) +
             (std::get<1>(param.param) ? "Trim" : "Exact");
    });

// Sections whose bytes the engine reads in ways of its own are not indexed,
// and text given to build stays as it was.
TEST(SectionIndexBuild, LeavesBytesItDoesNotReadToTheWholeRewrite) {
  for (const std::string& text :
       {std::string("[S]\r\nk=1\0t\r\n", 12), std::string("[S]\r\nk=1\r\n\x1a"),
        std::string("[S]\r\nk=\r1\r\n"), std::string("k=1\r\n[S]\r\n"), std::string("[S]")}) {
    std::string given = text;
    EXPECT_FALSE(SectionIndex::build(given, NameRules::exact()));
    EXPECT_EQ(given, text);
  }
  // Under the trim rules an indented key line without "=" may go on the
  // value of the key line above it.
  std::string continued = "[S]\r\nk=1\r\n more\r\n";
  EXPECT_FALSE(SectionIndex::build(continued, NameRules::trim()));
  EXPECT_EQ(continued, "[S]\r\nk=1\r\n more\r\n");
  EXPECT_TRUE(SectionIndex::build(continued, NameRules::exact()));
}

// Only plain and quoted writes of one-line values, under rules whose
// entries are one line each, are the index's.
TEST(SectionIndexBuild, AnswersOnlyPlainWritesOfOneLineValues) {
  const Edit plain{mode_plain, "S", "k", "v"};
  EXPECT_TRUE(SectionIndex::may_answer(plain, mode_plain, NameRules::exact()));
  EXPECT_TRUE(SectionIndex::may_answer(plain, mode_quoted, NameRules::trim()));
  EXPECT_FALSE(SectionIndex::may_answer(plain, mode_append, NameRules::exact()));
  EXPECT_FALSE(SectionIndex::may_answer(plain, mode_plain, NameRules::config()));
  EXPECT_FALSE(SectionIndex::may_answer({mode_plain, "S", "k", "a\nb"}, mode_plain,
                                        NameRules::exact()));
  EXPECT_FALSE(SectionIndex::may_answer({mode_plain, "S", "k", std::nullopt}, mode_plain,
                                        NameRules::exact()));
}

}  // namespace
}  // namespace quill::test
