// What each rule set settles from a line's first bytes alone, which the
// engine and the readers rely on to decide long lines without holding
// them: the class, the name and the value as far as they go, and the
// headers that a search may pass over.
#include "profile/rules/line_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;
using quill::profile::exact_line_rules;
using quill::profile::LineKind;
using quill::profile::LineRules;
using quill::profile::LineView;
using quill::profile::Match;
using quill::profile::name_match;
using quill::profile::npos;
using quill::profile::trim_line_rules;
using quill::profile::value_match;

enum class Set { exact, trim };

const LineRules& rules_of(Set set) { return set == Set::exact ? exact_line_rules() : trim_line_rules(); }
const char* name_of(Set set) { return set == Set::exact ? "exact" : "trim"; }

TEST(LineRulesOnFirstBytes, TheClassAndTheNameAsFarAsTheBytesGo) {
  static const struct {
    Set set;
    const char* bytes;
    bool class_known;
    LineKind kind;
    const char* name;  // as far as the bytes go
    bool name_whole;
  } cases[] = {
      {Set::exact, "[Mai", true, LineKind::header, "Mai", false},
      {Set::exact, "[Main] x", true, LineKind::header, "Main", true},
      {Set::exact, "key", true, LineKind::key, "key", false},
      {Set::exact, "key =", true, LineKind::key, "key ", true},
      {Set::exact, "   ", true, LineKind::blank, "   ", false},
      {Set::exact, "  x", true, LineKind::continuation, "  x", false},
      {Set::exact, "\vk=1", true, LineKind::other, "\vk", true},
      {Set::trim, "   ", false, LineKind::blank, "", false},
      {Set::trim, "  [ Ma", true, LineKind::header, "Ma", false},
      {Set::trim, "  key  ", true, LineKind::key, "key", false},
      {Set::trim, "\tkey = 1", true, LineKind::key, "key", true},
      {Set::trim, " ; x", true, LineKind::comment, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.set)) + " \"" + c.bytes + "\"");
    std::string_view bytes = c.bytes;
    LineView v = rules_of(c.set).view(bytes, false);
    EXPECT_EQ(v.class_known, c.class_known);
    if (!c.class_known) {
      // All of it is indentation, to be passed over.
      EXPECT_EQ(v.indent, bytes.size());
      continue;
    }
    EXPECT_EQ(v.kind, c.kind);
    if (c.kind == LineKind::comment) continue;
    EXPECT_EQ(v.name.of(bytes), c.name);
    EXPECT_EQ(v.name_whole, c.name_whole);
  }
}

TEST(LineRulesOnFirstBytes, NamesAndValuesMatchOnlyWhereTheBytesSettleIt) {
  static const struct {
    Set set;
    const char* bytes;
    const char* key;
    Match name;
    const char* value;
    Match value_matches;
  } cases[] = {
      // A name that goes on may still be the key, or is ruled out by its start.
      {Set::exact, "dev", "device", Match::undecided, "", Match::no},
      {Set::exact, "dex", "device", Match::no, "", Match::no},
      {Set::exact, "dev=", "dev", Match::yes, "a", Match::undecided},
      // Under the exact rules the value's first bytes are its first bytes.
      {Set::exact, "dev=  ab", "dev", Match::yes, "abc", Match::undecided},
      {Set::exact, "dev=  ab", "dev", Match::yes, "ax", Match::no},
      {Set::exact, "dev=  abc", "dev", Match::yes, "ab", Match::no},
      // Under the trim rules a value's end (blanks, a closing quote) decides.
      {Set::trim, "dev = ab", "dev", Match::yes, "ax", Match::undecided},
      {Set::trim, "dev  ", "dev", Match::undecided, "", Match::no},
      {Set::trim, "de v", "dev", Match::no, "", Match::no},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.set)) + " \"" + c.bytes + "\"");
    std::string_view bytes = c.bytes;
    const LineRules& rules = rules_of(c.set);
    LineView v = rules.view(bytes, false);
    EXPECT_EQ(name_match(v, bytes, c.key), c.name);
    if (v.delimiter_at != npos) {
      EXPECT_EQ(value_match(v, bytes, c.value), c.value_matches);
    }
  }
}

TEST(LineRulesOnFirstBytes, AWholeLineSettlesEverything) {
  for (Set set : {Set::exact, Set::trim}) {
    SCOPED_TRACE(name_of(set));
    const LineRules& rules = rules_of(set);
    for (std::string_view line : {"dev", "dev=", "dev = a", ";dev=a", "[dev", "", "   "}) {
      LineView v = rules.view(line, true);
      EXPECT_TRUE(v.class_known);
      EXPECT_NE(name_match(v, line, "dev"), Match::undecided) << line;
      EXPECT_NE(value_match(v, line, "a"), Match::undecided) << line;
    }
  }
}

TEST(LineRulesOnFirstBytes, HeadersASearchMayPassOver) {
  static const struct {
    Set set;
    std::string_view behind_mark;  // the bytes behind a header's "[", as they lie
    bool may_name_main;
  } cases[] = {
      {Set::exact, "Main]\r\n", true},
      {Set::exact, "MAIN\r\n", true},
      {Set::exact, "main", true},   // the line goes on behind the bytes at hand
      {Set::exact, "Ma", true},
      {Set::exact, "Ma\rin]", true},  // a CR is no text: decided on the line
      {Set::exact, "Mainx]", false},
      {Set::exact, " Main]", false},
      {Set::exact, "Mai]\r\n", false},
      {Set::exact, "Main\0]"sv, true},  // a NUL ends the name
      {Set::trim, " \t Main  ]", true},
      {Set::trim, "Main \n", true},
      {Set::trim, "  ", true},
      {Set::trim, "Main x]", false},
      {Set::trim, " Mainx", false},
      {Set::trim, "Ma in]", false},
      {Set::trim, "]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.set)) + " \"" + std::string(c.behind_mark) + "\"");
    EXPECT_EQ(rules_of(c.set).header_may_name(c.behind_mark, "Main"), c.may_name_main);
  }
}

TEST(LineRulesOnFirstBytes, HeadersStartWithTheirMarkBehindIndentation) {
  ASSERT_NE(exact_line_rules().header_start(), nullptr);
  ASSERT_NE(trim_line_rules().header_start(), nullptr);
  EXPECT_EQ(exact_line_rules().header_start()->mark, '[');
  EXPECT_TRUE(exact_line_rules().header_start()->indentation.empty());
  EXPECT_EQ(trim_line_rules().header_start()->mark, '[');
  for (char c : std::string_view(" \t\v\f\r")) {
    EXPECT_TRUE(trim_line_rules().header_start()->indentation.has(c));
    EXPECT_EQ(trim_line_rules().view(std::string(1, c) + "[A]", true).kind, LineKind::header);
  }
}

}  // namespace
