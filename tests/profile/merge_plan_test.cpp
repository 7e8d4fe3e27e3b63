// The writes a merge plans from its source: every key line of the first
// section of each name (the one a read finds; a later section of that name
// adds nothing), in source order; and the target they make, which is the
// target the same writes make one after the other.
#include "profile/edits/merge_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/rules/name_rules.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using profile::NameRules;

// A planned write as "section|key|value", so a whole plan compares and
// prints as a list of strings.
std::vector<std::string> described(const std::vector<profile::Edit>& writes) {
  std::vector<std::string> out;
  for (const profile::Edit& e : writes) {
    std::string line = e.mode == profile::mode_plain ? "" : "mode " + std::to_string(static_cast<int>(e.mode)) + " ";
    line += e.section + "|" + (e.key ? *e.key : "<none>") + "|" + (e.value ? *e.value : "<none>");
    out.push_back(line);
  }
  return out;
}

struct PlanCase {
  std::string name;
  bool trim;
  std::string source;
  std::vector<std::string> writes;  // as described() gives them
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class MergePlanTable : public testing::TestWithParam<PlanCase> {};

TEST_P(MergePlanTable, PlansTheKeyLinesOfEachSectionAReadFindsInSourceOrder) {
  const PlanCase& c = GetParam();
  TempDir dir;
  std::string source = dir.file("source.ini");
  write_file(source, c.source);
  NameRules rules = c.trim ? NameRules::trim() : NameRules::exact();
  profile::MergePlan plan = profile::plan_merge(platform::host_file_system(), source.c_str(), rules);
  EXPECT_NE(plan.header_count, 0u);
  EXPECT_EQ(described(plan.writes), c.writes);
}

INSTANTIATE_TEST_SUITE_P(
    MergePlan, MergePlanTable,
    testing::Values(
        PlanCase{"RepeatedSection", false, "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n",
                 {"S|a|1", "T|b|2"}},
        // A section of the name in other letter case is the same section.
        PlanCase{"RepeatedInOtherLetterCase", false, "[s]\r\na=1\r\n[B]\r\ny=5\r\n[S]\r\nb=2\r\n",
                 {"s|a|1", "B|y|5"}},
        PlanCase{"RepeatedBackToBack", false, "[S]\r\na=1\r\n[S]\r\na=2\r\n[S]\r\na=3\r\n",
                 {"S|a|1"}},
        // Inside one section the first line of a name settles its value, as
        // a lookup does: the repeated line is written with that value again.
        PlanCase{"KeyRepeatedInsideOneSection", false, "[A]\r\nx=first\r\nX=second\r\ny=1\r\n",
                 {"A|x|first", "A|X|first", "A|y|1"}},
        // A bare key line settles its name empty: nothing is written for it.
        PlanCase{"BareKeyLineSettlesItsName", false,
                 "[S]\r\nk\r\nk=2\r\nj=1\r\n[S]\r\nk=4\r\ni=3\r\n",
                 {"S|j|1"}},
        PlanCase{"CommentsIndentsAndEmptyNames", false,
                 "[S]\r\na=1\r\n;b=2\r\n  c=3\r\n=4\r\nd=5\r\n[]\r\nq=1\r\n",
                 {"S|a|1", "S|d|5"}},
        PlanCase{"TrimmedRepeatedSection", true,
                 "[ S ]\r\n  a = 1\r\n[T]\r\nb=2\r\n  [s]\r\n c = \"3\"\r\n\ta=9 \r\n",
                 {"S|a|1", "T|b|2"}},
        PlanCase{"TrimmedKeyRepeatedInsideOneSection", true,
                 "[A]\r\n x = first\r\nX=second\r\n[ A ]\r\n\"\"\r\nx = \"\"\r\nx = third\r\n",
                 {"A|x|first", "A|X|first"}}),
    [](const testing::TestParamInfo<PlanCase>& param) { return param.param.name; });

// The target a merge makes: the plan applied in one replacement, the same
// bytes as its writes made one after the other, and the text those writes
// give by the rules of a single write.
struct MergeBytesCase {
  std::string name;
  bool trim;
  std::optional<std::string> target;  // none: missing
  std::string source;
  std::string after;
};

void PrintTo(const MergeBytesCase& c, std::ostream* os) { *os << c.name; }

class MergeBytesTable : public testing::TestWithParam<MergeBytesCase> {};

TEST_P(MergeBytesTable, GivesTheTargetOfTheWritesMadeOneAfterTheOther) {
  const MergeBytesCase& c = GetParam();
  NameRules rules = c.trim ? NameRules::trim() : NameRules::exact();
  platform::FileSystem& fs = platform::host_file_system();
  TempDir dir;
  std::string source = dir.file("source.ini");
  std::string merged = dir.file("merged.ini");
  std::string single = dir.file("single.ini");
  write_file(source, c.source);
  if (c.target) {
    write_file(merged, *c.target);
    write_file(single, *c.target);
  }
  profile::MergePlan plan = profile::plan_merge(fs, source.c_str(), rules);
  ASSERT_FALSE(plan.writes.empty());
  EXPECT_TRUE(
      profile::apply_edits(fs, merged.c_str(), plan.writes, rules, quill::profile::file_replacer())
          .ok());
  for (const profile::Edit& e : plan.writes)
    ASSERT_NE(
        profile::write_profile(fs, e.mode, e.section.c_str(), e.key->c_str(), e.value->c_str(),
                               single.c_str(), rules, quill::profile::file_replacer())
            .count,
        0);
  EXPECT_EQ(read_file(merged), c.after);
  EXPECT_EQ(read_file(single), c.after);
  EXPECT_EQ(read_file(source), c.source);
}

INSTANTIATE_TEST_SUITE_P(
    MergeBytes, MergeBytesTable,
    testing::Values(
        MergeBytesCase{"RepeatedSectionIntoMissingTarget", false, std::nullopt,
                       "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n",
                       "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        MergeBytesCase{"RepeatedSectionIntoExistingTarget", false,
                       "[A]\r\nx=1\r\n\r\n[S]\r\na=0\r\nkeep=1\r\n",
                       "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\nc=3\r\na=9\r\n",
                       "[A]\r\nx=1\r\n\r\n[S]\r\na=1\r\nkeep=1\r\n\r\n[T]\r\nb=2\r\n"},
        MergeBytesCase{"KeyRepeatedInsideOneSection", false, "[A]\r\nx=0\r\n",
                       "[A]\r\nx=first\r\nx=second\r\n", "[A]\r\nx=first\r\n"},
        MergeBytesCase{"TrimmedRepeatedSection", true, "[S]\r\n  a = 0\r\n",
                       "[ S ]\r\na = 1\r\n[T]\r\nb=2\r\n[s]\r\n  c = \"3\"\r\na=9\r\n",
                       "[S]\r\n  a = 1\r\n\r\n[T]\r\nb=2\r\n"}),
    [](const testing::TestParamInfo<MergeBytesCase>& param) { return param.param.name; });

}  // namespace
}  // namespace quill::test
