// The php rules: reads and writes of files as PHP's ini reader (raw
// scanner, sections kept apart) reads them. Each expected read below was
// taken from PHP itself on the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/counting_line.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/writer.h"
#include "profile/read/key_lines.h"
#include "profile/read/reader.h"
#include "profile/replace/file_replacement.h"
#include "support/run_program.h"

namespace {

using quill::platform::host_file_system;
using quill::profile::Mode;
using quill::profile::NameRules;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

const NameRules php = NameRules::php();

// The value a read gives, or "<none>" where it finds none.
std::string value_of(const std::string& path, const char* section, const char* key,
                     NameRules rules = php) {
  std::vector<char> buffer(1 << 16);
  quill::profile::get_string(host_file_system(), section, key, "<none>", buffer.data(),
                             buffer.size(), path.c_str(), rules);
  return buffer.data();
}

class AllValues final : public quill::profile::ValueSink {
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

class Entries final : public quill::profile::SectionSink {
 public:
  void begin_entry(std::string_view name) override { lines.emplace_back(name).append("="); }
  void put_value(std::string_view text) override { lines.back() += text; }
  void end_entry() override {}
  std::vector<std::string> lines;
};

const std::string sample =
    "ext = top.so\n"
    "#hash = kept\n"
    "#bare\n"
    "[A]\n"
    "plain = 1 ; a comment\n"
    "tight=2;close\n"
    "quoted = \"x ; y\" ; z\n"
    "inner = \"say \"hi\"\"\n"
    "single = 'q;r'\n"
    "raw = a\\\"b\n"
    "open = \"x\" y ; z\n"
    "after = \"x\" ; \"y\"\n"
    "unclosed = \"a;b\n"
    "blanks = \" x \"\n"
    "twice = first\n"
    "Case = upper\n"
    "twice = second\n"
    "list[] = one\n"
    "list[] = two\n"
    "map[x] = three\n"
    "   indented = 4\n"
    "novalue\n"
    "empty =\n"
    "[B]\n"
    "b = 1\n";

TEST(PhpReads, ValuesAsPhpReadsThem) {
  TempDir dir;
  const std::string path = dir.file("php.ini");
  write_file(path, sample);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"", "ext", "top.so"},        // keys in front of the first header
      {"", "#hash", "kept"},        // no "#" comments
      {"A", "plain", "1"},          // an inline comment ends the value
      {"A", "tight", "2"},          // with no blanks in front of it too
      {"A", "quoted", "x ; y"},     // not inside quotes
      {"A", "inner", "say \"hi\""}, // a quoted value runs to the line's last quote
      {"A", "single", "'q"},        // single quotes are text
      {"A", "raw", "a\\\"b"},       // nothing is decoded
      {"A", "open", "\"x\" y"},     // quotes that don't close the value stay
      {"A", "after", "x\" ; \"y"},  // the last quote of the line closes it
      {"A", "unclosed", "\"a"},
      {"A", "blanks", " x "},
      {"A", "twice", "second"},     // the last line of a key counts
      {"A", "Case", "upper"},
      {"A", "case", "<none>"},      // names keep their case
      {"a", "plain", "<none>"},
      {"A", "list[]", "two"},
      {"A", "map[x]", "three"},
      {"A", "indented", "4"},
      {"A", "novalue", "<none>"},   // a line without "=" holds no entry
      {"B", "b", "1"},
      {"", "b", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.key);
    EXPECT_EQ(value_of(path, c.section, c.key), c.value);
  }
}

TEST(PhpReads, AValueLongerThanALookIsCutAtItsComment) {
  TempDir dir;
  const std::string path = dir.file("php.ini");
  const std::string long_value(1000, 'v');
  write_file(path, "[A]\nk = " + long_value + " ; note\nq = \"" + long_value + ";\" ; \"x\"\n");
  EXPECT_EQ(value_of(path, "A", "k"), long_value);
  EXPECT_EQ(value_of(path, "A", "q"), long_value + ";\" ; \"x");
}

// A later section of a name replaces the earlier one whole: a key only the
// earlier one holds is not found, and lists give the later one's keys.
TEST(PhpReads, ALaterPartOfASectionReplacesTheEarlierOne) {
  TempDir dir;
  const std::string path = dir.file("php.ini");
  write_file(path, "[A]\nonly1 = 1\nk = a\nk = b\n[B]\nx = 1\n[A]\nk = c\nk = d\nonly2 = 2\n");
  EXPECT_EQ(value_of(path, "A", "only1"), "<none>");
  EXPECT_EQ(value_of(path, "A", "k"), "d");
  EXPECT_EQ(value_of(path, "A", "only2"), "2");

  AllValues all;
  quill::profile::stream_all_values(host_file_system(), path.c_str(), "A", "k", all, php);
  EXPECT_EQ(all.values, (std::vector<std::string>{"c", "d"}));

  // A listing shows each key once, where it first stands, with the value
  // that counts, as PHP's array holds it.
  Entries entries;
  quill::profile::stream_section(host_file_system(), path.c_str(), "A", entries, php);
  EXPECT_EQ(entries.lines, (std::vector<std::string>{"k=d", "only2=2"}));

  EXPECT_FALSE(quill::profile::find_section_or_key(host_file_system(), path.c_str(), "A",
                                                   "only1", php));
  EXPECT_TRUE(quill::profile::find_section_or_key(host_file_system(), path.c_str(), "A",
                                                  "only2", php));
}

// A section's listing as PHP's array holds it: a repeated key once, at its
// first place, with its last value; every element of an array key "k[]",
// together at the first one's place; in a key list of any buffer size,
// nothing stored behind the list's closing NUL, whatever parts came before.
TEST(PhpReads, AListingShowsTheKeysAsPhpHoldsThem) {
  TempDir dir;
  const std::string path = dir.file("php.ini");
  write_file(path, "[s]\nabcdef=1\nk=1\n[s]\nk=2\nl[]=a\nx=3\nl[]=b\nk=4\nl[i]=c\n");
  Entries entries;
  quill::profile::stream_section(host_file_system(), path.c_str(), "s", entries, php);
  EXPECT_EQ(entries.lines,
            (std::vector<std::string>{"k=4", "l[]=a", "l[]=b", "x=3", "l[i]=c"}));
  const std::string whole("k\0l[]\0l[]\0x\0l[i]\0\0", 18);
  for (std::size_t size : {64, 18, 8, 3}) {
    SCOPED_TRACE(size);
    std::string buffer(size, '\xA5');
    quill::profile::ReadCount stored = quill::profile::list_keys(
        host_file_system(), "s", buffer.data(), size, path.c_str(), php);
    if (size >= whole.size()) {
      EXPECT_EQ(buffer.substr(0, whole.size()), whole);
      EXPECT_EQ(buffer.find_first_not_of('\xA5', whole.size()), std::string::npos);
      EXPECT_EQ(stored.count, whole.size() - 1);
    } else {
      EXPECT_EQ(buffer.substr(0, size - 1), whole.substr(0, size - 1));
    }
  }
}

// The lines in front of the first header: the section "" under the windows
// rules too (the first line of a key counts there), not under the exact
// and config rules.
TEST(KeysInFrontOfHeaders, ReachedWhereTheRulesFormASectionOfThem) {
  TempDir dir;
  const std::string path = dir.file("a.ini");
  write_file(path, "top = 1\ntop = 2\n[main]\nk = v\n");
  EXPECT_EQ(value_of(path, "", "top", NameRules::php()), "2");
  EXPECT_EQ(value_of(path, "", "top", NameRules::trim()), "1");
  EXPECT_EQ(value_of(path, "", "k", NameRules::trim()), "<none>");
  // An empty section name is no name there: not even the default is given.
  EXPECT_EQ(value_of(path, "", "top", NameRules::exact()), "");
  EXPECT_EQ(value_of(path, "", "top", NameRules::config()), "");
}

struct WriteCase {
  const char* name;
  const char* before;
  Mode mode;
  const char* section;
  const char* key;
  const char* value;
  const char* after;
};

TEST(PhpWrites, EachWriteChangesWhatPhpReads) {
  using enum Mode;
  const WriteCase cases[] = {
      {"the last line of the key changes", "[P]\nm = 128M\nx = 1\nm = 256M\n", mode_plain, "P",
       "m", "512M", "[P]\nm = 128M\nx = 1\nm = 512M\n"},
      {"the last line where lines end in CR alone", "[P]\rm = 1\rm = 2\r", mode_plain, "P", "m",
       "3", "[P]\rm = 1\rm = 3\r"},
      {"the last line behind a byte-order mark", "\xEF\xBB\xBF[P]\nm = 1\nm = 2\n", mode_plain,
       "P", "m", "3", "\xEF\xBB\xBF[P]\nm = 1\nm = 3\n"},
      {"in the last part of the section", "[P]\nm = 1\n[Q]\n[P]\nm = 2\n", mode_plain, "P", "m",
       "3", "[P]\nm = 1\n[Q]\n[P]\nm = 3\n"},
      {"an inline comment stays", "[P]\nm = 128M ; was 64M\n", mode_plain, "P", "m", "1G",
       "[P]\nm = 1G ; was 64M\n"},
      {"a value with ';' is quoted", "[P]\nm = 1\n", mode_plain, "P", "m", "a;b",
       "[P]\nm = \"a;b\"\n"},
      {"blanks at its ends are quoted", "[P]\nm = 1\n", mode_plain, "P", "m", " a ",
       "[P]\nm = \" a \"\n"},
      {"a leading quote is quoted", "[P]\nm = 1\n", mode_plain, "P", "m", "\"a\"",
       "[P]\nm = \"\"a\"\"\n"},
      {"old quotes go where none are needed", "[P]\nm = \"x y\" ; c\n", mode_plain, "P", "m",
       "z", "[P]\nm = z ; c\n"},
      {"a comment holding a quote goes behind a quoted value", "[P]\nm = 1 ; \"c\"\n",
       mode_plain, "P", "m", "a;b", "[P]\nm = \"a;b\"\n"},
      {"a new key goes into the last part", "[P]\na = 1\n[Q]\nq = 1\n[P]\nb = 2\n\n[R]\n",
       mode_plain, "P", "n", "v", "[P]\na = 1\n[Q]\nq = 1\n[P]\nb = 2\nn = v\n\n[R]\n"},
      {"a key of the section \"\" goes in front of the first header", "ext=a.so\n\n[P]\n",
       mode_plain, "", "more", "b.so", "ext=a.so\nmore = b.so\n\n[P]\n"},
      {"a key of \"\" in a file with no key there", "[P]\nk = 1\n", mode_plain, "", "e", "x",
       "e = x\n[P]\nk = 1\n"},
      {"a delete takes every line of the key in every part",
       "[P]\nm = 1\nx = 1\nm = 2\n[Q]\nm = 9\n[P]\nm = 3\n", mode_delete_key, "P", "m", nullptr,
       "[P]\nx = 1\n[Q]\nm = 9\n[P]\n"},
      {"a comment takes every line of the key in every part",
       "[P]\nm = 1\nm = 2\n[P]\nm = 3\n", mode_comment_key, "P", "m", nullptr,
       "[P]\n;m = 1\n;m = 2\n[P]\n;m = 3\n"},
      {"a key rename renames every line of the key in every part",
       "[P]\nm = 1\nm = 2\n[Q]\nm = 9\n[P]\nm = 3\n", mode_rename_key, "P", "m", "n",
       "[P]\nn = 1\nn = 2\n[Q]\nm = 9\n[P]\nn = 3\n"},
      {"a section rename renames every part", "[P]\na = 1\n[Q]\n[P]\nb = 2\n",
       mode_rename_section, "P", "R", nullptr, "[R]\na = 1\n[Q]\n[R]\nb = 2\n"},
      {"a key in front of the first header is renamed", "e = 1\n[P]\ne = 2\n", mode_rename_key,
       "", "e", "f", "f = 1\n[P]\ne = 2\n"},
      {"an append joins the old value and quotes what needs it", "[P]\nm = a ; c\n",
       mode_append, "P", "m", "; b", "[P]\nm = \"a; b\" ; c\n"},
  };
  TempDir dir;
  const std::string path = dir.file("php.ini");
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(path, c.before);
    quill::profile::Outcome outcome =
        quill::profile::write_profile(host_file_system(), c.mode, c.section, c.key, c.value,
                                      path.c_str(), php, quill::profile::file_replacer());
    EXPECT_NE(outcome.count, 0);
    EXPECT_EQ(read_file(path), c.after);
  }
}

TEST(PhpWrites, ANewFileGetsNoHeaderForTheSectionInFrontOfHeaders) {
  TempDir dir;
  const std::string path = dir.file("php.ini");
  quill::profile::write_profile(host_file_system(), Mode::mode_plain, "", "extension", "x.so",
                                path.c_str(), php, quill::profile::file_replacer());
  EXPECT_EQ(read_file(path), "extension = x.so\r\n");
}

// Under the windows rules the section "" is written too, and its first line
// of a key counts.
TEST(KeysInFrontOfHeaders, WrittenUnderTheWindowsRules) {
  TempDir dir;
  const std::string path = dir.file("a.ini");
  write_file(path, "top = 1\ntop = 2\n[main]\nk = v\n");
  quill::profile::write_profile(host_file_system(), Mode::mode_plain, "", "top", "3",
                                path.c_str(), NameRules::trim(), quill::profile::file_replacer());
  EXPECT_EQ(read_file(path), "top = 3\ntop = 2\n[main]\nk = v\n");
  quill::profile::write_profile(host_file_system(), Mode::mode_plain, "", "new", "n",
                                path.c_str(), NameRules::trim(), quill::profile::file_replacer());
  EXPECT_EQ(read_file(path), "top = 3\ntop = 2\nnew=n\n[main]\nk = v\n");
}

// The line a write changes: the parts of the section and the lines of the
// key in front of it, as the text lies.
TEST(CountingLine, TheLastLineOfTheLastPartUnderThePhpRules) {
  struct Case {
    const char* text;
    const char* section;
    std::size_t parts;
    std::size_t lines;
  } cases[] = {
      {"[A]\nk=1\n", "A", 0, 0},
      {"[A]\nk=1\nk=2\nk=3\n", "A", 0, 2},
      {"[A]\nk=1\n[B]\nk=2\n[A]\nx=1\nk=3\nk=4\n", "A", 1, 1},
      {"[A]\nk=1\n[A]\nx=1\n", "A", 1, 0},        // the last part lacks the key
      {"[A]\nk=1\n[a]\nk=2\n", "A", 0, 0},        // names keep their case
      {"[A]\nk\nk=1\n;k=2\nK=3\n", "A", 0, 0},  // no "=", a comment, another name
      {"k=1\r\nk=2\r\n[A]\nk=3\n", "", 0, 1},    // in front of the first header
      {"[A]\rk=1\rk=2\rk=3\r", "A", 0, 2},        // lines that end in CR alone
      {"[A]\rk=1\r[A]\rk=2\r", "A", 1, 0},
      {"\xEF\xBB\xBF[A]\r\nk=1\r\nk=2\r\n", "A", 0, 1},  // behind a byte-order mark
      {"[B]\nk=1\n", "A", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    quill::profile::CountingLine counting =
        quill::profile::counting_line_in(c.text, c.section, "k", php);
    EXPECT_EQ(counting.earlier_parts, c.parts);
    EXPECT_EQ(counting.earlier_lines, c.lines);
  }
}

// A batch gives the bytes of its edits made one by one with the single
// write, under the php rules and for the section "" under the windows rules.
TEST(PhpWrites, ABatchGivesTheBytesOfTheSingleWrites) {
  using enum Mode;
  using quill::profile::Edit;
  const std::string before = "ext = a\n[P]\nm = 1\nm = 2\n[Q]\nq = 1\n[P]\nm = 3\nx = 1\n";
  const std::vector<Edit> edits = {
      {mode_plain, "P", "m", "4"},         {mode_plain, "", "ext", "b"},
      {mode_plain, "", "new", "n"},        {mode_append, "P", "m", ";5"},
      {mode_delete_key, "P", "x", {}},     {mode_comment_key, "Q", "q", {}},
      {mode_plain, "P", "added", " v "},
  };
  for (NameRules rules : {NameRules::php(), NameRules::trim()}) {
    TempDir dir;
    const std::string batch = dir.file("batch.ini");
    const std::string single = dir.file("single.ini");
    write_file(batch, before);
    write_file(single, before);
    EXPECT_EQ(quill::profile::apply_edits(host_file_system(), batch.c_str(), edits, rules,
                                          quill::profile::file_replacer())
                  .reason,
              quill::profile::Reason::done);
    for (const Edit& e : edits)
      quill::profile::write_profile(host_file_system(), e.mode, e.section.c_str(),
                                    e.key ? e.key->c_str() : nullptr,
                                    e.value ? e.value->c_str() : nullptr, single.c_str(), rules,
                                    quill::profile::file_replacer());
    EXPECT_EQ(read_file(batch), read_file(single));
    EXPECT_NE(read_file(batch), before);
  }
  // What the php rules made of it, as PHP reads it: m is "4;5" in the last
  // part of P, "" holds ext=b and new=n.
  TempDir dir;
  const std::string path = dir.file("php.ini");
  write_file(path, before);
  quill::profile::apply_edits(host_file_system(), path.c_str(), edits, php,
                              quill::profile::file_replacer());
  EXPECT_EQ(read_file(path),
            "ext = b\nnew = n\n[P]\nm = 1\nm = 2\n[Q]\n;q = 1\n[P]\nm = \"4;5\"\n"
            "added = \" v \"\n");
}

}  // namespace
