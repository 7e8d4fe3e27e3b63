// Writes, clean-up and merge on small files of each kind as other programs
// keep them: LF and CR LF line ends, mixed ends, a byte-order mark,
// continuation lines, blank lines around comments, lines longer than 8191
// bytes with a "[" behind that point, and a 20,000-byte value. Each case
// runs the real entry point (or the program, for merge) on a real file and
// compares the file's bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "support/run_program.h"

namespace {

using quill::test::read_file;
using quill::test::run_quill;
using quill::test::TempDir;
using quill::test::write_file;

// One change to a profile: an entry point with its arguments, the clean-up,
// or a merge from a source file.
struct Change {
  // Picks the branch in run_change by exact match, so a new kind of change needs a branch there as
  // well as rows in the table.
  std::string what;  // the entry point's name, "clean_up" or "merge"
  // Null for the clean-up and the merge, which take no section. A delete_section change has a
  // section but leaves the key null.
  const char* section = nullptr;
  const char* key = nullptr;
  // Reaches the entry points through c_str(), so a change without a value passes an empty string
  // there and not a null pointer.
  std::string value;
  // Holds the text of the source file, not its path. The test writes it to disk before the merge
  // runs.
  std::string source = {};  // merge's source file
};

// One row of the table: the file's bytes before the change, the change, and the bytes and return
// value it must give.
struct KindCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits. The
  // suffixes that all_forms adds must not produce a name already in use.
  std::string name;
  std::string input;
  Change change;
  std::string expected;
  // What run_change must return: the program's exit status for a merge, otherwise the entry
  // point's result. Where a value is passed, the rows expect the length of the text given, not of
  // the value that results: inserting "0" before "1" gives 1, quoting "5" gives 3 with its quotes,
  // and deleting a pair with a 20001-byte value that matches nothing still gives 20001.
  int result;
  // The same case holds for the CR LF form of every text in it, and with a
  // byte-order mark in front of input and expected.
  bool in_every_form = false;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it a test listing or a failure would show the struct's raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// Takes the paths of both files, since the row itself holds only text. The source path is used by
// the merge alone; the other branches work on the one file.
int run_change(const Change& c, const std::string& file, const std::string& source) {
  const char* f = file.c_str();
  const char* s = c.section;
  const char* k = c.key;
  const char* v = c.value.c_str();
  if (c.what == "write") return profile_write(s, k, v, f);
  if (c.what == "insert") return profile_insert(s, k, v, f);
  if (c.what == "append") return profile_append(s, k, v, f);
  if (c.what == "quoted") return profile_write_quoted(s, k, v, f);
  if (c.what == "blind") return profile_write_blind(s, k, v, f);
  if (c.what == "pair") return profile_write_pair(s, k, v, f);
  if (c.what == "comment_key") return profile_comment_key(s, k, f);
  if (c.what == "delete_key") return profile_delete_key(s, k, f);
  if (c.what == "delete_pair") return profile_delete_pair(s, k, v, f);
  if (c.what == "comment_pair") return profile_comment_pair(s, k, v, f);
  if (c.what == "delete_section") return profile_delete_section(s, f);
  if (c.what == "clean_up") return profile_clean_up(f);
  // Runs the program itself, with the file to be changed first and the file merged into it second.
  // Swapping them would change the wrong file.
  if (c.what == "merge") return run_quill({"merge", file, source}).status;
  // ADD_FAILURE records the failure and carries on, so a value must still be returned. No row
  // expects -1, so the result check fails too.
  ADD_FAILURE() << "no such change: " << c.what;
  return -1;
}

// These helpers fill the fields of Change by position, so reordering its members means changing
// each of them.
Change write(const char* s, const char* k, std::string v) { return {"write", s, k, std::move(v), {}}; }
// The value defaults to empty for modes that go by section and key alone, such as delete_key.
Change in_mode(std::string what, const char* s, const char* k, std::string v = {}) {
  return {std::move(what), s, k, std::move(v), {}};
}
Change clean_up() { return {"clean_up", nullptr, nullptr, {}, {}}; }
Change merge(std::string source) { return {"merge", nullptr, nullptr, {}, std::move(source)}; }

// Expects text with bare LF ends. A CR LF already in it would become CR CR LF, which is why the
// rows with mixed ends leave in_every_form unset.
std::string as_crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

const std::string bom = "\xEF\xBB\xBF";
// The blank line before [B] tells where an addition lands: a new key in A goes above it, and
// deleting A leaves it in the file.
const std::string plain = "[A]\nx=1\n\n[B]\ny=2\n";
// The lines indented by blanks and by a tab belong to x. Replacing x removes them, commenting x
// out comments them too, and a new key goes below them.
const std::string continued = "[A]\nx=1\n  more\n\tlines\n\n[B]\ny=2\n";
// The comment stands between two blank lines, so a new key in A has to land after the comment and
// before the second blank line.
const std::string commented = "[A]\nx=1\n\n; c\n\n[B]\ny=2\n";
// A "[" at byte 8191 and at byte 8192 of long lines.
const std::string long_8191 = "k=" + std::string(8189, 'a') + "[B]";
// Counting from zero, the two bytes of "k=" and 8190 letters put the "[" at offset 8192; the line
// above has one letter fewer, so its "[" is at 8191. A reader that cut lines into pieces of either
// size would find "[B]" at the start of a piece and take it for a section.
const std::string long_8192 = "k=" + std::string(8190, 'a') + "[B]=1";
// The key x and the real [B] come after both long lines, so a section wrongly started inside one
// of them would send a change to the wrong place.
const std::string long_lines = "[A]\n" + long_8191 + "\n" + long_8192 + "\nx=1\n[B]\ny=2\n";
// Far longer than the long lines above, so a value cut at a fixed buffer size shows in the
// returned count or in the file's bytes.
const std::string big(20000, 'v');
const std::string big_value = "[A]\nx=" + big + "\n[B]\ny=2\n";

// Rows are written with LF ends and no mark; all_forms derives the other forms. A row that stops
// after its result runs only as it is written.
std::vector<KindCase> cases() {
  return {
      // Every mode on a file of LF line ends; each holds for CR LF and with
      // a byte-order mark too.
      {"Replace", plain, write("A", "x", "5"), "[A]\nx=5\n\n[B]\ny=2\n", 1, true},
      {"AddKey", plain, write("A", "z", "5"), "[A]\nx=1\nz=5\n\n[B]\ny=2\n", 1, true},
      {"AddToLastSection", plain, write("B", "z", "3"), "[A]\nx=1\n\n[B]\ny=2\nz=3\n", 1, true},
      {"AddSection", plain, write("N", "k", "v"), "[A]\nx=1\n\n[B]\ny=2\n\n[N]\nk=v\n", 1, true},
      {"Insert", plain, in_mode("insert", "A", "x", "0"), "[A]\nx=01\n\n[B]\ny=2\n", 1, true},
      {"Append", plain, in_mode("append", "A", "x", "0"), "[A]\nx=10\n\n[B]\ny=2\n", 1, true},
      {"Quoted", plain, in_mode("quoted", "A", "x", "5"), "[A]\nx=\"5\"\n\n[B]\ny=2\n", 3, true},
      {"Blind", plain, in_mode("blind", "A", "x", "5"), "[A]\nx=5\nx=1\n\n[B]\ny=2\n", 1, true},
      {"PairAdded", plain, in_mode("pair", "A", "x", "2"), "[A]\nx=1\nx=2\n\n[B]\ny=2\n", 1, true},
      {"PairPresent", plain, in_mode("pair", "A", "x", "1"), plain, 1, true},
      {"CommentKey", plain, in_mode("comment_key", "A", "x"), "[A]\n;x=1\n\n[B]\ny=2\n", 1, true},
      {"DeleteKey", plain, in_mode("delete_key", "A", "x"), "[A]\n\n[B]\ny=2\n", 1, true},
      {"DeleteMissingKey", plain, in_mode("delete_key", "B", "q"), plain, 1, true},
      {"DeletePair", plain, in_mode("delete_pair", "A", "x", "1"), "[A]\n\n[B]\ny=2\n", 1, true},
      {"CommentPair", plain, in_mode("comment_pair", "A", "x", "1"), "[A]\n;x=1\n\n[B]\ny=2\n", 1, true},
      {"DeleteSection", plain, in_mode("delete_section", "A", nullptr), "\n[B]\ny=2\n", 1, true},
      {"DeleteLastSection", plain, in_mode("delete_section", "B", nullptr), "[A]\nx=1\n\n", 1, true},
      {"CleanUp", plain, clean_up(), "[A]\nx=1\n[B]\ny=2\n", 1, true},
      {"Merge", plain, merge("[A]\nx=7\n[C]\nc=3\n"), "[A]\nx=7\n\n[B]\ny=2\n\n[C]\nc=3\n", 1, true},

      // Mixed line ends: untouched lines keep theirs, new ones end like the first.
      {"MixedReplace", "[A]\r\nx=1\n\n[B]\r\ny=2\n", write("A", "x", "5"),
       "[A]\r\nx=5\r\n\n[B]\r\ny=2\n", 1},
      {"MixedAddKey", "[A]\nx=1\r\n\r\n[B]\ny=2\r\n", write("A", "z", "5"),
       "[A]\nx=1\r\nz=5\n\r\n[B]\ny=2\r\n", 1},
      {"MixedAddSection", "[A]\r\nx=1\n", write("N", "k", "v"), "[A]\r\nx=1\n\r\n[N]\r\nk=v\r\n", 1},
      {"MixedComment", "[A]\nx=1\r\n", in_mode("comment_key", "A", "x"), "[A]\n;x=1\n", 1},
      {"MixedDeleteSection", "[A]\nx=1\r\n\r\n[B]\ny=2\r\n", in_mode("delete_section", "A", nullptr),
       "\r\n[B]\ny=2\r\n", 1},
      {"MixedCleanUp", "[A]\r\n;c\nx=1\n\r\n[B]\r\ny=2", clean_up(), "[A]\r\nx=1\n[B]\r\ny=2", 1},
      {"MixedMerge", "[A]\nx=1\r\n", merge("[A]\r\nx=2\r\nz=3\r\n"), "[A]\nx=2\nz=3\n", 1},

      // Continuation lines stay with their key.
      {"ContinuedAddKey", continued, write("A", "z", "5"),
       "[A]\nx=1\n  more\n\tlines\nz=5\n\n[B]\ny=2\n", 1, true},
      {"ContinuedReplace", continued, write("A", "x", "5"), "[A]\nx=5\n\n[B]\ny=2\n", 1, true},
      {"ContinuedAppendAdds", continued, in_mode("append", "A", "q", "1"),
       "[A]\nx=1\n  more\n\tlines\nq=1\n\n[B]\ny=2\n", 1, true},
      {"ContinuedBlind", continued, in_mode("blind", "A", "z", "5"),
       "[A]\nz=5\nx=1\n  more\n\tlines\n\n[B]\ny=2\n", 1, true},
      {"ContinuedPair", continued, in_mode("pair", "A", "x", "2"),
       "[A]\nx=1\n  more\n\tlines\nx=2\n\n[B]\ny=2\n", 1, true},
      {"ContinuedComment", continued, in_mode("comment_key", "A", "x"),
       "[A]\n;x=1\n;  more\n;\tlines\n\n[B]\ny=2\n", 1, true},
      {"ContinuedDeleteSection", continued, in_mode("delete_section", "A", nullptr), "\n[B]\ny=2\n", 1,
       true},
      {"ContinuedCleanUp", continued, clean_up(), "[A]\nx=1\n[B]\ny=2\n", 1, true},
      {"ContinuedMerge", continued, merge("[A]\nz=9\n"), "[A]\nx=1\n  more\n\tlines\nz=9\n\n[B]\ny=2\n", 1,
       true},

      // Blank lines keep their place around comments.
      {"CommentedAddKey", commented, write("A", "z", "5"), "[A]\nx=1\n\n; c\nz=5\n\n[B]\ny=2\n", 1, true},
      {"CommentedQuotedAdds", commented, in_mode("quoted", "A", "z", "5"),
       "[A]\nx=1\n\n; c\nz=\"5\"\n\n[B]\ny=2\n", 1, true},
      {"CommentedCommentPair", commented, in_mode("comment_pair", "A", "x", "1"),
       "[A]\n;x=1\n\n; c\n\n[B]\ny=2\n", 1, true},
      {"CommentedDeletePairMissing", commented, in_mode("delete_pair", "A", "x", "2"), commented, 1, true},
      {"CommentedDeleteSection", commented, in_mode("delete_section", "A", nullptr), "\n; c\n\n[B]\ny=2\n",
       1, true},
      {"CommentedCleanUp", commented, clean_up(), "[A]\nx=1\n[B]\ny=2\n", 1, true},
      {"CommentedMerge", commented, merge("[A]\nz=9\n"), "[A]\nx=1\n\n; c\nz=9\n\n[B]\ny=2\n", 1, true},

      // Long lines are one line: the "[" in them starts nothing.
      {"LongLinesReplaceBehind", long_lines, write("A", "x", "5"),
       "[A]\n" + long_8191 + "\n" + long_8192 + "\nx=5\n[B]\ny=2\n", 1, true},
      {"LongLinesNextSection", long_lines, write("B", "y", "3"),
       "[A]\n" + long_8191 + "\n" + long_8192 + "\nx=1\n[B]\ny=3\n", 1, true},
      {"LongLinesAddKey", long_lines, in_mode("pair", "A", "z", "1"),
       "[A]\n" + long_8191 + "\n" + long_8192 + "\nx=1\nz=1\n[B]\ny=2\n", 1, true},
      {"LongLinesAddToNextSection", long_lines, write("B", "z", "1"), long_lines + "z=1\n", 1, true},
      {"LongLinesDeleteSection", long_lines, in_mode("delete_section", "A", nullptr), "[B]\ny=2\n", 1,
       true},
      {"LongLinesCleanUp", long_lines, clean_up(), long_lines, 1, true},
      {"LongLinesMerge", long_lines, merge("[B]\ny=4\n"),
       "[A]\n" + long_8191 + "\n" + long_8192 + "\nx=1\n[B]\ny=4\n", 1, true},

      // A 20,000-byte value, matched and written whole.
      {"BigValuePairPresent", big_value, in_mode("pair", "A", "x", big), big_value, 20000, true},
      {"BigValueDeletePair", big_value, in_mode("delete_pair", "A", "x", big), "[A]\n[B]\ny=2\n", 20000,
       true},
      {"BigValueDeletePairOther", big_value, in_mode("delete_pair", "A", "x", big + "v"), big_value, 20001,
       true},
      {"BigValueAppend", big_value, in_mode("append", "A", "x", "+"), "[A]\nx=" + big + "+\n[B]\ny=2\n", 1,
       true},
      {"BigValueInsert", big_value, in_mode("insert", "A", "x", "-"), "[A]\nx=-" + big + "\n[B]\ny=2\n", 1,
       true},
      {"BigValueWritten", big_value, write("B", "y", big), "[A]\nx=" + big + "\n[B]\ny=" + big + "\n",
       20000, true},
      {"BigValueCleanUp", big_value, clean_up(), big_value, 1, true},
      {"BigValueMerge", big_value, merge("[A]\nz=1\n[B]\ny=3\n"),
       "[A]\nx=" + big + "\nz=1\n[B]\ny=3\n", 1, true},
  };
}

// Turns each row marked in_every_form into three: as written, with CR LF, and with a byte-order
// mark. The expected result is copied unchanged, because neither line ends nor the mark count
// towards it.
std::vector<KindCase> all_forms() {
  std::vector<KindCase> all;
  for (const KindCase& c : cases()) {
    all.push_back(c);
    if (!c.in_every_form) continue;
    KindCase crlf = c;
    crlf.name += "CrLf";
    crlf.input = as_crlf(c.input);
    crlf.expected = as_crlf(c.expected);
    // The merge's source is converted along with the file. The change's value is not, so a row
    // whose value held a line end could not use this form.
    crlf.change.source = as_crlf(c.change.source);
    all.push_back(crlf);
    KindCase marked = c;
    marked.name += "ByteOrderMark";
    // Only the changed file gets the mark. A merge therefore reads a source without one, and the
    // mark must still stand once, at the front of the result.
    marked.input = bom + c.input;
    marked.expected = bom + c.expected;
    all.push_back(marked);
  }
  return all;
}

// Holds no state of its own; each test gets its row through GetParam.
class FileKinds : public testing::TestWithParam<KindCase> {};

TEST_P(FileKinds, ChangeWritesExpectedBytes) {
  const KindCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.file("app.ini");
  const std::string source = dir.file("source.ini");
  write_file(file, c.input);
  // The source file exists only for a merge; for other changes its path goes unused.
  if (c.change.what == "merge") write_file(source, c.change.source);
  // A wrong result does not end the test, so the file's bytes are compared as well.
  EXPECT_EQ(run_change(c.change, file, source), c.result);
  const std::string after = read_file(file);
  // Compared on its own because the message below shows just the first 200 bytes; a difference
  // further on would otherwise leave little to go by.
  EXPECT_EQ(after.size(), c.expected.size());
  // EXPECT_TRUE on the comparison keeps GoogleTest from printing both strings, which run past
  // 20,000 bytes in some rows.
  EXPECT_TRUE(after == c.expected) << "got: " << after.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FileKinds, testing::ValuesIn(all_forms()),
                         [](const testing::TestParamInfo<KindCase>& param) {
                           // Names each test after its row instead of its index, so a row called
                           // Replace also runs as ReplaceCrLf and ReplaceByteOrderMark.
                           return param.param.name;
                         });

}  // namespace
