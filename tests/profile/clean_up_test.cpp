// The clean-up on real files: which lines stay, byte for byte, and the
// cases where nothing is done.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "profile/profile.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"
#include "support/table_cases.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;
namespace fs = std::filesystem;

// Files are read in blocks of this size.
constexpr std::size_t block = quill::profile::PhysicalLines::block_size;

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

struct CleanUpCase {
  std::string name;
  std::string input;
  std::string expected;
};

void PrintTo(const CleanUpCase* c, std::ostream* os) { *os << c->name; }

std::vector<CleanUpCase> cases() {
  std::vector<CleanUpCase> all = {
      {"KeepsAndDropsByFirstByte",
       "; comment\r\n  key=1\r\n\tindented\r\n   \r\n\r\n\v vt\r\n\f ff\r\n[Main]\r\nkey=1\r\n"
       "key=value ;note\r\nplain text\r\n=empty key\r\n",
       "\f ff\r\n[Main]\r\nkey=1\r\nkey=value ;note\r\nplain text\r\n=empty key\r\n"},
      {"OnlyDroppedLinesLeaveEmptyFile", ";a\r\n\r\n b\r\n\tc\r\n\v\r\n", ""},
      {"EmptyFileStaysEmpty", "", ""},
      {"IndentedHeaderDropped", "[A]\r\n [B]\r\nx=1\r\n", "[A]\r\nx=1\r\n"},
      // Each kept line keeps its own line end, or none at the end of the file.
      {"LfLineEndsKept", "[A]\nx=1\n;c\n\ny=2\n", "[A]\nx=1\ny=2\n"},
      {"MixedLineEndsKept", "[A]\r\nx=1\n;c\r\n\ny=2\r\nz=3\n", "[A]\r\nx=1\ny=2\r\nz=3\n"},
      {"LastLineWithoutLineEnd", "[A]\r\nx=1", "[A]\r\nx=1"},
      {"LastCommentWithoutLineEnd", "[A]\r\n;x=1", "[A]\r\n"},
      {"StrayCrsKeptInKeptLines", "[A]\r\r\nx\r=1\r\n\r;c\r\n\r\r", "[A]\r\r\nx\r=1\r\n"},
      // A byte-order mark is no part of the first line, and stays.
      {"ByteOrderMarkKeptBeforeDroppedComment", "\xEF\xBB\xBF;c\r\n[A]\r\nx=1\r\n",
       "\xEF\xBB\xBF[A]\r\nx=1\r\n"},
      {"ByteOrderMarkKeptBeforeKeptLine", "\xEF\xBB\xBF[A]\n x\n", "\xEF\xBB\xBF[A]\n"},
      {"FinalCtrlZDropped", "[A]\r\nx=1\r\n\x1a", "[A]\r\nx=1\r\n"},
      {"InnerCtrlZKept", "\x1a\r\nx=\x1a\r\n\x1a", "\x1a\r\nx=\x1a\r\n"},
      // A kept last line ending in 0x1A keeps the final one behind it, which
      // alone makes its own text.
      {"CtrlZEndingLastLineStaysText", "[A]\r\n;c\r\nx=\x1a\x1a", "[A]\r\nx=\x1a\x1a"},
      {"CtrlZLineBeforeDroppedLastLine", "[A]\r\nx=\x1a\x1a\r\n;c\x1a", "[A]\r\nx=\x1a\x1a\r\n"},
      {"NulBytesKeptInKeptLine", "[A]\r\nx=1\0tail\xff\r\n"s, "[A]\r\nx=1\0tail\xff\r\n"s},
      {"LineWithNulFirstIsEmpty", "[A]\r\n\0x=1\r\ny=2\r\n"s, "[A]\r\ny=2\r\n"},
      {"CommentWithNulDropped", "[A]\r\n;\0x=1\r\n"s, "[A]\r\n"},
  };
  for (std::size_t size : {std::size_t{8190}, std::size_t{8191}, std::size_t{8192},
                           std::size_t{70000}, std::size_t{65636}, std::size_t{300000}, block + 100}) {
    std::string tag = std::to_string(size);
    std::string line = "long=";
    line.append(size - line.size(), 'a');
    // Only the first byte decides, however long the line: it stays or goes whole.
    std::string comment = ";";
    comment.append(size - 1, 'c');
    std::string indented = " ";
    indented.append(size - 1, 'k');
    all.push_back({cat({"LineOf", tag, "KeptWhole"}), cat({"[A]\r\n", line, "\r\nx=1\r\n"}),
                   cat({"[A]\r\n", line, "\r\nx=1\r\n"})});
    all.push_back({cat({"CommentOf", tag, "DroppedWhole"}), cat({"[A]\r\n", comment, "\r\nx=1\r\n"}),
                   "[A]\r\nx=1\r\n"});
    all.push_back({cat({"IndentedOf", tag, "DroppedWhole"}), cat({"[A]\r\n", indented, "\r\nx=1\r\n"}),
                   "[A]\r\nx=1\r\n"});
    all.push_back({cat({"LineOf", tag, "LastWithoutLineEnd"}), cat({"[A]\r\n", line}),
                   cat({"[A]\r\n", line})});
  }
  std::string with_nul = cat({"k=", std::string(9000, 'a'), "\0"sv, std::string(block, 'b')});
  all.push_back({"LongLineWithNulKeptWhole", cat({with_nul, "\r\n;c\r\n"}), cat({with_nul, "\r\n"})});
  std::string z_long = cat({"k=", std::string(block + 3, 'a'), "\x1a"});
  all.push_back({"LongLastLineEndingInCtrlZStaysText", cat({";c\r\n", z_long, "\x1a"}),
                 cat({z_long, "\x1a"})});
  std::string lf_long = cat({"k=", std::string(block + 3, 'a')});
  all.push_back({"LongLfLinesKept", cat({lf_long, "\n;c\n", lf_long}), cat({lf_long, "\n", lf_long})});
  // Lines whose first text byte lies behind more CRs than a block holds:
  // the CRs decide nothing and stay with a kept line.
  const std::string crs(block + 10, '\r');
  all.push_back({"LineBehindLongCrRunKept",
                 cat({"k=0\r\n", crs, "k=1\r\n", crs, ";c\r\n", crs, "\r\n", crs, "[A]"}),
                 cat({"k=0\r\n", crs, "k=1\r\n", crs, "[A]"})});
  // A comment whose first byte is the last byte of the first block.
  for (std::size_t edge : {block}) {
    std::string before = "[A]\r\n";
    while (before.size() + 100 < edge) before += "x=0123456789012345678901234567890123456789\r\n";
    before.append(edge - 1 - before.size() - 2, 'y');
    before += "\r\n";
    all.push_back({"CommentAtBlockEndDropped",
                   cat({before, ";", std::string(20000, 'c'), "\r\nz=1\r\n"}), cat({before, "z=1\r\n"})});
  }
  return all;
}

const std::vector<CleanUpCase>& clean_up_table() {
  static const std::vector<CleanUpCase> table = cases();
  return table;
}

class CleanUpTable : public testing::TestWithParam<const CleanUpCase*> {};

TEST_P(CleanUpTable, KeepsOnlyKeptLinesWhole) {
  const CleanUpCase& c = *GetParam();
  TempDir dir;
  const std::string file = dir.file("app.ini");
  write_file(file, c.input);
  EXPECT_EQ(profile_clean_up(file.c_str()), 1);
  const std::string after = read_file(file);
  EXPECT_EQ(after.size(), c.expected.size());
  EXPECT_TRUE(after == c.expected);
  EXPECT_EQ(quill::test::names_in(dir.path()), std::vector<std::string>{"app.ini"});
}

INSTANTIATE_TEST_SUITE_P(CleanUp, CleanUpTable,
                         testing::ValuesIn(quill::test::pointers_to(clean_up_table())),
                         [](const testing::TestParamInfo<const CleanUpCase*>& param) {
                           return param.param->name;
                         });

TEST(CleanUp, MissingFileOrEmptyNameDoesNothing) {
  TempDir dir;
  const std::string missing = dir.file("missing.ini");
  EXPECT_EQ(profile_clean_up(missing.c_str()), 0);
  EXPECT_EQ(profile_clean_up(""), 0);
  EXPECT_EQ(profile_clean_up(nullptr), 0);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CleanUp, LeavesWriteModeAlone) {
  TempDir dir;
  const std::string file = dir.file("app.ini");
  write_file(file, ";c\r\n[A]\r\n");
  quill::profile::WriteMode = quill::profile::mode_quoted;
  EXPECT_EQ(profile_clean_up(file.c_str()), 1);
  EXPECT_EQ(quill::profile::WriteMode, quill::profile::mode_quoted);
  quill::profile::WriteMode = quill::profile::mode_plain;
  EXPECT_EQ(read_file(file), "[A]\r\n");
}

}  // namespace

// Under the config rules the clean-up keeps every value whole: the lines
// that continue a key and the empty lines between them stay; "#" and ";"
// comments and the other empty lines go, and indented key lines are key
// lines.
TEST(CleanUpConfig, ValuesStayWhole) {
  struct Case {
    const char* what;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"continuations kept", "# head\n[tox]\ndeps =\n    pytest\n    # pinned\n    cov\n\n[b]\nk: 1\n",
       "[tox]\ndeps =\n    pytest\n    cov\n[b]\nk: 1\n"},
      {"empty lines inside a value kept", "[s]\nk = a\n\n\n  b\n\nj = 2\n",
       "[s]\nk = a\n\n\n  b\nj = 2\n"},
      {"empty lines at a value's end go", "[s]\nk = a\n  b\n\n\n; x\n", "[s]\nk = a\n  b\n"},
      {"indented key lines kept", "[s]\n  k = 1\n  ; note\n  j = 2\n", "[s]\n  k = 1\n  j = 2\n"},
      {"CR LF kept", "[s]\r\nk = a\r\n\r\n  b\r\n#c\r\n", "[s]\r\nk = a\r\n\r\n  b\r\n"},
  };
  TempDir dir;
  std::string path = dir.file("setup.cfg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(path, c.input);
    quill::profile::Outcome done = quill::profile::clean_up_profile(
        quill::platform::host_file_system(), path.c_str(), quill::profile::NameRules::config(),
        quill::profile::file_replacer());
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(read_file(path), c.expected);
  }
}
