// Writes under the config rules, byte for byte: a value spans its key line,
// the lines indented deeper below it and the blank and comment lines among
// those; a value holding LF is written as such lines; new key lines are
// made like the file's own. Each case runs the engine from a file and from
// a pipe (where held lines wait in memory).
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/edits/edit_batch.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/pipe_feeder.h"
#include "support/run_program.h"

namespace {

using namespace quill::profile;
using quill::platform::FileHandle;
using quill::platform::host_file_system;
using quill::platform::TextOutput;
using quill::test::PipeFeeder;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

struct ConfigCase {
  const char* name;
  Mode mode;
  std::string input;
  const char* section;
  const char* key;
  const char* value;
  std::string expected;
};

void PrintTo(const ConfigCase* c, std::ostream* os) { *os << c->name; }

// A value over four lines, a blank and a comment line among them, and a
// blank and a comment line behind its last: the section's own spacing.
const std::string spread =
    "[A]\na = 1\n  more\n\n  even\n# c\n  last\n\n# after\nb: 2\n[B]\nq=1\n";
const std::string spread_tail = "\n# after\nb: 2\n[B]\nq=1\n";

const ConfigCase cases[] = {
    // --- A value over several lines goes as one ---
    {"DeleteTakesTheLinesInsideNotThoseBehind", mode_delete_key, spread, "A", "a", nullptr,
     "[A]\n" + spread_tail},
    {"WriteDropsTheOldLines", mode_plain, spread, "A", "a", "5", "[A]\na = 5\n" + spread_tail},
    {"WriteQuotedDropsTheOldLines", mode_quoted, spread, "A", "a", "5",
     "[A]\na = \"5\"\n" + spread_tail},
    {"CommentTakesTheLinesInside", mode_comment_key, spread, "A", "a", nullptr,
     "[A]\n;a = 1\n;  more\n\n;  even\n# c\n;  last\n" + spread_tail},
    // A pair test compares the whole value, as a read gives it.
    {"CommentPairTakesTheLinesInside", mode_comment_pair, "[A]\na = 1\n\n  more\nb: 2\n", "A",
     "a", "1\n\nmore", "[A]\n;a = 1\n\n;  more\nb: 2\n"},
    {"CommentPairOfTheFirstLineAloneIsNone", mode_comment_pair, "[A]\na = 1\n\n  more\nb: 2\n",
     "A", "a", "1", "[A]\na = 1\n\n  more\nb: 2\n"},
    {"DeletePairTakesTheWholeValue", mode_delete_pair, spread, "A", "a", "1\nmore\n\neven\nlast",
     "[A]\n" + spread_tail},
    {"DeletePairOfTheFirstLineAloneIsNone", mode_delete_pair, spread, "A", "a", "1", spread},
    {"DeletePairOfAOneLineValue", mode_delete_pair, "[A]\na = 1\n\n# c\nb: 2\n", "A", "a", "1",
     "[A]\n\n# c\nb: 2\n"},
    {"DeletePairAtTheEndOfTheText", mode_delete_pair, "[A]\na = 1\n  x", "A", "a", "1\nx",
     "[A]\n"},
    {"UncommentPairTakesBackTheWholeValue", mode_uncomment_pair,
     "[A]\n;x = a\n\n#  b\n# note\n;y = 1\n", "A", "x", "a\n\nb",
     "[A]\nx = a\n\n  b\n# note\n;y = 1\n"},
    {"UncommentPairOfTheFirstLineAloneIsNone", mode_uncomment_pair, "[A]\n;x = a\n;  b\n", "A",
     "x", "a", "[A]\n;x = a\n;  b\n"},
    {"WritePairKeepsAWholeValue", mode_pair, spread, "A", "a", "1\nmore\n\neven\nlast", spread},
    // A value whose key line holds none begins with an empty line, as a
    // read gives it; the given value's lines are compared trimmed, one by one.
    {"WritePairKeepsAValueBeginningEmpty", mode_pair, "[T]\ndeps =\n    pytest\n    cov\n", "T",
     "deps", "\npytest\ncov", "[T]\ndeps =\n    pytest\n    cov\n"},
    {"DeletePairOfAValueBeginningEmpty", mode_delete_pair, "[T]\ndeps =\n    pytest\n    cov\nk=1\n",
     "T", "deps", "\n  pytest \ncov\n\n", "[T]\nk=1\n"},
    {"DeletePairOfTheLaterLinesAloneIsNone", mode_delete_pair, "[T]\ndeps =\n  pytest\n  cov\n",
     "T", "deps", "pytest\ncov", "[T]\ndeps =\n  pytest\n  cov\n"},
    {"UncommentTakesBackEitherMark", mode_uncomment_key,
     "[A]\n#a = 1\n;  more\n\n  # note\n#\teven\nb: 2\n", "A", "a", nullptr,
     "[A]\na = 1\n  more\n\n  # note\n\teven\nb: 2\n"},
    {"UncommentStopsAtAnotherCommentedKey", mode_uncomment_key, "[A]\n;a = 1\n;b = 2\n;  bb\n",
     "A", "a", nullptr, "[A]\na = 1\n;b = 2\n;  bb\n"},
    // Behind the mark one blank alone sets a comment's words apart: a line
    // indented by one blank is commented with a blank more, so that an
    // uncomment takes it back; any other indentation marks a value's line.
    {"CommentSetsALineOfOneBlankApart", mode_comment_key, "[A]\na = 1\n b\n\t c\nd = 2\n", "A",
     "a", nullptr, "[A]\n;a = 1\n;  b\n;\t c\nd = 2\n"},
    {"CommentPairSetsALineOfOneBlankApart", mode_comment_pair, "[A]\na = 1\n b\n", "A", "a",
     "1\nb", "[A]\n;a = 1\n;  b\n"},
    {"UncommentTakesBackABlankAndATab", mode_uncomment_key, "[A]\n;a = 1\n; \tb\n; note\n", "A",
     "a", nullptr, "[A]\na = 1\n \tb\n; note\n"},
    // So a key commented out by hand as "# key = value" comes back at the
    // start of its line, where a blank would make it go on the value above.
    {"UncommentTakesTheBlankThatSetsWordsApart", mode_uncomment_key,
     "[mysqld]\nport = 3306\n# bind-address = 127.0.0.1\n  # note\n", "mysqld", "bind-address",
     nullptr, "[mysqld]\nport = 3306\nbind-address = 127.0.0.1\n  # note\n"},
    {"UncommentPairTakesTheBlankThatSetsWordsApart", mode_uncomment_pair,
     "[mysqld]\nport = 3306\n# bind = a\n#   b\n", "mysqld", "bind", "a\nb",
     "[mysqld]\nport = 3306\nbind = a\n   b\n"},
    // A commented key line that would go on the value above, uncommented
    // where it stands, stays a comment: that value would change.
    {"UncommentLeavesAKeyThatWouldGoOnAValue", mode_uncomment_key, "[A]\nj = 1\n  #k = 2\n",
     "A", "k", nullptr, "[A]\nj = 1\n  #k = 2\n"},
    {"UncommentLeavesAKeyIndentedBehindItsMark", mode_uncomment_key, "[A]\nj = 1\n\n#  k = 2\n",
     "A", "k", nullptr, "[A]\nj = 1\n\n#  k = 2\n"},
    {"UncommentPairLeavesAKeyThatWouldGoOnAValue", mode_uncomment_pair,
     "[A]\nj = 1\n\t# k = 2\n", "A", "k", "2", "[A]\nj = 1\n\t# k = 2\n"},
    {"UncommentTakesAnIndentedKeyWithNoValueAbove", mode_uncomment_key, "[A]\n#  k = 2\nj = 1\n",
     "A", "k", nullptr, "[A]\n  k = 2\nj = 1\n"},
    // Nor is a key taken back where the line behind it and its value would
    // go on its value: that line is a key of its own, or goes on the value
    // of a key above, which would change.
    {"UncommentLeavesAKeyThatWouldTakeTheKeyBelow", mode_uncomment_key,
     "[A]\n#k = 1\n  c = 2\n", "A", "k", nullptr, "[A]\n#k = 1\n  c = 2\n"},
    {"UncommentPairLeavesAKeyThatWouldTakeTheKeyBelow", mode_uncomment_pair,
     "[A]\n#k = 1\n#  more\n\n  c = 2\n", "A", "k", "1\nmore", "[A]\n#k = 1\n#  more\n\n  c = 2\n"},
    {"UncommentLeavesAKeyThatWouldSplitAValue", mode_uncomment_key,
     "[A]\nb = x\n  y\n# k = v\n  a\n", "A", "k", nullptr, "[A]\nb = x\n  y\n# k = v\n  a\n"},
    {"UncommentLeavesAKeyThatWouldSplitAValueOverBlanks", mode_uncomment_key,
     "[A]\nb = x\n\n# k = v\n\n  a = 1\n", "A", "k", nullptr,
     "[A]\nb = x\n\n# k = v\n\n  a = 1\n"},
    {"UncommentTakesAKeyWhoseNextLineIsNoDeeper", mode_uncomment_key,
     "[A]\nb = x\n  y\n# k = v\n#   w\nc = 1\n", "A", "k", nullptr,
     "[A]\nb = x\n  y\nk = v\n   w\nc = 1\n"},
    // A comment whose mark is indented deeper than the key line lies inside
    // its value as a comment, whatever it holds.
    {"UncommentLeavesADeeperMarkedComment", mode_uncomment_key, "[A]\n# k=1\n  ;  c=2\n", "A",
     "k", nullptr, "[A]\nk=1\n  ;  c=2\n"},
    {"UncommentPairLeavesADeeperMarkedComment", mode_uncomment_pair, "[A]\n# k=1\n\t;\tmore\n",
     "A", "k", "1", "[A]\nk=1\n\t;\tmore\n"},
    // A key line indented by one blank alone is commented behind the blank,
    // and so comes back as it was, its value's lines with it, and the lines
    // below as deep as it stay keys of their own.
    {"CommentPutsTheMarkBehindOneBlank", mode_comment_key, "[A]\n k = 1\n  more\n j = 2\n", "A",
     "k", nullptr, "[A]\n ;k = 1\n;  more\n j = 2\n"},
    {"CommentPairPutsTheMarkBehindOneBlank", mode_comment_pair, "[A]\n k = 1\n  more\n j = 2\n",
     "A", "k", "1\nmore", "[A]\n ;k = 1\n;  more\n j = 2\n"},
    {"UncommentGivesBackAKeyOfOneBlank", mode_uncomment_key, "[A]\n ;k = 1\n;  more\n j = 2\n",
     "A", "k", nullptr, "[A]\n k = 1\n  more\n j = 2\n"},
    // A comment indented deeper than the key lies inside its value, whatever
    // its words; one as deep as the key may comment out a key of its own.
    {"UncommentGoesOnPastADeeperComment", mode_uncomment_key,
     "[A]\n;  a = 1\n    # x = 2\n;      b\n", "A", "a", nullptr,
     "[A]\n  a = 1\n    # x = 2\n      b\n"},
    {"UncommentPairGoesOnPastADeeperComment", mode_uncomment_pair,
     "[A]\n;  a = 1\n    # x = 2\n;      b\n", "A", "a", "1\nb",
     "[A]\n  a = 1\n    # x = 2\n      b\n"},
    // A commented line of the value is taken back as one, whatever it names.
    {"UncommentTakesBackAValueLineNamingTheKey", mode_uncomment_key,
     "[A]\n;a = 1\n;   a:b\n;\t  v\n", "A", "a", nullptr, "[A]\na = 1\n   a:b\n\t  v\n"},
    {"UncommentStopsAtACommentAsDeepAsTheKey", mode_uncomment_key,
     "[A]\n  ;a = 1\n  ;x = 2\n;    b\n", "A", "a", nullptr, "[A]\n  a = 1\n  ;x = 2\n;    b\n"},
    {"DeleteKeepsACommentBehindTheLastLine", mode_delete_key, "[A]\na = 1\n  more\n# end", "A",
     "a", nullptr, "[A]\n# end"},
    {"DeleteAtTheEndOfTheText", mode_delete_key, "[A]\na = 1\n\n  more\n\n", "A", "a", nullptr,
     "[A]\n\n"},
    // (A section delete keeps the blank lines of the section, as ever.)
    {"DeleteSectionTakesTheValue", mode_delete_section, "[A]\na = 1\n\n  more\n[B]\nq=1\n", "A",
     nullptr, nullptr, "\n[B]\nq=1\n"},
    // --- An indented line below a key line is part of its value ---
    {"AContinuationIsNoKeyBehindABlankLine", mode_plain, "[A]\nx = 1\n\n  a = 5\na = 2\n", "A",
     "a", "3", "[A]\nx = 1\n\n  a = 5\na = 3\n"},
    {"AContinuationIsNoKeyBehindAComment", mode_delete_key, "[A]\nx = 1\n# c\n  a = 5\n", "A",
     "a", nullptr, "[A]\nx = 1\n# c\n  a = 5\n"},
    {"AnIndentedKeyBelowAHeaderIsOne", mode_plain, "[A]\n  a = 5\n", "A", "a", "3",
     "[A]\n  a = 3\n"},
    {"AKeyAsIndentedAsTheOneAboveIsOne", mode_delete_key, "[A]\n  x = 1\n\n  a = 5\n  y = 2\n",
     "A", "a", nullptr, "[A]\n  x = 1\n\n  y = 2\n"},
    // --- A key written at the head of a section ---
    // As deep as the line it stands in front of, which would otherwise go
    // on its value; blank lines in between do not end a value.
    {"BlindGoesAsDeepAsTheLineBelow", mode_blind, "[A]\n  a = 1\n", "A", "k", "v",
     "[A]\n  k = v\n  a = 1\n"},
    {"BlindLooksPastBlankLinesAndComments", mode_blind, "[A]\n\n# c\n\n\ta = 1\n", "A", "k",
     "v", "[A]\n\n# c\n\tk = v\n\n\ta = 1\n"},
    {"BlindInFrontOfAKeyLineAtTheMargin", mode_blind, "[A]\n\na = 1\n", "A", "k", "v",
     "[A]\nk = v\n\na = 1\n"},
    {"BlindValueOverLinesGoesDeeperStill", mode_blind, "[A]\n  a = 1\n", "A", "k", "x\ny",
     "[A]\n  k = x\n      y\n  a = 1\n"},
    // --- A value holding LF ---
    {"WriteLinesIndentedLikeTheOld", mode_plain, spread, "A", "a", "x\ny\n\nz\n\n",
     "[A]\na = x\n  y\n\n  z\n" + spread_tail},
    {"WriteLinesFourBlanksDeepWhereNoneWere", mode_plain, "[A]\nb: 2\n", "A", "b", "x\n\ty",
     "[A]\nb: x\n    \ty\n"},
    {"WriteAValueBeginningBelowItsKey", mode_plain, "[A]\ndeps = old\n", "A", "deps",
     "\nreq\nclick", "[A]\ndeps =\n    req\n    click\n"},
    {"WriteAPieceOfWhiteSpaceAsAnEmptyLine", mode_plain, "[A]\nk=v\n\tw\nz=1\n", "A", "k",
     "a\n  \nb", "[A]\nk=a\n\n\tb\nz=1\n"},
    {"WriteOfAnIndentedKey", mode_plain, "[A]\n  k = v\n", "A", "k", "1\n2",
     "[A]\n  k = 1\n      2\n"},
    {"WriteInACrLfFile", mode_plain, "[A]\r\nk:v\r\n  old\r\n\r\n", "A", "k", "1\n2",
     "[A]\r\nk:1\r\n  2\r\n\r\n"},
    {"NewKeyInACrLfFile", mode_plain, "[A]\r\nk:v\r\n", "A", "n", "x\ny",
     "[A]\r\nk:v\r\nn:x\r\n    y\r\n"},
    {"NewKeyBehindTheValueAbove", mode_plain, "[A]\nk = v\n  w\n\n[B]\n", "A", "n", "x\ny",
     "[A]\nk = v\n  w\nn = x\n    y\n\n[B]\n"},
    {"NewKeyInANewSection", mode_plain, "[B]\n", "A", "n", "x\ny",
     "[B]\n\n[A]\nn = x\n    y\n"},
    {"InsertInFrontOfTheFirstPiece", mode_insert, spread, "A", "a", "p\nq",
     "[A]\na = p\n  q1\n  more\n\n  even\n# c\n  last\n" + spread_tail},
    {"InsertAPieceOfItsOwn", mode_insert, "[A]\na = 1\n\n  more\n", "A", "a", "p\n",
     "[A]\na = p\n  1\n\n  more\n"},
    {"InsertWithoutOldLines", mode_insert, "[A]\na = 1\nb = 2\n", "A", "a", "p\nq",
     "[A]\na = p\n    q1\nb = 2\n"},
    {"InsertAValueOfOneLine", mode_insert, spread, "A", "a", "0",
     "[A]\na = 01\n  more\n\n  even\n# c\n  last\n" + spread_tail},
    {"AppendBehindTheLastPiece", mode_append, spread, "A", "a", "p\nq",
     "[A]\na = 1\n  more\n\n  even\n# c\n  lastp\n  q\n" + spread_tail},
    {"AppendAValueOfOneLine", mode_append, spread, "A", "a", "0",
     "[A]\na = 1\n  more\n\n  even\n# c\n  last0\n" + spread_tail},
    {"AppendToAKeyLineAlone", mode_append, spread, "A", "b", "p\nq",
     "[A]\na = 1\n  more\n\n  even\n# c\n  last\n\n# after\nb: 2p\n    q\n[B]\nq=1\n"},
    {"AppendInACrLfFile", mode_append, "[A]\r\nk = v\r\n  w  \r\n\r\n", "A", "k", "0",
     "[A]\r\nk = v\r\n  w0  \r\n\r\n"},
    // --- New key lines made like the file's ---
    {"NewKeyLikeTheKeyAbove", mode_plain, "[A]\nk : v\nz=1\n", "A", "n", "1",
     "[A]\nk : v\nz=1\nn=1\n"},
    {"NewKeyTakesTheIndentationAbove", mode_plain, "[A]\n  x = 1\n    cont\n", "A", "y", "2",
     "[A]\n  x = 1\n    cont\n  y = 2\n"},
    {"NoIndentationBehindALineWithoutDelimiter", mode_plain, "[A]\n  x = 1\nfoo\n", "A", "y",
     "2", "[A]\n  x = 1\nfoo\ny = 2\n"},
    {"NewKeyLikeTheFilesFirstKey", mode_plain, "[B]\n  k :  v\nm=1\n[A]\n", "A", "y", "2",
     "[B]\n  k :  v\nm=1\n[A]\ny :  2\n"},
    {"NewSectionLikeTheFilesFirstKey", mode_plain, "[B]\nk:v\n", "A", "y", "2",
     "[B]\nk:v\n\n[A]\ny:2\n"},
    {"NewKeyLikeAKeyEndingAtItsDelimiter", mode_plain, "[A]\ndeps =\n    a\n", "A", "n", "1",
     "[A]\ndeps =\n    a\nn = 1\n"},
    {"NewKeyWhereTheFileHasNone", mode_plain, "[A]\n# c\n", "A", "n", "1",
     "[A]\n# c\nn = 1\n"},
    {"BlindKeyLikeTheFilesFirstKey", mode_blind, "[B]\nk: v\n[A]\nz = 1\n", "A", "n", "1",
     "[B]\nk: v\n[A]\nn: 1\nz = 1\n"},
    {"PairAddsLikeTheKeyAbove", mode_pair, "[A]\nk:v\n", "A", "k", "w", "[A]\nk:v\nk:w\n"},
    {"AKeyOfTheFileBelowIsNoModel", mode_plain, "[A]\n[B]\nk:v\n", "A", "n", "1",
     "[A]\nn = 1\n[B]\nk:v\n"},
    // --- Renames ---
    {"RenameLeavesAContinuation", mode_rename_key, spread, "A", "more", "zz", spread},
    {"RenameKeepsTheValue", mode_rename_key, spread, "A", "a", "zz",
     "[A]\nzz = 1\n  more\n\n  even\n# c\n  last\n" + spread_tail},
    // An indented line below a key line goes on its value, even where it
    // reads like a key line of the name: the key line further down is the key.
    {"RenamePassesAContinuationThatLooksLikeTheKey", mode_rename_key,
     "[A]\na = 1\n  b = 2\nb = 3\n", "A", "b", "z", "[A]\na = 1\n  b = 2\nz = 3\n"},
};

enum class Source { file, pipe };

// The new text a case's write gives, and its count.
struct Rewritten {
  std::string bytes;
  std::int16_t count = 0;
};

Rewritten rewritten(const ConfigCase& c, Source source) {
  TempDir dir;
  Rewritten result;
  auto run = [&](const std::string& old_path) {
    PhysicalLines in(host_file_system());
    EXPECT_TRUE(in.open(old_path));
    const std::string new_path = dir.file("new.ini");
    FileHandle file = quill::test::open_output_file(new_path);
    {
      TextOutput out(host_file_system(), file);
      RewriteOutcome outcome =
          rewrite_text(in, out, c.mode, c.section, c.key, c.value, NameRules::config());
      EXPECT_TRUE(outcome.complete);
      EXPECT_TRUE(out.flush());
      result.count = outcome.result_count;
    }
    EXPECT_EQ(host_file_system().close(file), quill::platform::HostError::none);
    in.close();
    result.bytes = read_file(new_path);
  };
  if (source == Source::pipe) {
    PipeFeeder({c.input}).through_fifo(run);
  } else {
    const std::string old_path = dir.file("old.ini");
    write_file(old_path, c.input);
    run(old_path);
  }
  return result;
}

class ConfigWrites : public testing::TestWithParam<const ConfigCase*> {};

TEST_P(ConfigWrites, KeepTheFilesStyle) {
  const ConfigCase& c = *GetParam();
  for (Source source : {Source::file, Source::pipe}) {
    SCOPED_TRACE(source == Source::file ? "from a file" : "through a pipe");
    Rewritten result = rewritten(c, source);
    // A rename that changes nothing renames no line, and the file is left
    // as it was, so its new text is not compared.
    if (c.mode == mode_rename_key && c.expected == c.input) {
      EXPECT_EQ(result.count, 0);
      continue;
    }
    EXPECT_EQ(result.bytes, c.expected);
  }
}

// A rename finds no key in a continuation line that reads like one, so
// where no key line of the name follows, nothing is renamed and the file is
// left as it was.
TEST(ConfigRename, AContinuationThatLooksLikeTheKeyIsNotRenamed) {
  const std::string before = "[A]\na = 1\n  b = 2\n\n  b: 3\nc = 4\n";
  TempDir dir;
  const std::string path = dir.file("p.ini");
  write_file(path, before);
  Outcome written = write_profile(host_file_system(), mode_rename_key, "A", "b", "z", path.c_str(),
                                  NameRules::config(), quill::profile::file_replacer());
  EXPECT_EQ(written.count, 0);
  EXPECT_EQ(read_file(path), before);
}

// An insert puts the old value behind the last line of its text: where
// that line holds nothing and the old value begins with a comment mark,
// the line would read as a comment and the value would lose it. Such a
// write, alone or in a batch, is refused and leaves the file as it was.
TEST(ConfigInsert, ALineItWouldBeginAsACommentIsRefused) {
  struct Case {
    const char* old_text;
    const char* value;
    char refused_for;  // '\0': written
    const char* written;
  } inserts[] = {
      {"[s]\nk = #y\nj = 1\n", "a\n", '#', nullptr},
      {"[s]\nk = ;y\n", "a\n \t", ';', nullptr},
      {"[s]\n  k: #y\n    more\n", "\n", '#', nullptr},
      {"[s]\nk = #y\n", "a\nb", '\0', "[s]\nk = a\n    b#y\n"},
      {"[s]\nk = y\n", "a\n", '\0', "[s]\nk = a\n    y\n"},
  };
  TempDir dir;
  const std::string path = dir.file("setup.cfg");
  for (const Case& c : inserts) {
    SCOPED_TRACE(std::string(c.old_text) + " / " + c.value);
    write_file(path, c.old_text);
    quill::profile::Outcome written =
        write_profile(host_file_system(), mode_insert, "s", "k", c.value, path.c_str(),
                      NameRules::config(), quill::profile::file_replacer());
    EXPECT_EQ(written.comment_mark, c.refused_for);
    EXPECT_EQ(written.reason == Reason::comment_begun, c.refused_for != '\0');
    EXPECT_EQ(written.count != 0, c.refused_for == '\0');
    EXPECT_EQ(read_file(path), c.written ? c.written : c.old_text);

    write_file(path, c.old_text);
    std::vector<Edit> edits{{mode_plain, "s", std::string("new"), std::string("1")},
                            {mode_insert, "s", std::string("k"), std::string(c.value)}};
    quill::profile::Outcome batch =
        apply_edits(host_file_system(), path.c_str(), edits, NameRules::config(),
                    quill::profile::file_replacer());
    if (c.refused_for) {
      EXPECT_TRUE(batch.failed_edit);
      EXPECT_EQ(batch.failed_edit, 1u);
      EXPECT_EQ(batch.reason, Reason::comment_begun);
      EXPECT_EQ(batch.comment_mark, c.refused_for);
      EXPECT_EQ(read_file(path), c.old_text);
    } else {
      EXPECT_TRUE(batch.ok());
    }
  }
}

// A missing file is made with the section and the key, a value holding LF
// on lines that go on the key's value, as in a file that is there: a line
// of it is never a key line or a header of its own.
TEST(ConfigNewFile, AValueHoldingLFGoesOnOverIndentedLines) {
  struct Case {
    Mode mode;
    const char* value;
    const char* written;
  } made[] = {
      {mode_plain, "one\nsecret = 2\n[Other]", "[Main]\r\nk = one\r\n    secret = 2\r\n    [Other]\r\n"},
      {mode_plain, "\nreq\n\nclick\n\n", "[Main]\r\nk =\r\n    req\r\n\r\n    click\r\n"},
      {mode_quoted, "a\nb", "[Main]\r\nk = \"a\r\n    b\"\r\n"},
      {mode_append, "a\nb", "[Main]\r\nk = a\r\n    b\r\n"},
      {mode_plain, "one line", "[Main]\r\nk = one line\r\n"},
  };
  TempDir dir;
  const std::string path = dir.file("new.cfg");
  for (const Case& c : made) {
    SCOPED_TRACE(c.value);
    quill::profile::Outcome written =
        write_profile(host_file_system(), c.mode, "Main", "k", c.value, path.c_str(),
                      NameRules::config(), quill::profile::file_replacer());
    EXPECT_NE(written.count, 0);
    EXPECT_EQ(read_file(path), c.written);
    std::remove(path.c_str());

    // The first edit of a batch makes the file the same way.
    std::vector<Edit> edits{{c.mode, "Main", std::string("k"), std::string(c.value)},
                            {mode_plain, "Main", std::string("z"), std::string("1")}};
    quill::profile::Outcome batch =
        apply_edits(host_file_system(), path.c_str(), edits, NameRules::config(),
                    quill::profile::file_replacer());
    EXPECT_TRUE(batch.ok());
    EXPECT_EQ(read_file(path), std::string(c.written) + "z = 1\r\n");
    std::remove(path.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, ConfigWrites, testing::ValuesIn([] {
                           std::vector<const ConfigCase*> all;
                           for (const ConfigCase& c : cases) all.push_back(&c);
                           return all;
                         }()),
                         [](const testing::TestParamInfo<const ConfigCase*>& param) {
                           return std::string(param.param->name);
                         });

}  // namespace
