// The exact and the trim rules side by side, as tables: a line's class,
// the names and the value read from it, the matches against names and
// values a caller gives, and the key lines written in its place.
#include "profile/rules/name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "profile/text/text_conventions.h"
#include "profile/read/text_runs.h"

namespace {

using quill::profile::LineClass;
using quill::profile::NameRules;

// Copies of these two are used by the tests further down as well: both unnamed namespaces of this
// source are one and the same, so the run tests see them too.
const NameRules exact = NameRules::exact();
const NameRules trim = NameRules::trim();

// Serves the failure traces only. A tab and a vertical tab are spelled out and quotes mark both
// ends, so that blanks at the edge of a text can be seen; other bytes go through as they are.
std::string shown(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\t')
      out += "\\t";
    else if (c == '\v')
      out += "\\v";
    else
      out += c;
  }
  return out + "\"";
}

// The exact rules go by the first byte, so any leading blank makes a line indented, even one of
// blanks alone. The trim rules pass over the blanks first and class what is left: "  [main]" is a
// header, and "   " is plain, as the empty line is under both.
TEST(NameRules, LineClass) {
  static const struct {
    const char* line;
    LineClass exact;
    LineClass trim;
  } cases[] = {
      {"", LineClass::plain, LineClass::plain},
      {"   ", LineClass::indented, LineClass::plain},
      {"\t", LineClass::indented, LineClass::plain},
      {"key=value", LineClass::plain, LineClass::plain},
      {"  key = value", LineClass::indented, LineClass::plain},
      {"\tkey=value", LineClass::indented, LineClass::plain},
      {"\vkey=value", LineClass::indented, LineClass::plain},
      {"[main]", LineClass::header, LineClass::header},
      {"  [main]", LineClass::indented, LineClass::header},
      {" \t[main", LineClass::indented, LineClass::header},
      {";key=1", LineClass::comment, LineClass::comment},
      {"   ; note", LineClass::indented, LineClass::comment},
      {"#key=1", LineClass::plain, LineClass::plain},
      {"x[main]", LineClass::plain, LineClass::plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.line));
    EXPECT_EQ(exact.line_class(c.line), c.exact);
    EXPECT_EQ(trim.line_class(c.line), c.trim);
  }
}

// A name runs from behind the "[" to the first "]", or to the line's end where there is none:
// "[other]x]" gives "other" and "[ main " gives " main " under the exact rules. The trim rules
// then drop the blanks at both ends but keep those inside, as in "two  words".
TEST(NameRules, SectionName) {
  static const struct {
    const char* line;
    const char* exact;
    const char* trim;
  } cases[] = {
      {"[main]", "main", "main"},
      {"[ main ]", " main ", "main"},
      {"[\tmain \t]", "\tmain \t", "main"},
      {"  [ main ]", "", "main"},  // exact: an indented line, no header
      {"[two  words]", "two  words", "two  words"},
      {"[main] ; a note", "main", "main"},
      {"[other]x]", "other", "other"},
      {"[main", "main", "main"},
      {"[ main ", " main ", "main"},
      {"[]", "", ""},
      {"[ ]", " ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.line));
    // The exact name is compared only for lines that are headers under the exact rules. The "" in
    // the row of the indented line is therefore a filler that no check reads. Under the trim rules
    // each row is a header, so they need no such test.
    if (exact.line_class(c.line) == LineClass::header) {
      EXPECT_EQ(exact.section_name(c.line), c.exact);
    }
    EXPECT_EQ(trim.section_name(c.line), c.trim);
  }
}

// The first "=" splits the line, so "k = a = b" has the value "a = b", and a line without one is
// all name with an empty value. Both rule sets drop the blanks in front of the value; only the
// trim rules also drop those behind it and then one pair of quotes. A pair needs two equal quote
// characters, one at each end: a lone quote stays, and three in a row leave the middle one.
TEST(NameRules, KeyNameAndValue) {
  static const struct {
    const char* line;
    const char* exact_key;
    const char* exact_value;
    const char* trim_key;
    const char* trim_value;
  } cases[] = {
      {"size=4", "size", "4", "size", "4"},
      {"memory_limit = -1", "memory_limit ", "-1", "memory_limit", "-1"},
      {"name\t=\tOrder Desk\t", "name\t", "Order Desk\t", "name", "Order Desk"},
      {"  size = 4  ", "  size ", "4  ", "size", "4"},
      {"my key = my value", "my key ", "my value", "my key", "my value"},
      {"k = a = b", "k ", "a = b", "k", "a = b"},
      {"k=", "k", "", "k", ""},
      {"k =   ", "k ", "", "k", ""},
      {"=x", "", "x", "", "x"},
      {" = y", " ", "y", "", "y"},
      {"alone", "alone", "", "alone", ""},
      {"  alone  ", "  alone  ", "", "alone", ""},
      {"k=\vx\v", "k", "x\v", "k", "x"},
      // One pair of matching quotes goes, after the blanks.
      {"q=\"x\"", "q", "\"x\"", "q", "x"},
      {"q='y'", "q", "'y'", "q", "y"},
      {"q = \" in side \" ", "q ", "\" in side \" ", "q", " in side "},
      {"q=\"\"", "q", "\"\"", "q", ""},
      {"q=\"", "q", "\"", "q", "\""},
      {"q='", "q", "'", "q", "'"},
      {"q=\"x'", "q", "\"x'", "q", "\"x'"},
      {"q=\"a\"b\"", "q", "\"a\"b\"", "q", "a\"b"},
      {"q='\"'", "q", "'\"'", "q", "\""},
      {"q=\"\"\"", "q", "\"\"\"", "q", "\""},
      {"q=\"abc", "q", "\"abc", "q", "\"abc"},
      {"q=x \"y\"", "q", "x \"y\"", "q", "x \"y\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.line));
    // The name is taken whatever the line's class: "  size = 4  " is an indented line under the
    // exact rules, yet key_name still gives "  size ". Whoever must not take such a line for a key
    // has to ask line_class as well.
    EXPECT_EQ(exact.key_name(c.line), c.exact_key);
    EXPECT_EQ(exact.value(c.line), c.exact_value);
    EXPECT_EQ(trim.key_name(c.line), c.trim_key);
    EXPECT_EQ(trim.value(c.line), c.trim_value);
  }
}

// What a caller gives is cut by the same rules as what a line holds, or the two sides could not
// match. Under the trim rules the blanks go before the quotes are looked at, so " \"x\" " becomes
// "x", while "\"a b\"c" keeps its quotes because it does not end in one.
TEST(NameRules, GivenNamesAndValues) {
  EXPECT_EQ(exact.given_name(" main "), " main ");
  EXPECT_EQ(trim.given_name(" main "), "main");
  EXPECT_EQ(trim.given_name("\tmy key\t "), "my key");
  EXPECT_EQ(trim.given_name("   "), "");
  EXPECT_EQ(exact.given_value(" \"x\" "), " \"x\" ");
  EXPECT_EQ(trim.given_value(" \"x\" "), "x");
  EXPECT_EQ(trim.given_value("\"a b\"c"), "\"a b\"c");
}

// Picks the call a row is tried with. For a pair, the given text is the value alone: the name in
// front of "=" plays no part.
enum class Match { section, key, pair };

// Letter case is ignored for ASCII letters in names and values alike. Blanks inside a name count
// under both rule sets, so "two words" is not "two  words". Under the trim rules both sides lose
// their quotes and outer blanks, which is why x=1 matches a given "1" with quotes and x="1"
// matches one without.
TEST(NameRules, Matches) {
  static const struct {
    Match match;
    const char* text;
    const char* given;
    bool exact;
    bool trim;
  } cases[] = {
      {Match::section, "[main]", "main", true, true},
      {Match::section, "[MaIn]", "mAiN", true, true},
      {Match::section, "[ main ]", "main", false, true},
      {Match::section, "[main]", " main ", false, true},
      {Match::section, "[main]x", "main", true, true},
      {Match::section, "[main", "main", true, true},
      {Match::section, "[mainx]", "main", false, false},
      {Match::section, "[two words]", "two  words", false, false},
      {Match::section, "[\xC4]", "\xE4", false, false},  // ASCII case only
      {Match::key, "size=4", "SIZE", true, true},
      {Match::key, "size = 4", "size", false, true},
      {Match::key, "size = 4", "size ", true, true},
      {Match::key, "  size=4", "size", false, true},
      {Match::key, "size=4", " size\t", false, true},
      {Match::key, "sizes=4", "size", false, false},
      {Match::key, "size", "size", true, true},
      {Match::key, " size ", "size", false, true},
      {Match::key, "a=b=c", "a=b", false, false},
      {Match::pair, "x=1", "1", true, true},
      {Match::pair, "x=1 ", "1", false, true},
      {Match::pair, "x = 1", "1", true, true},
      {Match::pair, "x=ABC", "abc", true, true},
      {Match::pair, "x=\"1\"", "1", false, true},
      {Match::pair, "x=1", "\"1\"", false, true},
      {Match::pair, "x=1", " 1 ", false, true},
      {Match::pair, "x=12", "1", false, false},
      {Match::pair, "x", "", false, false},  // no "=": no value to compare
      {Match::pair, "x=", "", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.text) + " against " + shown(c.given));
    // One row is tried under both rule sets, each paired with its own expected answer, so a row
    // cannot be checked against the wrong column.
    for (auto [rules, expected] : {std::pair{exact, c.exact}, std::pair{trim, c.trim}}) {
      SCOPED_TRACE(rules == trim ? "trim" : "exact");
      bool got = c.match == Match::section ? rules.section_matches(c.text, c.given)
                 : c.match == Match::key   ? rules.key_matches(c.text, c.given)
                                         : rules.pair_matches(c.text, c.given);
      EXPECT_EQ(got, expected);
    }
  }
}

TEST(NameRules, ExactRulesAgreeWithTheSharedNameMatch) {
  // The exact rules are the engine's long-standing match: the span before
  // the first delimiter, compared whole.
  static const char* const lines[] = {"size=4", "size =4", "SIZE", "size", "siz=4", "=4", "", "size=4=5"};
  for (const char* line : lines) {
    SCOPED_TRACE(shown(line));
    // match_name answers with a number that is not zero on a match, hence the comparison before
    // the two answers are held against each other.
    EXPECT_EQ(exact.key_matches(line, "size"), quill::profile::match_name(line, "size", '=') != 0);
    std::string header = std::string("[") + line;
    // Here match_name gets the text behind the "[", since it knows only the closing delimiter. No
    // line in the list has a "]", so the whole text is the name: "size" and "SIZE" match, but
    // "size=4", which matched as a key above, does not.
    EXPECT_EQ(exact.section_matches(header, "size"),
              quill::profile::match_name(line, "size", ']') != 0);
  }
}

// The six expected lines of a row all start from the same old line and value, so the rule sets can
// be compared across a row. Bytes that a write has no reason to touch, such as the blanks behind
// "=", must come out as they went in.
TEST(NameRules, WrittenLines) {
  static const struct {
    const char* line;
    const char* key;
    const char* value;
    // Replaced puts the new value in place of the old one, inserted puts it in front, appended
    // behind. For "x=1" and "5" that gives 5, 51 and 15. Where the old value has blanks behind it,
    // the exact rules append after them and the trim rules before them, because only the exact
    // rules count them as part of the value.
    const char* exact_replaced;
    const char* trim_replaced;
    const char* exact_inserted;
    const char* trim_inserted;
    const char* exact_appended;
    const char* trim_appended;
  } cases[] = {
      {"x=1", "X", "5", "X=5", "X=5", "X=51", "X=51", "x=15", "x=15"},
      // The blanks behind "=" stay (in front of it they are the exact
      // rules' name, which the caller gives).
      {"memory_limit = -1", "memory_limit ", "512M", "memory_limit = 512M", "memory_limit = 512M",
       "memory_limit = 512M-1", "memory_limit = 512M-1", "memory_limit = -1512M",
       "memory_limit = -1512M"},
      {"x=\t 1", "x", "5", "x=\t 5", "x=\t 5", "x=\t 51", "x=\t 51", "x=\t 15", "x=\t 15"},
      // Indentation and the blanks behind the value stay under the trim rules.
      {"  path\t=  C:\\DOS  ", "PATH", "C:\\BIN;", "PATH=  C:\\BIN;", "  PATH\t=  C:\\BIN;  ",
       "PATH=  C:\\BIN;C:\\DOS  ", "  PATH\t=  C:\\BIN;C:\\DOS  ", "  path\t=  C:\\DOS  C:\\BIN;",
       "  path\t=  C:\\DOSC:\\BIN;  "},
      // Quotes around the old value stay around the new one under the trim
      // rules, unless it brings its own.
      {"q = \"a b\"", "q", "c", "q= c", "q = \"c\"", "q= c\"a b\"", "q = \"ca b\"", "q = \"a b\"c",
       "q = \"a bc\""},
      {"q = \"a b\"", "q", "'c'", "q= 'c'", "q = 'c'", "q= 'c'\"a b\"", "q = \"'c'a b\"",
       "q = \"a b\"'c'", "q = \"a b'c'\""},
      {"q='a' ", "q", "\"c\"", "q=\"c\"", "q=\"c\" ", "q=\"c\"'a' ", "q='\"c\"a' ", "q='a' \"c\"",
       "q='a\"c\"' "},
      {"q = \"a", "q", "c", "q= c", "q = c", "q= c\"a", "q = c\"a", "q = \"ac", "q = \"ac"},
      // An empty value at the line's end: the trim rules mirror the blanks
      // before "=".
      {"k =", "k", "v", "k=v", "k = v", "k=v", "k = v", "k =v", "k = v"},
      {"port\t\t=", "port", "1", "port=1", "port\t\t=\t\t1", "port=1", "port\t\t=\t\t1",
       "port\t\t=1", "port\t\t=\t\t1"},
      {"k=", "k", "v", "k=v", "k=v", "k=v", "k=v", "k=v", "k=v"},
      {"k = ", "k", "v", "k= v", "k = v", "k= v", "k = v", "k = v", "k = v"},
      {"k = \"\"", "k", "v", "k= v", "k = \"v\"", "k= v\"\"", "k = \"v\"", "k = \"\"v", "k = \"v\""},
      // A bare key: the exact rules write the caller's key in front of the
      // value, the trim rules keep the line's.
      {"alone", "Alone", "v", "Alone=v", "Alone=v", "Alone=v", "alone=v", "alone=v", "alone=v"},
      {"  alone  ", "alone", "v", "alone=v", "  alone=v", "alone=v", "  alone=v", "  alone  =v",
       "  alone=v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(shown(c.line));
    EXPECT_EQ(exact.replaced_line(c.line, c.key, c.value), c.exact_replaced);
    EXPECT_EQ(trim.replaced_line(c.line, c.key, c.value), c.trim_replaced);
    EXPECT_EQ(exact.inserted_line(c.line, c.key, c.value), c.exact_inserted);
    EXPECT_EQ(trim.inserted_line(c.line, c.key, c.value), c.trim_inserted);
    // Appending takes no key: the line's own name stays as it is spelled, "x=15" where the other
    // two write "X".
    EXPECT_EQ(exact.appended_line(c.line, c.value), c.exact_appended);
    EXPECT_EQ(trim.appended_line(c.line, c.value), c.trim_appended);
  }
}

// The blanks around the caller's key go under the trim rules, but the spacing around the line's
// "=" stays. Quotes that come with the new value are written as given, even where the old value
// had none.
TEST(NameRules, ReplacedLineTakesTheCallersTrimmedKey) {
  EXPECT_EQ(trim.replaced_line("Size = 1", " SIZE ", "2"), "SIZE = 2");
  EXPECT_EQ(exact.replaced_line("Size=1", "SIZE", "\"2\""), "SIZE=\"2\"");
  EXPECT_EQ(trim.replaced_line("Size = 1", "size", "\"2\""), "size = \"2\"");
}

}  // namespace

namespace {

using quill::profile::RunNameMatch;
using quill::profile::RunWindow;
using quill::profile::TrimmedRuns;
using quill::profile::ValueShape;

// Feeds text to sink in runs of run_size bytes (and a last shorter one).
template <typename Sink>
void in_runs(std::string_view text, std::size_t run_size, Sink& sink) {
  // The size must not be zero, or the loop would not move on. substr cuts the last run to what is
  // left. An empty text makes no call at all, so a sink has to give the right result without
  // having seen a run.
  for (std::size_t at = 0; at < text.size(); at += run_size) sink(text.substr(at, run_size));
}

// Texts that arrive in runs: names before an "=" and values behind it.
const char* const run_texts[] = {
    "size", "  size", "size  ", " \t size \t ", "my key", "my  key ", "  ", "", "\"x\"",
    "\" in side \"  ", "'y'", "\"", "\"\"", "\"x'", "a\"b\"", "x \t y\v", "MEMORY_limit ",
};

// None of the texts holds an "=", so adding "=1" makes the text exactly the name of the line, and
// the whole-line match can serve as the measure for the match in runs.
TEST(NameRulesInRuns, NameMatchAgreesWithTheWholeLine) {
  static const char* const wanted[] = {"size", "my key", "my  key", "", "MEMORY_LIMIT", "x y"};
  for (const char* text : run_texts) {
    for (const char* name : wanted) {
      for (auto rules : {exact, trim}) {
        std::string line = std::string(text) + "=1";
        bool whole = rules.key_matches(line, name);
        // Small sizes put the edges of runs inside names and blanks. In runs of 4, "my  key "
        // comes as "my  " and "key ": the blanks that end the first run belong to the name, those
        // that end the second do not.
        for (std::size_t run = 1; run <= 4; ++run) {
          SCOPED_TRACE(shown(text) + " against " + shown(name) + " in runs of " +
                       std::to_string(run) + (rules == trim ? " (trim)" : " (exact)"));
          // The name is cut by given_name before it is handed over, whereas key_matches above
          // takes it as the caller wrote it.
          RunNameMatch match(rules.rules().runs(), rules.given_name(name));
          in_runs(text, run, match);
          EXPECT_EQ(match.matched(), whole);
        }
      }
    }
  }
}

// Blanks can be handed on only once a later byte shows that they lie inside the text. Nothing
// tells the sink that the text is over, so blanks at the end must simply not have been passed on
// when the last run is through.
TEST(NameRulesInRuns, TrimmedRunsGiveTheTrimmedText) {
  for (const char* text : run_texts) {
    for (std::size_t run = 1; run <= 5; ++run) {
      SCOPED_TRACE(shown(text) + " in runs of " + std::to_string(run));
      std::string out;
      auto append = [&](std::string_view r) { out.append(r); };
      TrimmedRuns<decltype(append)> trimmed(trim.rules().runs(), append);
      in_runs(text, run, trimmed);
      EXPECT_EQ(out, trim.given_name(text));
    }
  }
}

// Two passes over the same bytes: the first finds where the value begins and ends, the second
// hands on what lies between. One pass would not do, as whether an opening quote goes depends on
// the last byte that is not blank: "'y'" loses its quotes, "\"x'" keeps both.
TEST(NameRulesInRuns, ShapeAndWindowKeepTheBytesOfTheValueRule) {
  for (const char* text : run_texts) {
    std::string line = std::string("k=") + text;
    for (auto rules : {exact, trim}) {
      // The reader passes the value's leading white space before it streams.
      std::string_view source = line;
      // Drops the "k=". A text of blanks alone is then used up by the loop below, so shape and
      // window must give an empty value without any run.
      source.remove_prefix(2);
      while (!source.empty() && rules.rules().runs().white.has(source[0])) source.remove_prefix(1);
      for (std::size_t run = 1; run <= 5; ++run) {
        SCOPED_TRACE(shown(text) + " in runs of " + std::to_string(run) +
                     (rules == trim ? " (trim)" : " (exact)"));
        ValueShape shape(rules.rules().runs());
        in_runs(source, run, shape);
        std::string out;
        auto append = [&](std::string_view r) { out.append(r); };
        // begin() and end() may be read only now, after the shape has seen the whole value. They
        // are places in this same source, so the second pass must start at the same byte as the
        // first.
        RunWindow<decltype(append)> window(append, shape.begin(), shape.end());
        in_runs(source, run, window);
        EXPECT_EQ(out, rules.value(line));
      }
    }
  }
}

}  // namespace
