// Batches made in one pass against the same batches made edit by edit, the
// reference: random profiles and scripts under both rule sets, with every
// write mode; and the cases one pass leaves to the edits one by one.
#include "profile/edits/one_pass_batch.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "profile/edits/edit_batch.h"
#include "support/forwarding_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using quill::profile::Outcome;
using profile::Edit;
using profile::Mode;
using profile::NameRules;
using namespace profile;  // the write modes

// Counts the scratch files asked for: the edits one by one make them, a
// single pass none.
class ScratchCounter : public ForwardingFileSystem {
 public:
  // Counts the request before passing it on, so a scratch file that could not be made counts too.
  // The reference batches run on the host file system itself and leave the count alone.
  platform::HostResult<platform::FileHandle> create_scratch(const std::string& directory) override {
    ++scratch_files;
    return ForwardingFileSystem::create_scratch(directory);
  }
  // Zero after a batch is read as made in one pass. Nothing sets the count back, so the tests make
  // a new ScratchCounter for each batch.
  int scratch_files = 0;
};

// N comes from the array's type, so a list and its bounds cannot drift apart. The distribution
// includes both ends, hence N - 1. An entry that stands in a list twice is drawn twice as often.
template <std::size_t N>
const char* pick(std::mt19937& random, const char* const (&from)[N]) {
  return from[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// Draws 0 to 99 and compares: 25 percent are the numbers 0 to 24. The answer takes its draw from
// the shared generator, so adding or moving a call changes the profiles and scripts that follow
// from the same seed.
bool chance(std::mt19937& random, int percent) {
  return std::uniform_int_distribution<int>(0, 99)(random) < percent;
}

// A profile made of lines that each rule set reads differently: indented
// and spaced headers and keys, comments of keys, blank and white lines,
// NUL and 0x1A bytes, mixed line ends, a byte-order mark; with cr, lines
// that end in CR alone, some of them with LF bytes in their text.
std::string random_profile(std::mt19937& random, bool cr = false) {
  static const char* const headers[] = {"[A]",  "[a]",   "[B]", " [B]", "\t[C] ", "[ C ]",
                                        "[N",   "[]",    "[A]x", "\r[B]"};
  static const char* const lines[] = {"x=1",  "X = 2", "y=",   "x",        " x=3", "k=\"q\"",
                                      ";x=1", "; c",   ";y=2", "",         "  ",   "\t",
                                      "z=a",  "\v=v",  "y=2 ", "x=\"1\"", ";  x = 1", "k"};
  static const char* const ends[] = {"\r\n", "\r\n", "\n", "\r\n"};
  static const char* const cr_ends[] = {"\r", "\r", "\r", "\r\n", "\n", "\r\r"};
  std::string text;
  if (chance(random, 10)) text += "\xEF\xBB\xBF";
  if (cr) text += "[A]\r";
  int count = std::uniform_int_distribution<int>(0, 24)(random);
  for (int i = 0; i < count; ++i) {
    text += chance(random, 25) ? pick(random, headers) : pick(random, lines);
    if (chance(random, 3)) text += std::string(1, '\0') + "t";
    if (chance(random, 3)) text += '\x1a';
    if (i + 1 < count || chance(random, 80)) text += cr ? pick(random, cr_ends) : pick(random, ends);
  }
  if (chance(random, 5)) text += '\x1a';
  return text;
}

std::vector<Edit> random_script(std::mt19937& random) {
  static const char* const sections[] = {"A", "a", "B", "C", "N", "M", " B "};
  static const char* const keys[] = {"x", "X", "y", "k", "z", " x"};
  static const char* const values[] = {"1", "2", "", "v w", "\"q\"", "1 "};
  std::vector<Edit> edits;
  int count = std::uniform_int_distribution<int>(1, 8)(random);
  for (int i = 0; i < count; ++i) {
    Edit edit;
    // Draws from 0 to mode_uncomment_pair, both included, and casts the number to a mode; a mode
    // with a higher number is not drawn here.
    edit.mode = static_cast<Mode>(std::uniform_int_distribution<int>(
        0, static_cast<int>(mode_uncomment_pair))(random));
    edit.section = pick(random, sections);
    // An absent key is not an empty one: under mode_plain an edit without a key deletes the whole
    // section. Absent keys and values are drawn with each mode, so failing edits have to agree as
    // well.
    if (!chance(random, 8)) edit.key = pick(random, keys);
    if (!chance(random, 12)) edit.value = pick(random, values);
    edits.push_back(edit);
  }
  return edits;
}

// Gives what is needed to repeat a failed round by hand: the text with CR, LF and NUL spelled out,
// then one line for each edit. Other control bytes go in as they are. An absent key or value
// prints as "(none)", which tells it from an empty one.
std::string describe(const std::string& text, const std::vector<Edit>& edits) {
  std::string out = "profile: ";
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\0')
      out += "\\0";
    else
      out += c;
  }
  for (const Edit& e : edits)
    out += "\nedit " + std::to_string(static_cast<int>(e.mode)) + " [" + e.section + "] " +
           (e.key ? *e.key : "(none)") + " = " + (e.value ? *e.value : "(none)");
  return out;
}

// The parameter is true for the trim rules and false for the exact ones.
class OnePassAgainstOneByOne : public testing::TestWithParam<bool> {};

TEST_P(OnePassAgainstOneByOne, GivesTheSameOutcomeAndBytesOnRandomProfilesAndScripts) {
  const NameRules rules = GetParam() ? NameRules::trim() : NameRules::exact();
  std::mt19937 random(GetParam() ? 2207 : 1907);
  TempDir dir;
  const std::string made = dir.file("one_pass.ini");
  const std::string reference = dir.file("one_by_one.ini");
  int in_one_pass = 0;
  int with_several_edits = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_profile(random);
    const std::vector<Edit> edits = random_script(random);
    write_file(made, text);
    write_file(reference, text);
    ScratchCounter fs;
    quill::profile::Outcome outcome =
        profile::apply_edits(fs, made.c_str(), edits, rules, quill::profile::file_replacer());
    quill::profile::Outcome expected =
        profile::apply_edits_one_by_one(platform::host_file_system(), reference.c_str(), edits, rules);
    ASSERT_EQ(outcome.reason, expected.reason) << describe(text, edits);
    ASSERT_EQ(outcome.failed_edit, expected.failed_edit) << describe(text, edits);
    ASSERT_EQ(read_file(made), read_file(reference)) << describe(text, edits);
    if (edits.size() > 1 && expected.ok()) {
      ++with_several_edits;
      if (fs.scratch_files == 0) ++in_one_pass;
    }
  }
  // The comparison is of the single pass, not of the edits one by one twice.
  EXPECT_GT(in_one_pass * 2, with_several_edits);
}

// Texts whose lines end in CR are made in one pass too, where that gives
// the bytes of the edits one by one.
TEST_P(OnePassAgainstOneByOne, GivesTheSameOutcomeAndBytesOnTextsWhoseLinesEndInCr) {
  const NameRules rules = GetParam() ? NameRules::trim() : NameRules::exact();
  std::mt19937 random(GetParam() ? 3107 : 3001);
  TempDir dir;
  const std::string made = dir.file("one_pass.ini");
  const std::string reference = dir.file("one_by_one.ini");
  int in_one_pass = 0;
  int with_several_edits = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string text = random_profile(random, true);
    const std::vector<Edit> edits = random_script(random);
    write_file(made, text);
    write_file(reference, text);
    ScratchCounter fs;
    quill::profile::Outcome outcome =
        profile::apply_edits(fs, made.c_str(), edits, rules, quill::profile::file_replacer());
    quill::profile::Outcome expected =
        profile::apply_edits_one_by_one(platform::host_file_system(), reference.c_str(), edits, rules);
    ASSERT_EQ(outcome.reason, expected.reason) << describe(text, edits);
    ASSERT_EQ(outcome.failed_edit, expected.failed_edit) << describe(text, edits);
    ASSERT_EQ(read_file(made), read_file(reference)) << describe(text, edits);
    // A section delete is left to the edits one by one in such a text.
    const bool deletes_a_section = std::any_of(edits.begin(), edits.end(), [](const Edit& e) {
      return e.mode == profile::mode_delete_section;
    });
    if (edits.size() > 1 && expected.ok() && !deletes_a_section) {
      ++with_several_edits;
      if (fs.scratch_files == 0) ++in_one_pass;
    }
  }
  EXPECT_GT(in_one_pass * 2, with_several_edits);
}

INSTANTIATE_TEST_SUITE_P(BothRuleSets, OnePassAgainstOneByOne, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& rule_set) {
                           return rule_set.param ? std::string("Trim") : std::string("Exact");
                         });

// With the defaults an edit has no key and no value: edit(mode_plain, "A") deletes section A.
Edit edit(Mode mode, const char* section, std::optional<std::string> key = std::nullopt,
          std::optional<std::string> value = std::nullopt) {
  return {mode, section, std::move(key), std::move(value)};
}

// Under the config rules: values over several lines with blank and comment
// lines among them, ":" and "=", keys indented, values holding LF, new key
// lines made like the file's first key line or the section's last.
std::string random_config_profile(std::mt19937& random) {
  static const char* const headers[] = {"[A]", "[a]", "[B]", "[C]", "[DEFAULT]", " [B]"};
  static const char* const lines[] = {"x = 1",   "X: 2",  "y=",    "  more", "\tdeeper",
                                      "# c",     "; c",   "",      "  ",     "k : v",
                                      "  x = 3", "#x = 1", ";  y", "z",      "deps ="};
  static const char* const ends[] = {"\n", "\n", "\r\n"};
  std::string text;
  int count = std::uniform_int_distribution<int>(0, 20)(random);
  // Drawn once for the whole text, so a config profile has one kind of line end, unlike the mixed
  // ones of random_profile.
  const char* end = pick(random, ends);
  for (int i = 0; i < count; ++i) {
    // Lines are drawn without regard to the one before, so "  more" can follow a key, a comment, a
    // header or a blank line, or open the text.
    text += chance(random, 20) ? pick(random, headers) : pick(random, lines);
    if (i + 1 < count || chance(random, 85)) text += end;
  }
  return text;
}

std::vector<Edit> random_config_script(std::mt19937& random) {
  static const char* const sections[] = {"A", "a", "B", "C", "N", "DEFAULT"};
  // "more" stands in the profiles as an indented line without a delimiter, so edits also ask for a
  // name that looks like part of a value.
  static const char* const keys[] = {"x", "X", "y", "k", "z", "deps", "more"};
  // One value starts with LF and has a blank line inside, and one ends in LF, so an edit can bring
  // empty lines at the start, in the middle and at the end.
  static const char* const values[] = {"1", "2", "", "v w", "a\nb", "\nreq\n\nclick\n", "p\n"};
  std::vector<Edit> edits;
  int count = std::uniform_int_distribution<int>(1, 8)(random);
  for (int i = 0; i < count; ++i) {
    Edit edit;
    edit.mode = static_cast<Mode>(std::uniform_int_distribution<int>(
        0, static_cast<int>(mode_rename_key))(random));
    edit.section = pick(random, sections);
    if (!chance(random, 8)) edit.key = pick(random, keys);
    if (!chance(random, 12)) edit.value = pick(random, values);
    // A rename carries the new key name in its value, so the value is drawn again from the keys,
    // where it can hit a name the section already has. A rename without a value stays without one,
    // as a case of its own.
    if (edit.mode == mode_rename_key && edit.value) edit.value = pick(random, keys);
    edits.push_back(edit);
  }
  return edits;
}

TEST(OnePassAgainstOneByOneConfig, GivesTheSameOutcomeAndBytes) {
  const NameRules rules = NameRules::config();
  std::mt19937 random(2411);
  TempDir dir;
  const std::string made = dir.file("one_pass.ini");
  const std::string reference = dir.file("one_by_one.ini");
  int in_one_pass = 0;
  int with_several_edits = 0;
  for (int round = 0; round < 400; ++round) {
    const std::string text = random_config_profile(random);
    const std::vector<Edit> edits = random_config_script(random);
    write_file(made, text);
    write_file(reference, text);
    ScratchCounter fs;
    quill::profile::Outcome outcome =
        profile::apply_edits(fs, made.c_str(), edits, rules, quill::profile::file_replacer());
    quill::profile::Outcome expected = profile::apply_edits_one_by_one(platform::host_file_system(),
                                                            reference.c_str(), edits, rules);
    ASSERT_EQ(outcome.reason, expected.reason) << describe(text, edits);
    ASSERT_EQ(outcome.failed_edit, expected.failed_edit) << describe(text, edits);
    ASSERT_EQ(read_file(made), read_file(reference)) << describe(text, edits);
    if (edits.size() > 1 && expected.ok()) {
      ++with_several_edits;
      if (fs.scratch_files == 0) ++in_one_pass;
    }
  }
  EXPECT_GT(in_one_pass * 2, with_several_edits);
}

// Long runs of writes to a few sections, most of them plain writes of a key
// (which the batch answers from an index of the section's key lines), the
// other modes among them: the same bytes as the edits one by one.
TEST_P(OnePassAgainstOneByOne, GivesTheSameBytesOnLongRunsOfWrites) {
  const NameRules rules = GetParam() ? NameRules::trim() : NameRules::exact();
  std::mt19937 random(GetParam() ? 4409 : 4507);
  static const char* const lines[] = {
      "x=1",  "X = 2", "y=",     "k",         " x=3",     "k=\"q\"", "; c",   ";x=1",
      "",     "  ",    "z=a",    "\tw = 1",   "[B]",      "[a]",     " more", "\t deeper",
      "=v",   " =",    "[A",     "[A]x",      "x = 1 ; c", " \t ",   "\v",    "\v=1",
      "k\t=1", "K",     "[ A ]",  "[a] ",      "x=\"\"",   "\f",     "y = \"q", "n1=0",
      " n2",  "\tn3 =", "N1 = \"v w\""};
  static const char* const ends[] = {"\r\n", "\r\n", "\n"};
  static const char* const sections[] = {"A", "a", "B", "N"};
  static const char* const keys[] = {"x", "X", "y", "k", "z", "w", "n1", "n2", "n3", "N1"};
  static const char* const values[] = {"1", "2", "v w", "\"q\"", "1 ", "a;b", "\"",
                                       "=", "[x]"};
  TempDir dir;
  const std::string made = dir.file("one_pass.ini");
  const std::string reference = dir.file("one_by_one.ini");
  int in_one_pass = 0;
  for (int round = 0; round < 300; ++round) {
    std::string text = chance(random, 80) ? "[A]\r\n" : "";
    int count = std::uniform_int_distribution<int>(0, 14)(random);
    for (int i = 0; i < count; ++i) {
      text += pick(random, lines);
      if (i + 1 < count || chance(random, 85)) text += pick(random, ends);
    }
    std::vector<Edit> edits;
    int edit_count = std::uniform_int_distribution<int>(10, 40)(random);
    for (int i = 0; i < edit_count; ++i) {
      Mode mode = chance(random, 80) ? (chance(random, 85) ? mode_plain : mode_quoted)
                                     : static_cast<Mode>(std::uniform_int_distribution<int>(
                                           0, static_cast<int>(mode_delete_pair))(random));
      edits.push_back({mode, pick(random, sections), std::string(pick(random, keys)),
                       std::string(pick(random, values))});
    }
    write_file(made, text);
    write_file(reference, text);
    ScratchCounter fs;
    quill::profile::Outcome outcome =
        profile::apply_edits(fs, made.c_str(), edits, rules, quill::profile::file_replacer());
    quill::profile::Outcome expected =
        profile::apply_edits_one_by_one(platform::host_file_system(), reference.c_str(),
                                         edits, rules);
    ASSERT_EQ(outcome.reason, expected.reason) << describe(text, edits);
    ASSERT_EQ(outcome.failed_edit, expected.failed_edit) << describe(text, edits);
    ASSERT_EQ(read_file(made), read_file(reference)) << describe(text, edits);
    if (expected.ok() && fs.scratch_files == 0) ++in_one_pass;
  }
  EXPECT_GT(in_one_pass, 150);
}

struct IndexedCase {
  const char* name;
  std::string text;
  std::vector<Edit> edits;
};

void PrintTo(const IndexedCase& c, std::ostream* os) { *os << c.name; }

class WritesFromTheIndex : public testing::TestWithParam<std::tuple<IndexedCase, bool>> {};

// Each case is made in one pass, with the bytes of the edits one by one.
TEST_P(WritesFromTheIndex, GiveTheBytesOfTheEditsOneByOne) {
  const auto& [c, trim] = GetParam();
  const NameRules rules = trim ? NameRules::trim() : NameRules::exact();
  TempDir dir;
  const std::string made = dir.file("one_pass.ini");
  const std::string reference = dir.file("one_by_one.ini");
  write_file(made, c.text);
  write_file(reference, c.text);
  ScratchCounter fs;
  quill::profile::Outcome outcome =
      profile::apply_edits(fs, made.c_str(), c.edits, rules, quill::profile::file_replacer());
  quill::profile::Outcome expected =
      profile::apply_edits_one_by_one(platform::host_file_system(), reference.c_str(),
                                       c.edits, rules);
  EXPECT_TRUE(expected.ok());
  EXPECT_EQ(outcome.reason, expected.reason);
  EXPECT_EQ(read_file(made), read_file(reference));
  EXPECT_EQ(fs.scratch_files, 0);
}

std::vector<Edit> new_keys(const char* section, int count) {
  std::vector<Edit> edits;
  for (int i = 0; i < count; ++i)
    edits.push_back(edit(mode_plain, section, "n" + std::to_string(i), std::to_string(i)));
  return edits;
}

std::vector<Edit> operator+(std::vector<Edit> a, const std::vector<Edit>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WritesFromTheIndex,
    testing::Combine(
        testing::Values(
            // New keys of a section in the middle go in front of its last
            // blank lines, behind its comment; the sections behind it stay.
            IndexedCase{"NewKeysOfASectionInTheMiddle",
                        "[P]\r\np=1\r\n[A]\r\n  a = 1\r\n; c\r\n\r\n[B]\r\nb=1\r\n",
                        new_keys("A", 30) + std::vector<Edit>{edit(mode_plain, "a", "N3", "x"),
                                                               edit(mode_plain, "A", "a", "2")}},
            // The last section, a new one behind it, and the last again.
            IndexedCase{"TheLastSectionAndANewOne", "[A]\r\nx=1\r\n",
                        new_keys("A", 5) + new_keys("N", 3) +
                            std::vector<Edit>{edit(mode_plain, "A", "x", "2"),
                                              edit(mode_plain, "A", "n9", "9")}},
            IndexedCase{"ANewSectionWithManyKeys", "[A]\r\nx=1\r\n",
                        new_keys("N", 40) + new_keys("A", 2) + new_keys("n", 3)},
            // Other modes among the writes rewrite the whole section, and
            // the writes behind them go on from its new text.
            IndexedCase{"OtherModesAmongTheWrites", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n",
                        new_keys("A", 3) +
                            std::vector<Edit>{edit(mode_append, "A", "x", "+"),
                                              edit(mode_plain, "A", "x", "3"),
                                              edit(mode_delete_key, "A", "n1"),
                                              edit(mode_plain, "A", "n1", "again"),
                                              edit(mode_comment_key, "A", "y"),
                                              edit(mode_plain, "A", "y", "back")}},
            // A first section without key lines: its new ones are made like
            // the file's, which the sections below learn from in turn.
            IndexedCase{"AFirstSectionWithoutKeyLines",
                        "[A]\r\n; none\r\n[B]\r\n  b : 1\r\n[C]\r\n",
                        new_keys("A", 3) + new_keys("C", 2) + new_keys("B", 2)},
            IndexedCase{"QuotedWrites", "[A]\r\nx=\"1\"\r\n",
                        std::vector<Edit>{edit(mode_quoted, "A", "x", "2"),
                                          edit(mode_quoted, "A", "q", "a b"),
                                          edit(mode_plain, "A", "q", "c")}},
            // A text whose lines end in CR: its first section is rewritten
            // whole, the ones below from the index.
            IndexedCase{"ATextWhoseLinesEndInCr", "[A]\rx=1\r[B]\ry=1\r\r[C]\r",
                        new_keys("A", 3) + new_keys("B", 3)}),
        testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<IndexedCase, bool>>& param) {
      return std::string(std::get<0>(param.param).name) +
             (std::get<1>(param.param) ? "Trim" : "Exact");
    });

// One batch and the way it has to be made. Both ways must end in the same file, so the bytes alone
// cannot tell which one was taken.
struct LeftCase {
  const char* name;
  std::string text;
  std::vector<Edit> edits;
  bool one_pass;  // made in one pass, or left to the edits one by one
};

// gtest finds this by the argument's type and prints the name in place of the object's raw bytes.
void PrintTo(const LeftCase& c, std::ostream* os) { *os << c.name; }

class WhatOnePassLeaves : public testing::TestWithParam<LeftCase> {};

TEST_P(WhatOnePassLeaves, ToTheEditsOneByOne) {
  const LeftCase& c = GetParam();
  TempDir dir;
  const std::string made = dir.file("one_pass.ini");
  const std::string reference = dir.file("one_by_one.ini");
  write_file(made, c.text);
  write_file(reference, c.text);
  ScratchCounter fs;
  quill::profile::Outcome outcome =
      profile::apply_edits(fs, made.c_str(), c.edits, quill::profile::NameRules::exact(),
                           quill::profile::file_replacer());
  quill::profile::Outcome expected = profile::apply_edits_one_by_one(
      platform::host_file_system(), reference.c_str(), c.edits, quill::profile::NameRules::exact());
  EXPECT_EQ(outcome.reason, expected.reason);
  EXPECT_EQ(outcome.failed_edit, expected.failed_edit);
  EXPECT_EQ(read_file(made), read_file(reference));
  EXPECT_EQ(fs.scratch_files == 0, c.one_pass);
}

// Three sections with one key each, and a comment and a blank line in A. [P] stands in front of A,
// so a delete of A has a section before it to join. B has no key named "none", which is what makes
// the failing case fail.
const std::string base = "[P]\r\np=1\r\n[A]\r\n; about A\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
// A section larger than one pass holds in memory.
const std::string huge = "[A]\r\n" + std::string(OnePassBatch::section_limit + 1, 'v') +
                         "\r\n[B]\r\ny=2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, WhatOnePassLeaves,
    testing::Values(
        LeftCase{"EditsOfSeveralSectionsAndNewOnes", base,
                 {edit(mode_plain, "B", "y", "3"), edit(mode_plain, "N", "k", "v"),
                  edit(mode_append, "a", "x", "2"), edit(mode_plain, "n", "k", "w")},
                 true},
        LeftCase{"SectionDeletesAtTheEnd", base,
                 {edit(mode_plain, "P", "q", "2"), edit(mode_plain, "A"), edit(mode_plain, "P")},
                 true},
        // The deleted section's comment joins the section before it, where
        // the next edit adds its key behind it.
        LeftCase{"AnEditAfterASectionDelete", base,
                 {edit(mode_delete_section, "A"), edit(mode_plain, "P", "q", "2")}, false},
        // Without its first section the text's first line end is a lone CR:
        // the edit behind the delete reads the text with CR line ends.
        LeftCase{"TheFirstSectionDeletedBeforeAnotherEdit",
                 "[A]\r\nx=1\r\n[\rB]\nk=1\n[C]\r\nz=1\r\n",
                 {edit(mode_delete_section, "A"), edit(mode_delete_section, "C")}, false},
        LeftCase{"ASectionDeletedTwice", base + "[A]\r\nx=3\r\n",
                 {edit(mode_delete_section, "A"), edit(mode_delete_section, "a")}, false},
        LeftCase{"NewSectionsBehindALastLineWithoutLineEnd", "[A]\r\nx=1\r\n[B]\r\ny=2",
                 {edit(mode_plain, "A", "x", "2"), edit(mode_plain, "N", "k", "v")}, false},
        LeftCase{"AnEditThatFails", base,
                 {edit(mode_plain, "A", "x", "2"), edit(mode_uncomment_key, "B", "none")}, false},
        // A text whose lines end in CR is made in one pass...
        LeftCase{"EditsOfATextWhoseLinesEndInCr",
                 "[P]\rp=1\r[A]\r; about A\rx=1\r\r[B]\ry=2\r",
                 {edit(mode_plain, "B", "y", "3"), edit(mode_plain, "N", "k", "v"),
                  edit(mode_delete_key, "P", "p"), edit(mode_plain, "a", "x", "2")},
                 true},
        // ...unless an edit changes how its first line ends: without x=1 the
        // line behind [A] begins with an LF, and the text is read with LF
        // line ends by the edit behind the delete...
        LeftCase{"AnEditThatMakesACrTextEndItsLinesOtherwise",
                 "[A]\rx=1\r\nq=2\r[B]\ry=1\r",
                 {edit(mode_delete_key, "A", "x"), edit(mode_plain, "B", "y", "2")}, false},
        // ...or it deletes a section, which may do the same: without [B]
        // the comment behind it, begun by an LF, follows the first line.
        LeftCase{"ASectionDeletedInACrText", "; top\r[B]\r\n; about B\r[C]\ry=1\r",
                 {edit(mode_delete_section, "B"), edit(mode_delete_section, "C")}, false},
        LeftCase{"AHugeSection", huge,
                 {edit(mode_plain, "A", "x", "2"), edit(mode_plain, "B", "y", "3")}, false}));

}  // namespace
}  // namespace quill::test
