// Lines that continue a key line (begun by a blank or tab, with text, no
// key line under the rules and no "=" under the exact rules, directly below
// the key line or another such line) belong to it: a delete takes them
// along, a new value stands alone (the value a read gives changes nothing),
// a comment and an uncomment take them along; insert, append, placement and
// a section delete work as on any other line. Every mode, both rule sets.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace {

using quill::platform::host_file_system;
using quill::profile::Mode;
using quill::profile::NameRules;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;
using enum quill::profile::Mode;

enum class Rules { both, exact, trim };

struct ContinuationCase {
  const char* name;
  Rules rules;
  Mode mode;
  const char* key;
  const char* value;
  std::string before;
  std::string after;
};

const std::string base = "[A]\nx=1\n  more\n\tlines\ny=2\n";
const std::string commented = "[A]\n;x=1\n;  more\n;\tlines\ny=2\n";

const ContinuationCase cases[] = {
    {"DeleteTakesThem", Rules::both, mode_delete_key, "x", nullptr, base, "[A]\ny=2\n"},
    {"DeletePairTakesThem", Rules::both, mode_delete_pair, "x", "1", base, "[A]\ny=2\n"},
    {"OtherPairKeepsThem", Rules::both, mode_delete_pair, "x", "2", base, base},
    {"WriteStandsAlone", Rules::both, mode_plain, "x", "5", base, "[A]\nx=5\ny=2\n"},
    // A write of the value a read gives, the key spelled as in the file,
    // changes no byte; spelled otherwise, it writes the key line anew.
    {"WriteOfTheValueReadKeepsThem", Rules::both, mode_plain, "x", "1", base, base},
    {"WriteOfTheValueReadInOtherCaseStandsAlone", Rules::both, mode_plain, "X", "1", base,
     "[A]\nX=1\ny=2\n"},
    {"WriteOfAnEmptyValueToABareKeyKeepsIt", Rules::both, mode_plain, "x", "",
     "[A]\nx\n  more\ny=2\n", "[A]\nx\n  more\ny=2\n"},
    {"WriteOfAnEmptyValueToAnEmptyOneKeepsIt", Rules::trim, mode_plain, "x", "",
     "[A]\nx =\n  more\ny=2\n", "[A]\nx =\n  more\ny=2\n"},
    {"WriteOfAnEmptyValueSpelledOtherwiseStandsAlone", Rules::both, mode_plain, "X", "",
     "[A]\nx\n  more\ny=2\n", "[A]\nX=\ny=2\n"},
    {"WriteQuotedStandsAlone", Rules::both, mode_quoted, "x", "5", base, "[A]\nx=\"5\"\ny=2\n"},
    {"WritePairFoundKeepsThem", Rules::both, mode_pair, "x", "1", base, base},
    {"WritePairAddsBehindThem", Rules::both, mode_pair, "x", "5", base,
     "[A]\nx=1\n  more\n\tlines\ny=2\nx=5\n"},
    {"CommentTakesThem", Rules::both, mode_comment_key, "x", nullptr, base, commented},
    {"CommentPairTakesThem", Rules::both, mode_comment_pair, "x", "1", base, commented},
    {"UncommentTakesThemBack", Rules::both, mode_uncomment_key, "x", nullptr, commented, base},
    {"UncommentPairTakesThemBack", Rules::both, mode_uncomment_pair, "x", "1", commented, base},
    {"UncommentLeavesACommentsWords", Rules::both, mode_uncomment_key, "x", nullptr,
     "[A]\n;x=1\n; a note\n", "[A]\nx=1\n; a note\n"},
    // A line indented by one blank alone is commented with a blank more, so
    // it is not taken for a comment's words when it is uncommented.
    {"CommentSetsALineOfOneBlankApart", Rules::both, mode_comment_key, "x", nullptr,
     "[A]\nx=1\n more\n \tlines\n", "[A]\n;x=1\n;  more\n; \tlines\n"},
    {"UncommentTakesBackABlankAndATab", Rules::both, mode_uncomment_key, "x", nullptr,
     "[A]\n;x=1\n;  more\n; \tlines\n", "[A]\nx=1\n  more\n \tlines\n"},
    {"InsertWorksOnTheFirstLine", Rules::both, mode_insert, "x", "0", base,
     "[A]\nx=01\n  more\n\tlines\ny=2\n"},
    {"AppendWorksOnTheFirstLine", Rules::both, mode_append, "x", "0", base,
     "[A]\nx=10\n  more\n\tlines\ny=2\n"},
    {"NewKeyBehindTheLastLine", Rules::both, mode_plain, "z", "3", "[A]\nx=1\n  more\n",
     "[A]\nx=1\n  more\nz=3\n"},
    {"DeleteSection", Rules::both, mode_delete_section, nullptr, nullptr, base + "[B]\nq=1\n",
     "[B]\nq=1\n"},
    {"OtherKeyLeavesThem", Rules::both, mode_plain, "y", "3", base,
     "[A]\nx=1\n  more\n\tlines\ny=3\n"},
    {"ABlankLineEndsThem", Rules::both, mode_delete_key, "x", nullptr, "[A]\nx=1\n\n  more\n",
     "[A]\n\n  more\n"},
    {"ACommentEndsThem", Rules::both, mode_delete_key, "x", nullptr, "[A]\nx=1\n;c\n  more\n",
     "[A]\n;c\n  more\n"},
    {"AtTheEndWithoutLineEnd", Rules::both, mode_delete_key, "x", nullptr, "[A]\nx=1\n  more",
     "[A]\n"},
    {"BeforeTheNextSection", Rules::both, mode_plain, "x", "5", "[A]\nx=1\n  more\n[B]\nx=1\n",
     "[A]\nx=5\n[B]\nx=1\n"},
    {"CrLf", Rules::both, mode_delete_key, "x", nullptr, "[A]\r\nx=1\r\n  more\r\ny=2\r\n",
     "[A]\r\ny=2\r\n"},
    {"OfABareKey", Rules::both, mode_delete_key, "x", nullptr, "[A]\nx\n  more\ny=2\n",
     "[A]\ny=2\n"},
    // An indented line with "=" is a setting of its own: a key line under
    // the trim rules, and under the exact rules no line of the key above.
    {"IndentedSettingStays", Rules::both, mode_delete_key, "x", nullptr,
     "[A]\nx=1\n  z=2\n", "[A]\n  z=2\n"},
    // So a write of a "#" line (a key under the exact rules) keeps the
    // setting below it.
    {"CommentKeyKeepsTheSettingBelowIt", Rules::exact, mode_plain, "# files get group", "ro",
     "[A]\n# files get group=rw rights\n   create mask = 0700\n",
     "[A]\n# files get group=ro\n   create mask = 0700\n"},
    // It ends the key's lines under the exact rules: those below it stay.
    {"IndentedSettingEndsTheLinesUnderExactRules", Rules::exact, mode_plain, "x", "2",
     "[A]\nx=1\n  more\n  z=2\n  rest\ny=1\n", "[A]\nx=2\n  z=2\n  rest\ny=1\n"},
    // Under the trim rules an indented key line is continued only by lines
    // indented deeper: a list of requirements keeps its other lines.
    {"IndentedKeyKeepsLinesBesideIt", Rules::trim, mode_plain, "req>", "2",
     "[A]\ndeps =\n  req>=1\n  click\n", "[A]\ndeps =\n  req>=2\n  click\n"},
    {"IndentedKeyTakesLinesDeeper", Rules::trim, mode_delete_key, "req>", nullptr,
     "[A]\n  req>=1\n    more\n  click\n", "[A]\n  click\n"},
    // A line that continues a key is no key line.
    {"AContinuationIsNoKey", Rules::trim, mode_plain, "more", "5", "[A]\nx=1\n  more\n",
     "[A]\nx=1\n  more\nmore=5\n"},
    {"AnIndentedLineBelowNoKeyIsOne", Rules::trim, mode_plain, "more", "5", "[A]\n  more\n",
     "[A]\n  more=5\n"},
};

class ContinuationTable : public testing::TestWithParam<const ContinuationCase*> {};

TEST_P(ContinuationTable, LinesGoWithTheirKey) {
  const ContinuationCase& c = *GetParam();
  TempDir dir;
  const std::string path = dir.file("profile.ini");
  for (Rules rules : {Rules::exact, Rules::trim}) {
    if (c.rules != Rules::both && c.rules != rules) continue;
    SCOPED_TRACE(rules == Rules::exact ? "exact rules" : "trim rules");
    write_file(path, c.before);
    quill::profile::write_profile(host_file_system(), c.mode, "A", c.key, c.value, path.c_str(),
                                  rules == Rules::exact ? NameRules::exact() : NameRules::trim(),
                                  quill::profile::file_replacer());
    EXPECT_EQ(read_file(path), c.after);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ContinuationTable, testing::ValuesIn([] {
                           std::vector<const ContinuationCase*> all;
                           for (const ContinuationCase& c : cases) all.push_back(&c);
                           return all;
                         }()),
                         [](const testing::TestParamInfo<const ContinuationCase*>& param) {
                           return std::string(param.param->name);
                         });

}  // namespace
