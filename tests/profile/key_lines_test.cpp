// Every value of a key, and whether a section or a key is there, on real
// files under every rule set: the first section of a name counts, key lines
// are lines with "=" and, where a lookup takes one for the key, lines of the
// name alone; and a read error is told apart from "not there".
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/read/key_lines.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using profile::NameRules;

class Collected final : public profile::ValueSink {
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

using Values = std::vector<std::string>;

const std::string repeated =
    "[Unit]\r\nAfter=a.target\r\n[Service]\r\nExecStart=/bin/one\r\n;ExecStart=/bin/hidden\r\n"
    "  ExecStart=/bin/indented\r\nexecstart=  /bin/two  \r\nExecStart\r\nExecStart=\r\n"
    "ExecStartPre=/bin/pre\r\nExecStart = \"/bin/spaced\"\r\n[service]\r\nExecStart=/bin/later\r\n";

struct AllValuesCase {
  const char* what;
  NameRules rules;
  const char* section;
  const char* key;
  Values values;
};

TEST(ReadAll, EveryValueOfTheKeyInFileOrder) {
  TempDir dir;
  std::string path = dir.file("unit.ini");
  write_file(path, repeated);
  const AllValuesCase cases[] = {
      // A comment, an indented line and a longer name hold no value of the
      // key; an empty value is one, and so is a bare key line, which a
      // lookup takes for the key; the second [service] is not read.
      // "ExecStart " (with its blank) is another key.
      {"exact", NameRules::exact(), "service", "EXECSTART", {"/bin/one", "/bin/two  ", "", ""}},
      {"trim", NameRules::trim(), " Service ", "ExecStart",
       {"/bin/one", "/bin/indented", "/bin/two", "", "", "/bin/spaced"}},
      // Under the config rules a line without a delimiter names no key, and
      // the indented line goes on the value above it.
      {"config", NameRules::config(), "Service", "execstart",
       {"/bin/one\nExecStart=/bin/indented", "/bin/two", "", "\"/bin/spaced\""}},
      {"other section", NameRules::exact(), "Unit", "After", {"a.target"}},
  };
  for (const AllValuesCase& c : cases) {
    SCOPED_TRACE(c.what);
    Collected out;
    profile::ReadFound found = profile::stream_all_values(platform::host_file_system(),
                                                          path.c_str(), c.section, c.key, out, c.rules);
    EXPECT_TRUE(found.found);
    EXPECT_FALSE(found.read_failed);
    EXPECT_EQ(out.values, c.values);
  }
}

TEST(ReadAll, NothingFoundGivesNoValue) {
  TempDir dir;
  std::string path = dir.file("unit.ini");
  write_file(path, repeated);
  std::string missing = dir.file("missing.ini");
  struct Case {
    const char* file;
    const char* section;
    const char* key;
  };
  const Case cases[] = {
      {path.c_str(), "Service", "Missing"},
      {path.c_str(), "Service", "ExecStartP"},  // a prefix of a name is no name
      {path.c_str(), "Gone", "ExecStart"},
      {path.c_str(), "Service", ""},
      {path.c_str(), "", "ExecStart"},
      {missing.c_str(), "Service", "ExecStart"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    Collected out;
    profile::ReadFound found =
        profile::stream_all_values(platform::host_file_system(), c.file, c.section, c.key, out,
                                   quill::profile::NameRules::exact());
    EXPECT_FALSE(found.found);
    EXPECT_FALSE(found.read_failed);
    EXPECT_TRUE(out.values.empty());
  }
}

TEST(Exists, SectionsAndKeysWhateverTheirValues) {
  TempDir dir;
  std::string path = dir.file("app.ini");
  write_file(path,
             "[Main]\r\nEmpty=\r\nbare\r\n;Hidden=1\r\n  Indented=1\r\nspaced = 1\r\n[Empty]\r\n"
             "[Main]\r\nLater=1\r\n");
  std::string missing = dir.file("missing.ini");
  struct Case {
    const char* file;
    const char* section;
    const char* key;  // null: the section alone
    NameRules rules;
    bool found;
  };
  const NameRules exact = NameRules::exact();
  const NameRules trim = NameRules::trim();
  const NameRules config = NameRules::config();
  const Case cases[] = {
      {path.c_str(), "main", nullptr, exact, true},
      {path.c_str(), "Empty", nullptr, exact, true},  // a section without keys
      {path.c_str(), "Gone", nullptr, exact, false},
      {path.c_str(), "Main", "EMPTY", exact, true},  // an empty value is there
      // A line of the name alone is the key's, as a lookup takes it, under
      // the rules that let it name a key.
      {path.c_str(), "Main", "bare", exact, true},
      {path.c_str(), "Main", "bare", trim, true},
      {path.c_str(), "Main", "bare", config, false},
      {path.c_str(), "Main", "Hidden", exact, false},
      {path.c_str(), "Main", "Indented", exact, false},
      {path.c_str(), "Main", "Indented", trim, true},
      {path.c_str(), "Main", "spaced", exact, false},
      {path.c_str(), "Main", "spaced", trim, true},
      {path.c_str(), "Main", "Later", exact, false},  // only the first section of the name
      {path.c_str(), "Main", "", exact, false},
      {path.c_str(), "Gone", "Empty", exact, false},
      {missing.c_str(), "Main", nullptr, exact, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + (c.key ? c.key : "(no key)") +
                 (c.rules == NameRules::trim() ? " trim" : ""));
    profile::ReadFound found = profile::find_section_or_key(platform::host_file_system(), c.file,
                                                            c.section, c.key, c.rules);
    EXPECT_EQ(found.found, c.found);
    EXPECT_FALSE(found.read_failed);
  }
}

TEST(KeyLines, AReadErrorIsNoAnswer) {
  TempDir dir;
  std::string path = dir.file("unit.ini");
  write_file(path, repeated);
  {
    FaultyFileSystem fs("read", platform::HostError::other);
    Collected out;
    profile::ReadFound found = profile::stream_all_values(fs, path.c_str(), "Service", "ExecStart",
                                                          out, quill::profile::NameRules::exact());
    EXPECT_TRUE(found.read_failed);
  }
  {
    FaultyFileSystem fs("read", platform::HostError::other);
    profile::ReadFound found = profile::find_section_or_key(fs, path.c_str(), "Service", nullptr,
                                                            quill::profile::NameRules::exact());
    EXPECT_FALSE(found.found);
    EXPECT_TRUE(found.read_failed);
  }
}

}  // namespace
}  // namespace quill::test
