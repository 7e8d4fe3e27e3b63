// Renaming sections and keys through the writer on real files, under both
// rule sets: the bytes afterwards (only the name changes), the count, a new
// name that is taken already, and a file left alone (not even replaced)
// when nothing was renamed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"
#include "support/table_cases.h"

namespace quill::test {
namespace {

using profile::mode_rename_key;
using profile::mode_rename_section;
using profile::NameRules;

struct RenameCase {
  std::string name;
  bool trim;
  profile::Mode mode;
  std::string before;
  const char* section;  // the old name, for a section rename
  const char* key;      // the new section name, or the old key
  const char* value;    // the new key
  std::string after;    // equal to before when nothing may change
  int result;
  bool taken = false;
};

void PrintTo(const RenameCase* c, std::ostream* os) { *os << c->name; }

ino_t inode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return st.st_ino;
}

const std::string two = "[Main]\r\nTitle=1\r\n\r\n[Other]\r\nx=1\r\n";
const std::string keys = "[S]\r\nold = spaced\r\n  continued\r\nOld=2\r\nnew_x=3\r\n[T]\r\nnew=4\r\n";
const std::string long_tail(200 * 1024, 'z');
const std::string blanks(100 * 1024, ' ');

std::vector<RenameCase> rename_cases() {
  const bool exact = false;
  const bool trim = true;
  const auto S = mode_rename_section;
  const auto K = mode_rename_key;
  return {
      // --- Sections ---
      {"SectionInPlace", exact, S, two, "main", "Start", nullptr,
       "[Start]\r\nTitle=1\r\n\r\n[Other]\r\nx=1\r\n", 1},
      {"SectionRestOfHeaderAndLineEndsKept", exact, S, "[Main] ; note\nk=1\r\n[B]\n", "Main",
       "New", nullptr, "[New] ; note\nk=1\r\n[B]\n", 1},
      {"SectionOnlyTheFirstOfItsName", exact, S, "[A]\r\nx=1\r\n[a]\r\ny=2\r\n", "a", "B",
       nullptr, "[B]\r\nx=1\r\n[a]\r\ny=2\r\n", 1},
      {"SectionCaseOnly", exact, S, two, "main", "MAIN", nullptr,
       "[MAIN]\r\nTitle=1\r\n\r\n[Other]\r\nx=1\r\n", 1},
      {"SectionCaseOnlyWithATwin", exact, S, "[main]\r\n[MAIN]\r\n", "main", "Main", nullptr,
       "[main]\r\n[MAIN]\r\n", 0, true},
      {"SectionTakenLater", exact, S, two, "Main", "other", nullptr, two, 0, true},
      {"SectionTakenEarlier", exact, S, two, "Other", "MAIN", nullptr, two, 0, true},
      {"SectionMissing", exact, S, two, "Gone", "New", nullptr, two, 0},
      {"SectionMissingWhereTheNewNameIsThere", exact, S, two, "Gone", "Other", nullptr, two, 0},
      {"SectionHeaderWithoutBracket", exact, S, "[Main\r\nk=1\r\n", "Main", "Start", nullptr,
       "[Start\r\nk=1\r\n", 1},
      {"SectionByteOrderMarkAndOpenLastLine", exact, S, "\xEF\xBB\xBF[Main]", "Main", "Start",
       nullptr, "\xEF\xBB\xBF[Start]", 1},
      // A CR is no text where the lines end in LF: the name reads Main.
      {"SectionCarriageReturnInsideTheName", exact, S, "; c\r\n[Ma\rin] x\r\nk=1\r\n", "main",
       "New", nullptr, "; c\r\n[New] x\r\nk=1\r\n", 1},
      // Where the first line ends in a lone CR, the lines end in CR.
      {"SectionLinesEndingInCr", exact, S, "; c\r[Main] x\rk=1\r[B]\r", "main", "New", nullptr,
       "; c\r[New] x\rk=1\r[B]\r", 1},
      {"SectionLongHeaderLineKeepsItsTail", exact, S, "[Main]" + long_tail + "\r\nk=1\r\n", "Main",
       "Start", nullptr, "[Start]" + long_tail + "\r\nk=1\r\n", 1},
      {"SectionLongLineOfBracketsIsNoName", exact, S,
       "[" + std::string(200 * 1024, '[') + "\r\n[Main]\r\n", "Main", "Start", nullptr,
       "[" + std::string(200 * 1024, '[') + "\r\n[Start]\r\n", 1},
      // A comment or (under the exact rules) an indented line is no header,
      // so it neither is renamed nor takes the name.
      {"SectionCommentAndIndentedLinesAreNoHeaders", exact, S, "; [Start]\r\n  [Start]\r\n[Main]\r\n",
       "Main", "Start", nullptr, "; [Start]\r\n  [Start]\r\n[Start]\r\n", 1},
      {"SectionTrimIndentedHeaderTakesTheName", trim, S, "; [Start]\r\n  [Start]\r\n[Main]\r\n",
       "Main", "Start", nullptr, "; [Start]\r\n  [Start]\r\n[Main]\r\n", 0, true},
      {"SectionTrimBlanksAroundTheNameKept", trim, S, "  [ Main ]  ; c\r\nk=1\r\n", " main ",
       "Start", nullptr, "  [ Start ]  ; c\r\nk=1\r\n", 1},
      {"SectionExactBlanksArePartOfTheName", exact, S, "  [ Main ]  ; c\r\n[ Main ]\r\n", "Main",
       "Start", nullptr, "  [ Main ]  ; c\r\n[ Main ]\r\n", 0},
      // --- Keys ---
      // Under the exact rules "old " (with its blank) is another key, so the
      // first line of "old" is "Old=2"; under the trim rules it is the first.
      {"KeyExactFirstLineOfTheName", exact, K, keys, "s", "old", "renamed",
       "[S]\r\nold = spaced\r\n  continued\r\nrenamed=2\r\nnew_x=3\r\n[T]\r\nnew=4\r\n", 1},
      {"KeyTrimKeepsSpacingValueAndContinuation", trim, K, keys, "S", "old", "renamed",
       "[S]\r\nrenamed = spaced\r\n  continued\r\nOld=2\r\nnew_x=3\r\n[T]\r\nnew=4\r\n", 1},
      {"KeyTakenInTheSection", exact, K, keys, "S", "Old", "NEW_X", keys, 0, true},
      {"KeyTakenTrimmed", trim, K, "[S]\r\na = 1\r\n  b  = 2\r\n", "S", "a", "b",
       "[S]\r\na = 1\r\n  b  = 2\r\n", 0, true},
      // A key of that name in another section, or commented out, is no obstacle.
      {"KeyOfOtherSectionOrCommentIsFree", exact, K, keys + ";renamed=5\r\n", "S", "Old", "new",
       "[S]\r\nold = spaced\r\n  continued\r\nnew=2\r\nnew_x=3\r\n[T]\r\nnew=4\r\n;renamed=5\r\n",
       1},
      {"KeyOnlyItsFirstLine", exact, K, "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "j",
       "[S]\r\nj=1\r\nK=2\r\n", 1},
      {"KeyCaseOnlyWithASecondLine", exact, K, "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "K",
       "[S]\r\nk=1\r\nK=2\r\n", 0, true},
      {"KeyCaseOnly", exact, K, "[S]\r\nk=1\r\n", "S", "k", "K", "[S]\r\nK=1\r\n", 1},
      {"KeyOnlyInTheFirstSectionOfTheName", exact, K, "[S]\r\na=1\r\n[s]\r\nb=2\r\n", "S", "b",
       "c", "[S]\r\na=1\r\n[s]\r\nb=2\r\n", 0},
      {"KeyMissing", exact, K, keys, "S", "gone", "new", keys, 0},
      {"KeySectionMissing", exact, K, keys, "U", "old", "new", keys, 0},
      {"KeyLinesEndingInCr", trim, K, "[S]\r k = 1\rx=2\r", "S", "k", "j", "[S]\r j = 1\rx=2\r", 1},
      {"KeyBareLine", exact, K, "[S]\r\nflag\r\nx=1", "S", "flag", "on", "[S]\r\non\r\nx=1", 1},
      {"KeyValueWithEqualsAndBlanksKept", exact, K, "[S]\nk=  v=w  \n", "S", "k", "nk",
       "[S]\nnk=  v=w  \n", 1},
      {"KeyLongValueKept", exact, K, "[S]\r\nk=" + long_tail + "\r\n", "S", "k", "key",
       "[S]\r\nkey=" + long_tail + "\r\n", 1},
      // Under the trim rules a name may run on behind a long run of blanks:
      // the whole line decides.
      {"SectionTrimNameBehindLongBlanks", trim, S, "[Main" + blanks + "]\r\n[Main" + blanks + "x]\r\n",
       "Main", "Start", nullptr, "[Start" + blanks + "]\r\n[Main" + blanks + "x]\r\n", 1},
      {"SectionTrimLongBlanksThenMore", trim, S, "[Main" + blanks + "x]\r\n", "Main", "Start",
       nullptr, "[Main" + blanks + "x]\r\n", 0},
      {"KeyTrimNameBehindLongBlanks", trim, K, "[S]\r\nk" + blanks + "x=1\r\nk" + blanks + "=2\r\n",
       "S", "k", "j", "[S]\r\nk" + blanks + "x=1\r\nj" + blanks + "=2\r\n", 1},
      {"KeyTrimIndentedHeaderEndsTheSection", trim, K, "[S]\r\na=1\r\n  [T]\r\nb=2\r\n", "S",
       "b", "c", "[S]\r\na=1\r\n  [T]\r\nb=2\r\n", 0},
  };
}

const std::vector<RenameCase>& cases() {
  static const std::vector<RenameCase> table = rename_cases();
  return table;
}

class RenameTable : public testing::TestWithParam<const RenameCase*> {};

TEST_P(RenameTable, ChangesOnlyTheName) {
  const RenameCase& c = *GetParam();
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, c.before);
  ino_t before = inode_of(path);
  profile::Outcome written = profile::write_profile(
      platform::host_file_system(), c.mode, c.section, c.key, c.value, path.c_str(),
      c.trim ? NameRules::trim() : NameRules::exact(), quill::profile::file_replacer());
  EXPECT_EQ(written.count, c.result);
  EXPECT_EQ(written.reason == profile::Reason::name_taken, c.taken);
  std::string after = read_file(path);
  EXPECT_TRUE(after == c.after) << (after.size() < 4096 ? after : "(a long text)");
  // Nothing renamed, nothing replaced: the very same file stays in place.
  if (c.result == 0) {
    EXPECT_EQ(inode_of(path), before);
    EXPECT_EQ(written.reason,
              c.taken ? profile::Reason::name_taken : profile::Reason::nothing_to_rename);
  }
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

INSTANTIATE_TEST_SUITE_P(Rename, RenameTable, testing::ValuesIn(pointers_to(cases())),
                         [](const testing::TestParamInfo<const RenameCase*>& param) {
                           return param.param->name;
                         });

TEST(Rename, EmptyNewNamesAndMissingFilesChangeNothing) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, two);
  platform::FileSystem& fs = platform::host_file_system();
  struct Refused {
    profile::Mode mode;
    const char* section;
    const char* key;
    const char* value;
    NameRules rules;
    profile::Reason why;  // the file is not looked at
  };
  using profile::Reason;
  const Refused refused[] = {
      {mode_rename_section, "Main", "", nullptr, NameRules::exact(), Reason::empty_new_name},
      {mode_rename_section, "Main", "  ", nullptr, NameRules::trim(), Reason::empty_new_name},
      {mode_rename_section, "Main", nullptr, nullptr, NameRules::exact(), Reason::missing_argument},
      {mode_rename_key, "Main", "Title", "", NameRules::exact(), Reason::empty_new_name},
      {mode_rename_key, "Main", "", "New", NameRules::exact(), Reason::empty_key},
      {mode_rename_key, "Main", "Title", " \t", NameRules::trim(), Reason::empty_new_name},
      {mode_rename_key, "Main", "Title", nullptr, NameRules::exact(), Reason::missing_argument},
  };
  for (const Refused& r : refused) {
    profile::Outcome written =
        profile::write_profile(fs, r.mode, r.section, r.key, r.value, path.c_str(), r.rules,
                               quill::profile::file_replacer());
    EXPECT_EQ(written.count, 0);
    EXPECT_EQ(written.reason, r.why);
  }
  EXPECT_EQ(read_file(path), two);

  std::string missing = dir.file("missing.ini");
  profile::Outcome section =
      profile::write_profile(fs, mode_rename_section, "Main", "New", nullptr, missing.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer());
  profile::Outcome key =
      profile::write_profile(fs, mode_rename_key, "Main", "Title", "Name", missing.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer());
  EXPECT_EQ(section.count, 0);
  EXPECT_EQ(key.count, 0);
  EXPECT_EQ(section.reason, Reason::nothing_to_rename);
  EXPECT_EQ(key.reason, Reason::nothing_to_rename);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

}  // namespace
}  // namespace quill::test
