// A changed key line keeps everything but its value: the blanks and tabs
// behind its "=", and under the trim rules its indentation, the blanks in
// front of its "=", the quotes around its old value (unless the new value
// brings its own) and the blanks behind the value. The name is the
// caller's. New lines are the caller's key, "=" and the value. Every mode
// that writes a value, both rule sets, through a whole write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct ChangedCase {
  const char* name;
  Mode mode;
  const char* line;  // the key line of section A
  const char* key;
  const char* value;
  const char* exact;  // the line afterwards under each rule set
  const char* trim;
};

const ChangedCase cases[] = {
    {"WriteKeepsBlanksBehindEquals", mode_plain, "k = 1", "k ", "2", "k = 2", "k = 2"},
    {"WriteKeepsTabs", mode_plain, "k\t=\t1", "k\t", "2", "k\t=\t2", "k\t=\t2"},
    {"WriteNameAsGiven", mode_plain, "Key = 1", "KEY ", "2", "KEY = 2", "KEY = 2"},
    {"WriteKeepsIndentationUnderTrim", mode_plain, "   k = 1", "k", "2", nullptr, "   k = 2"},
    {"WriteKeepsQuotesUnderTrim", mode_plain, "k = \"C:\\DOS\"", "k ", "C:\\BIN", "k = C:\\BIN",
     "k = \"C:\\BIN\""},
    {"WriteKeepsSingleQuotes", mode_plain, "k='a b'", "k", "c d", "k=c d", "k='c d'"},
    {"WriteBringsItsOwnQuotes", mode_plain, "k = \"a\"", "k", "'b'", nullptr, "k = 'b'"},
    {"WriteKeepsTrailingBlanksUnderTrim", mode_plain, "k = 1  ", "k ", "2", "k = 2", "k = 2  "},
    {"WriteIntoEmptyValueMirrorsUnderTrim", mode_plain, "k =", "k ", "2", "k =2", "k = 2"},
    {"WriteQuotedReplacesTheQuotes", mode_quoted, "k = 'a'", "k", "b", nullptr, "k = \"b\""},
    {"WriteQuotedKeepsSpacing", mode_quoted, "k =  a", "k ", "b", "k =  \"b\"", "k =  \"b\""},
    {"InsertKeepsBlanksAndQuotes", mode_insert, "k = \"a\"", "k ", "0", "k = 0\"a\"", "k = \"0a\""},
    {"InsertKeepsIndentationUnderTrim", mode_insert, "\tk\t= a", "k", "0", nullptr, "\tk\t= 0a"},
    {"AppendKeepsTheLine", mode_append, "k = \"a\" ", "k ", "0", "k = \"a\" 0", "k = \"a0\" "},
    {"WritePairAddsANewLine", mode_pair, "k = 1", "k", "2", nullptr, nullptr},
    {"WriteBlindAddsANewLine", mode_blind, "k = 1", "k", "2", nullptr, nullptr},
};

class ChangedLines : public testing::TestWithParam<const ChangedCase*> {};

TEST_P(ChangedLines, KeepAllButTheValue) {
  const ChangedCase& c = *GetParam();
  TempDir dir;
  const std::string path = dir.file("profile.ini");
  const std::string before = std::string("[A]\n") + c.line + "\n[B]\nk=1\n";
  struct Set {
    const char* name;
    NameRules rules;
    const char* expected;
  };
  for (const Set& set : {Set{"exact rules", NameRules::exact(), c.exact},
                         Set{"trim rules", NameRules::trim(), c.trim}}) {
    SCOPED_TRACE(set.name);
    write_file(path, before);
    EXPECT_NE(
        quill::profile::write_profile(host_file_system(), c.mode, "A", c.key, c.value, path.c_str(),
                                      set.rules, quill::profile::file_replacer())
            .count,
        0);
    std::string expected;
    if (c.mode == mode_pair) {
      // The pair is missing: a new line behind the old one.
      expected = std::string("[A]\n") + c.line + "\n" + c.key + "=" + c.value + "\n[B]\nk=1\n";
    } else if (c.mode == mode_blind) {
      expected = std::string("[A]\n") + c.key + "=" + c.value + "\n" + c.line + "\n[B]\nk=1\n";
    } else if (set.expected) {
      expected = std::string("[A]\n") + set.expected + "\n[B]\nk=1\n";
    } else {
      // Under the exact rules the key given names another line (or the
      // line is no key line): a new line is added.
      continue;
    }
    EXPECT_EQ(read_file(path), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ChangedLines, testing::ValuesIn([] {
                           std::vector<const ChangedCase*> all;
                           for (const ChangedCase& c : cases) all.push_back(&c);
                           return all;
                         }()),
                         [](const testing::TestParamInfo<const ChangedCase*>& param) {
                           return std::string(param.param->name);
                         });

}  // namespace
