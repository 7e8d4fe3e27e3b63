// The environment list over plain byte areas: searching, setting, replacing,
// removing, the room test and the refusal of malformed lists.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "env/parent_environment.h"
#include "env_test_support.h"

namespace quill::env::test {
namespace {

struct SetCase {
  const char* label;
  const char* before;  // the whole area, '|' for NUL; its length is the block's size
  const char* name;
  const char* value;
  int result;
  const char* output;  // standard output, exactly
  const char* after;   // the whole area afterwards
};

const SetCase set_cases[] = {
    {"an empty list gains its first entry", "|###########", "A", "1", 1, "\n", "A=1||#######"},
    {"replacing the first entry moves it to the end", "A=1|B=2||#######", "A", "9", 1, "A=1\n",
     "B=2|A=9||#######"},
    {"replacing the last entry leaves it last", "A=1|B=2||#######", "B", "9", 1, "B=2\n",
     "A=1|B=9||#######"},
    {"a new name is added at the end", "A=1|B=2||#######", "X", "3", 1, "\n", "A=1|B=2|X=3||###"},
    {"the only entry replaced by a shorter one starts the block", "A=123||##", "A", "9", 1,
     "A=123\n", "A=9||||##"},
    {"an empty value removes a present variable", "A=1|B=2||###", "A", "", 1, "A=1\n",
     "B=2||=2||###"},
    {"removing the last entry ends the list where it began", "A=1|B=2||###", "B", "", 1, "B=2\n",
     "A=1||=2||###"},
    {"an empty value for an absent variable leaves the list", "A=1||###", "X", "", 1, "\n",
     "A=1||###"},
    {"PATH passes over PATHEXT", "PATHEXT=x|PATH=y||###", "PATH", "z", 1, "PATH=y\n",
     "PATHEXT=x|PATH=z||###"},
    {"a lower-case entry is not matched", "temp=C:\\T||#########", "TEMP", "D:\\", 1, "\n",
     "temp=C:\\T|TEMP=D:\\||"},
    {"a list of exactly size bytes fits", "|#######", "A", "1234", 1, "\n", "A=1234||"},
    {"one byte more than size is refused", "|#######", "A", "12345", 0, "\n", "|#######"},
    {"the replaced entry's room counts", "A=1||###", "A", "1234", 1, "A=1\n", "A=1234||"},
    {"a refused replacement keeps the old entry", "A=1||###", "A", "12345", 0, "A=1\n", "A=1||###"},
    {"an empty name gives an entry beginning with '='", "|#######", "", "v", 1, "\n", "=v||####"},
    {"an empty name matches an entry beginning with '='", "=v|A=1||####", "", "w", 1, "=v\n",
     "A=1|=w||####"},
    {"a list without its terminating NUL is refused", "A=1|B=2|", "A", "9", 0, "", "A=1|B=2|"},
    {"an entry running off the end is refused", "A=1|B=2#", "B", "", 0, "", "A=1|B=2#"},
    {"an area of no bytes is refused", "", "A", "1", 0, "", ""},
};

// Shown by the test runner in place of the raw bytes.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.label; }

class EnvListSet : public testing::TestWithParam<SetCase> {};

TEST_P(EnvListSet, ChangesTheAreaAndPrintsTheSearchLine) {
  const SetCase& c = GetParam();
  std::string area = nuls(c.before);
  int result = -1;
  std::string out = captured_output([&] { result = set_list_variable(area, c.name, c.value); });
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(out, c.output);
  EXPECT_EQ(bars(area), c.after);
}

// Test names from the labels: letters and digits kept, the rest as '_'.
std::string case_name(const testing::TestParamInfo<SetCase>& param) {
  std::string name;
  for (const char* p = param.param.label; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvListSet, testing::ValuesIn(set_cases), case_name);

// The block sits in a larger buffer whose byte at `size` would end the list or
// take the new entry's NUL: the operations must neither read nor write it.
TEST(EnvListBounds, NothingAtOrBeyondSizeIsReadOrWritten) {
  std::string buffer = nuls("A=1||");  // the list ends only with the byte behind the area
  std::span<char> area(buffer.data(), 4);
  std::string out = captured_output([&] {
    EXPECT_EQ(set_list_variable(area, "B", "2"), 0);
    EXPECT_EQ(env_find_variable(buffer.data(), 4, "A="), nullptr);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(bars(buffer), "A=1||");

  std::string guarded = nuls("|#######G");  // eight bytes of block, then a guard
  std::span<char> block(guarded.data(), 8);
  captured_output([&] {
    EXPECT_EQ(set_list_variable(block, "A", "12345"), 0);
    EXPECT_EQ(set_list_variable(block, "A", "1234"), 1);
  });
  EXPECT_EQ(bars(guarded), "A=1234||G");
}

TEST(EnvListArguments, AbsentNameOrValueChangesAndPrintsNothing) {
  std::string area = nuls("A=1||###");
  std::string out = captured_output([&] {
    EXPECT_EQ(set_list_variable(area, nullptr, "1"), 0);
    EXPECT_EQ(set_list_variable(area, "A", nullptr), 0);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(bars(area), "A=1||###");
}

struct FindCase {
  const char* list;
  const char* key;
  int stop;  // offset of the result, -1 for null
  const char* output;
};

const FindCase find_cases[] = {
    {"A=1|B=2||", "B=", 4, "B=2\n"},  // a later entry matches
    {"A=1|B=2||", "A=", 0, "A=1\n"},  // the first entry matches
    {"A=1|B=2||", "C=", 8, "\n"},     // no match: the terminating NUL
    {"|", "A=", 0, "\n"},             // the empty list
    {"AB=1||", "A=", 5, "\n"},        // a byte differs
    {"A|B=2||", "A=", 6, "\n"},       // the entry ends before the key
    {"A=1|A=2||", "A=", 0, "A=1\n"},  // the first of two matches
    {"A=1|B=2", "A=", -1, ""},        // unterminated, even behind the match
    {"", "A=", -1, ""},               // no bytes at all
};

TEST(EnvListFind, StopsAtTheMatchOrTheTerminatorAndPrintsIt) {
  for (const FindCase& c : find_cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.key);
    std::string area = nuls(c.list);
    char* stop = nullptr;
    std::string out = captured_output([&] {
      stop = env_find_variable(area.data(), static_cast<std::uint16_t>(area.size()), c.key);
    });
    if (c.stop < 0)
      EXPECT_EQ(stop, nullptr);
    else
      EXPECT_EQ(stop, area.data() + c.stop);
    EXPECT_EQ(out, c.output);
    EXPECT_EQ(bars(area), c.list);  // searching never changes the list
  }
}

TEST(EnvListArguments, AbsentBlockOrKeyGivesNullAndPrintsNothing) {
  std::string area = nuls("A=1||");
  std::string out = captured_output([&] {
    EXPECT_EQ(env_find_variable(nullptr, 5, "A="), nullptr);
    EXPECT_EQ(env_find_variable(area.data(), 5, nullptr), nullptr);
  });
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace quill::env::test
