// Reads under the config rules on small files, each showing one way a file
// of the Python configuration parser reads: values over several lines,
// "=" and ":", "#" and ";" comments, section names with their case, the
// DEFAULT section's keys in every section that lacks them, with DEFAULT in
// front of the section and behind it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/read/key_lines.h"
#include "profile/edits/merge_plan.h"
#include "profile/read/reader.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using profile::NameRules;

const NameRules config = NameRules::config();

class Text final : public profile::TextSink {
 public:
  void put(std::string_view text) override { value += text; }
  std::string value;
};

class Entries final : public profile::SectionSink {
 public:
  void begin_entry(std::string_view name) override {
    entries.emplace_back(name);
    entries.back() += '=';
  }
  void put_value(std::string_view text) override { entries.back() += text; }
  void end_entry() override {}
  std::vector<std::string> entries;
};

class Values final : public profile::ValueSink {
 public:
  void put_value(std::string_view text) override { current_ += text; }
  void end_value() override {
    values.push_back(current_);
    current_.clear();
  }
  std::vector<std::string> values;

 private:
  std::string current_;
};

class ConfigReads : public ::testing::Test {
 protected:
  std::string file(const std::string& text) {
    std::string name = std::to_string(++count_);
    name += ".cfg";
    std::string path = dir_.file(name);
    write_file(path, text);
    return path;
  }
  // The value read, or "?" when none is found.
  static std::string read(const std::string& path, const char* section, const char* key) {
    Text out;
    profile::ReadFound found = profile::stream_value(platform::host_file_system(), path.c_str(),
                                                     section, key, out, config);
    EXPECT_FALSE(found.read_failed);
    return found ? out.value : "?";
  }
  static std::vector<std::string> section(const std::string& path, const char* name) {
    Entries out;
    profile::stream_section(platform::host_file_system(), path.c_str(), name, out, config);
    return out.entries;
  }
  static std::vector<std::string> keys(const std::string& path, const char* name) {
    std::vector<char> list(4096);
    profile::list_keys(platform::host_file_system(), name, list.data(), list.size(),
                       path.c_str(), config);
    std::vector<std::string> names;
    for (const char* at = list.data(); *at; at += names.back().size() + 1) names.emplace_back(at);
    return names;
  }
  static bool exists(const std::string& path, const char* name, const char* key) {
    return profile::find_section_or_key(platform::host_file_system(), path.c_str(), name, key,
                                        config)
        .found;
  }

 private:
  TempDir dir_;
  int count_ = 0;
};

TEST_F(ConfigReads, ValuesAsTheParserReadsThem) {
  struct Case {
    const char* what;
    const char* text;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"colon", "[s]\nkey: value\n", "s", "key", "value"},
      {"first delimiter wins", "[s]\na: b = c\nd = e: f\n", "s", "a", "b = c"},
      {"first delimiter wins, =", "[s]\na: b = c\nd = e: f\n", "s", "d", "e: f"},
      {"blanks trimmed", "[s]\n  key  =   v w  \t\n", "s", "key", "v w"},
      {"quotes kept", "[s]\nk = \"quoted\"\n", "s", "k", "\"quoted\""},
      {"key case ignored", "[s]\nCamelKey = 1\n", "s", "camelkey", "1"},
      {"section case kept", "[Sec]\nk = 1\n", "sec", "k", "?"},
      {"section blanks kept", "[ sp ]\nk = 1\n", " sp ", "k", "1"},
      {"section blanks kept, trimmed name", "[ sp ]\nk = 1\n", "sp", "k", "?"},
      {"header to last bracket", "[a]b]\nk = 1\n", "a]b", "k", "1"},
      {"hash comment", "[s]\n#k = 1\nk = 2\n", "s", "k", "2"},
      {"indented comment", "[s]\n  ; k = 1\nk = 2\n", "s", "k", "2"},
      {"continued", "[s]\nk = one\n  two\n  three\n", "s", "k", "one\ntwo\nthree"},
      {"empty first line", "[s]\ndeps =\n    a\n    b\n", "s", "deps", "\na\nb"},
      {"blank lines inside kept", "[s]\nk = a\n\n\n  b\n", "s", "k", "a\n\n\nb"},
      {"blank lines at the end dropped", "[s]\nk = a\n  b\n\n\nnext = 1\n", "s", "k", "a\nb"},
      {"comment inside passed over", "[s]\nk = a\n# note\n  ; pinned\n  b\n", "s", "k", "a\nb"},
      {"continuation holds a delimiter", "[s]\nk = a\n  x = 1\n", "s", "k", "a\nx = 1"},
      {"continuation is no key", "[s]\nk = a\n  x = 1\n", "s", "x", "?"},
      {"indented key line", "[s]\n  k = a\n  j = b\n    more\n", "s", "j", "b\nmore"},
      {"not deeper: no continuation", "[s]\n  k = a\n  j = b\n", "s", "k", "a"},
      {"tab indentation", "[s]\nk = a\n\tb\n", "s", "k", "a\nb"},
      {"indented header continues", "[s]\nk = a\n  [t]\n", "s", "k", "a\n[t]"},
      {"CR LF", "[s]\r\nk = a\r\n  b\r\n", "s", "k", "a\nb"},
      {"byte-order mark", "\xEF\xBB\xBF[s]\nk = 1\n", "s", "k", "1"},
      {"empty value", "[s]\nk =\n", "s", "k", "?"},
      {"first line of a repeated key", "[s]\nk = 1\nk = 2\n", "s", "k", "1"},
      {"key before the first header", "k = 1\n[s]\n", "s", "k", "?"},
      {"line without a delimiter", "[s]\nbare\nk = 1\n", "s", "k", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(file(c.text), c.section, c.key), c.value);
  }
}

// DEFAULT in front of the section (held while the section is to come) and
// behind it.
const char* const default_first = "[DEFAULT]\nbase = /srv\nmode = fast\n\n[app]\nmode = slow\n";
const char* const default_last = "[app]\nmode = slow\n\n[DEFAULT]\nbase = /srv\nmode = fast\n";

TEST_F(ConfigReads, TheDefaultSectionFillsInWhatASectionLacks) {
  for (const char* text : {default_first, default_last}) {
    SCOPED_TRACE(text);
    std::string path = file(text);
    EXPECT_EQ(read(path, "app", "base"), "/srv");
    EXPECT_EQ(read(path, "app", "mode"), "slow");
    EXPECT_EQ(read(path, "DEFAULT", "mode"), "fast");
    EXPECT_EQ(read(path, "other", "base"), "?");  // no section, nothing inherited
    EXPECT_EQ(section(path, "app"), (std::vector<std::string>{"mode=slow", "base=/srv"}));
    EXPECT_EQ(keys(path, "app"), (std::vector<std::string>{"mode", "base"}));
    EXPECT_TRUE(exists(path, "app", "base"));
    EXPECT_TRUE(exists(path, "app", nullptr));
    EXPECT_FALSE(exists(path, "app", "gone"));
    EXPECT_FALSE(exists(path, "other", "base"));
    EXPECT_FALSE(exists(path, "default", nullptr));  // section names keep their case
  }
}

TEST_F(ConfigReads, AnEmptyOwnValueIsNotInherited) {
  std::string path = file("[DEFAULT]\nk = d\n[s]\nk =\n");
  EXPECT_EQ(read(path, "s", "k"), "?");
}

TEST_F(ConfigReads, ASectionListsEachKeyWithItsWholeValue) {
  std::string path = file(
      "[tox]\nenvlist = py3\ndeps =\n    pytest\n\n    # pinned\n    coverage\n  x = 1\n\n"
      "[next]\nk = 1\n");
  EXPECT_EQ(section(path, "tox"),
            (std::vector<std::string>{"envlist=py3", "deps=\npytest\n\ncoverage\nx = 1"}));
  EXPECT_EQ(keys(path, "tox"), (std::vector<std::string>{"envlist", "deps"}));
}

TEST_F(ConfigReads, EveryValueOfAKeyAndTheInheritedOne) {
  std::string path = file("[DEFAULT]\nk = d\n  more\n[s]\nk = 1\nk = 2\n  two\n[t]\n");
  Values own;
  profile::stream_all_values(platform::host_file_system(), path.c_str(), "s", "k", own, config);
  EXPECT_EQ(own.values, (std::vector<std::string>{"1", "2\ntwo"}));
  Values inherited;
  profile::stream_all_values(platform::host_file_system(), path.c_str(), "t", "k", inherited,
                             config);
  EXPECT_EQ(inherited.values, (std::vector<std::string>{"d\nmore"}));
}

TEST_F(ConfigReads, AMergeSourceGivesWholeValues) {
  std::string path = file("[s]\ndeps =\n  a\n  b\nk = 1\n  x = 2\n");
  profile::MergePlan plan = profile::plan_merge(platform::host_file_system(), path.c_str(), config);
  ASSERT_EQ(plan.writes.size(), 2u);
  EXPECT_EQ(*plan.writes[0].value, "\na\nb");
  EXPECT_EQ(*plan.writes[1].key, "k");
  EXPECT_EQ(*plan.writes[1].value, "1\nx = 2");
}

}  // namespace
}  // namespace quill::test

namespace quill::test {
namespace {

// A name longer than a reader's first look at a line: the delimiter that
// ends it, ":" or "=", comes later, and the first of them counts.
TEST_F(ConfigReads, ANameLongerThanALookEndsAtEitherDelimiter) {
  const std::string name(300, 'k');
  std::string path = file("[s]\n" + name + " : colon = not the delimiter\n" + name + "x = equals\n");
  EXPECT_EQ(read(path, "s", name.c_str()), "colon = not the delimiter");
  EXPECT_EQ(read(path, "s", (name + "x").c_str()), "equals");
  EXPECT_EQ(keys(path, "s"), (std::vector<std::string>{name, name + "x"}));
}

// A key line longer than a look is continued by the lines below it once its
// delimiter turns up, whether the read wanted that key or passed it over:
// its value goes on, and a line of it is never a key of its own. A long
// line without a delimiter holds no value and continues nothing.
TEST_F(ConfigReads, AKeyLineLongerThanALookIsContinued) {
  const std::string name(300, 'k');
  std::string path = file("[s]\n" + name + ": one\n\ttwo\n  b = in the value\nb = 3\n" + name +
                          "x\n  c = 4\n");
  EXPECT_EQ(read(path, "s", name.c_str()), "one\ntwo\nb = in the value");
  EXPECT_EQ(read(path, "s", "b"), "3");
  EXPECT_EQ(read(path, "s", "c"), "4");
  EXPECT_EQ(keys(path, "s"), (std::vector<std::string>{name, "b", "c"}));
  EXPECT_EQ(section(path, "s"),
            (std::vector<std::string>{name + "=one\ntwo\nb = in the value", "b=3", "c=4"}));
  EXPECT_TRUE(exists(path, "s", "c"));
}

// A line without a delimiter names no key, however long: a read goes on to
// the key's line below it.
TEST_F(ConfigReads, ALongLineWithoutDelimiterNamesNoKey) {
  const std::string name(300, 'k');
  std::string path = file("[s]\n" + name + "\n" + name + " = v\n");
  EXPECT_EQ(read(path, "s", name.c_str()), "v");
  EXPECT_TRUE(exists(path, "s", name.c_str()));
}

// A section name longer than a look compares as it lies too: with its case
// and the white space at its end.
TEST_F(ConfigReads, ASectionNameLongerThanALookComparesExactly) {
  const std::string name = std::string(300, 'S') + "\v";
  std::string path = file("[" + name + "]\nk = 1\n");
  EXPECT_EQ(read(path, name.c_str(), "k"), "1");
  EXPECT_EQ(read(path, std::string(300, 'S').c_str(), "k"), "?");
  EXPECT_EQ(read(path, (std::string(300, 's') + "\v").c_str(), "k"), "?");
}

}  // namespace
}  // namespace quill::test
