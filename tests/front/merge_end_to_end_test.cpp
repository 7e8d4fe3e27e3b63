// merge as a user runs it, with a source whose sections appear more than
// once: the keys of a name's first section, the one every read finds, reach
// the target; a later section of that name, which no read reaches, adds
// nothing, so a file merged into a copy of itself stays as it was. Under
// both rule sets.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

struct RepeatCase {
  std::string name;
  bool trim;
  std::optional<std::string> target;  // none: missing
  std::string source;
  std::string after;
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class MergeRepeatedSections : public testing::TestWithParam<RepeatCase> {};

TEST_P(MergeRepeatedSections, CopiesTheSectionAReadFinds) {
  const RepeatCase& c = GetParam();
  TempDir dir;
  std::string target = dir.file("target.ini");
  std::string source = dir.file("source.ini");
  write_file(source, c.source);
  if (c.target) write_file(target, *c.target);
  RunOptions options;
  if (c.trim) options.environment.push_back("QUILL_TRIM=1");
  ProgramRun run = run_quill({"merge", target, source}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(target), c.after);
  EXPECT_EQ(read_file(source), c.source);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"source.ini", "target.ini"}));
}

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeRepeatedSections,
    testing::Values(
        RepeatCase{"IntoMissingTarget", false, std::nullopt,
                   "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n",
                   "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
        RepeatCase{"IntoExistingTarget", false, "[T]\r\nb=0\r\n\r\n[S]\r\nkeep=1\r\na=0\r\n",
                   "[S]\r\na=1\r\n[T]\r\nb=2\r\n[s]\r\nc=3\r\na=9\r\n",
                   "[T]\r\nb=2\r\n\r\n[S]\r\nkeep=1\r\na=1\r\n"},
        RepeatCase{"IntoACopyOfItself", false,
                   "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n",
                   "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n",
                   "[S]\r\na=1\r\n[T]\r\nb=2\r\n[S]\r\nc=3\r\na=9\r\n"},
        // Inside one section the first line of a key is the one a read
        // finds, and the one copied.
        RepeatCase{"KeyRepeatedInsideASection", false, std::nullopt,
                   "[S]\r\na=1\r\na=2\r\n[S]\r\na=3\r\na=4\r\n", "[S]\r\na=1\r\n"},
        RepeatCase{"TrimmedIntoExistingTarget", true, "[S]\r\n  a = 0\r\n",
                   "[ S ]\r\na = 1\r\n[T]\r\nb=2\r\n  [s]\r\n  c = \"3\"\r\na=9\r\n",
                   "[S]\r\n  a = 1\r\n\r\n[T]\r\nb=2\r\n"},
        RepeatCase{"TrimmedIntoACopyOfItself", true,
                   "[ S ]\r\na = 1\r\n[T]\r\nb=2\r\n  [s]\r\n  c = \"3\"\r\na=9\r\n",
                   "[ S ]\r\na = 1\r\n[T]\r\nb=2\r\n  [s]\r\n  c = \"3\"\r\na=9\r\n",
                   "[ S ]\r\na = 1\r\n[T]\r\nb=2\r\n  [s]\r\n  c = \"3\"\r\na=9\r\n"}),
    [](const testing::TestParamInfo<RepeatCase>& param) { return param.param.name; });

}  // namespace
