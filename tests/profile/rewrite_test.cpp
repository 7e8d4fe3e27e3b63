// The line rewrite engine, byte for byte: each case runs the real engine
// from a file (and from a pipe) into a new file, under each rule set it
// holds for, and compares the new file's bytes and the result count.
#include "profile/pass/rewrite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/text/physical_lines.h"
#include "profile/profile.h"
#include "profile/edits/writer.h"
#include "support/faulty_file_system.h"
#include "support/pipe_feeder.h"
#include "support/run_program.h"
#include "support/table_cases.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using namespace quill::profile;
using quill::platform::FileHandle;
using quill::platform::FileSystem;
using quill::platform::host_file_system;
using quill::platform::TextOutput;
using quill::test::PipeFeeder;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

// The input is read in blocks of this size, from a pipe in the pieces the
// pipe gives; both edges are exercised.
constexpr std::size_t block = PhysicalLines::block_size;
constexpr std::size_t pipe_piece = 64 * 1024;

// The rule sets a case holds for. Most hold for both; where the trim rules
// read a line otherwise, the case is given once for each.
enum class Rules { both, exact, trim };

struct RewriteCase {
  std::string name;
  Mode mode;
  std::string input;
  const char* section;
  const char* key;
  const char* value;
  std::string expected;
  int result;
  std::string long_value = {};  // used as the value when set (values too long for a literal)
  Rules rules = Rules::both;
};

RewriteCase exact_only(RewriteCase c) {
  c.rules = Rules::exact;
  return c;
}

// The same case under the trim rules, named apart.
RewriteCase trim_only(RewriteCase c) {
  c.rules = Rules::trim;
  c.name += "UnderTrimRules";
  return c;
}

// Failures name the case instead of dumping its bytes.
void PrintTo(const RewriteCase* c, std::ostream* os) { *os << c->name; }

struct Rewritten {
  std::string bytes;
  RewriteOutcome outcome;
};

enum class Source { file, pipe };

// Runs the engine over input, read from a file or a pipe, and returns the
// bytes it wrote.
Rewritten rewrite_file(Mode mode, const std::string& input, const char* section,
                       const char* key, const char* value, Source source = Source::file,
                       FileSystem& fs = host_file_system(), NameRules rules = NameRules::exact()) {
  TempDir dir;
  Rewritten done;
  auto run = [&](const std::string& old_path) {
    PhysicalLines in(fs);
    EXPECT_TRUE(in.open(old_path));
    std::string new_path = dir.file("new.ini");
    FileHandle file = quill::test::open_output_file(new_path);
    EXPECT_TRUE(file.valid());
    {
      TextOutput out(fs, file);
      done.outcome = rewrite_text(in, out, mode, section, key, value, rules);
      EXPECT_TRUE(out.flush());
    }
    EXPECT_EQ(fs.close(file), quill::platform::HostError::none);
    EXPECT_FALSE(in.failed());
    in.close();
    done.bytes = read_file(new_path);
  };
  if (source == Source::pipe) {
    PipeFeeder({input}).through_fifo(run);
  } else {
    const std::string old_path = dir.file("old.ini");
    write_file(old_path, input);
    run(old_path);
  }
  return done;
}

std::string escaped(const std::string& bytes, std::size_t from, std::size_t count) {
  static const char hex[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c < 0x20 || c >= 0x7f || c == '\\') {
      text += "\\x";
      text += hex[c >> 4];
      text += hex[c & 15];
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// Equal bytes; otherwise where they first differ, with the bytes around it.
testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  std::size_t from = at > 24 ? at - 24 : 0;
  return testing::AssertionFailure()
         << "sizes " << actual.size() << " and " << expected.size() << ", first difference at "
         << at << "\n  actual:   \"" << escaped(actual, from, 64) << "\"\n  expected: \""
         << escaped(expected, from, 64) << "\"";
}

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// A run of key lines "f<n>=...", each ended by eol, exactly size bytes long.
std::string filler(std::size_t size, const std::string& eol = "\r\n") {
  std::string text;
  for (int n = 0; text.size() + 200 < size; ++n) {
    std::string line = "f";
    line += std::to_string(n);
    line += '=';
    line.append(96 - line.size(), 'v');
    line += eol;
    text += line;
  }
  std::string last = "fz=";
  last.append(size - text.size() - last.size() - eol.size(), 'w');
  last += eol;
  text += last;
  return text;
}

const std::string base = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";
const std::string several = "[P]\r\ndev=a\r\ndev=b\r\ndev=A\r\n\r\n; note\r\n[Q]\r\n";

std::vector<RewriteCase> fixed_cases() {
  return {
      // One change to each mode on a small file.
      {"PlainReplacesKey", mode_plain, base, "A", "x", "5", "[A]\r\nx=5\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"PlainAddsKeyBeforeHeldBlank", mode_plain, base, "a", "Z", "5",
       "[A]\r\nx=1\r\nZ=5\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"PlainAddsKeyToLastSection", mode_plain, base, "B", "z", "3",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\nz=3\r\n", 1},
      {"PlainAddsSection", mode_plain, base, "N", "k", "v",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n[N]\r\nk=v\r\n", 1},
      {"QuotedReplacesKey", mode_quoted, base, "A", "x", "5",
       "[A]\r\nx=\"5\"\r\n\r\n[B]\r\ny=2\r\n", 3},
      {"QuotedAddsKey", mode_quoted, base, "A", "z", "5",
       "[A]\r\nx=1\r\nz=\"5\"\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"QuotedAddsSection", mode_quoted, base, "N", "k", "v",
       "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n\r\n[N]\r\nk=\"v\"\r\n", 1},
      {"BlindWritesAtHead", mode_blind, base, "A", "x", "5",
       "[A]\r\nx=5\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"InsertPutsValueInFront", mode_insert, base, "A", "x", "0;",
       "[A]\r\nx=0;1\r\n\r\n[B]\r\ny=2\r\n", 2},
      {"AppendPutsValueBehind", mode_append, base, "A", "x", ";0",
       "[A]\r\nx=1;0\r\n\r\n[B]\r\ny=2\r\n", 2},
      {"CommentKey", mode_comment_key, base, "A", "x", nullptr,
       "[A]\r\n;x=1\r\n\r\n[B]\r\ny=2\r\n", 2},
      {"DeleteKey", mode_delete_key, base, "A", "x", nullptr, "[A]\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"DeleteKeyOfLastSection", mode_delete_key, base, "B", "y", nullptr,
       "[A]\r\nx=1\r\n\r\n[B]\r\n", 1},
      {"DeleteFirstSection", mode_delete_section, base, "A", nullptr, nullptr,
       "\r\n[B]\r\ny=2\r\n", 1},
      {"DeleteLastSection", mode_delete_section, base, "B", nullptr, nullptr, "[A]\r\nx=1\r\n\r\n",
       1},
      {"PairPresent", mode_pair, base, "A", "x", "1", base, 1},
      {"PairAdded", mode_pair, base, "A", "x", "2", "[A]\r\nx=1\r\nx=2\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"DeletePair", mode_delete_pair, base, "A", "x", "1", "[A]\r\n\r\n[B]\r\ny=2\r\n", 1},
      {"DeletePairOfOtherValue", mode_delete_pair, base, "A", "x", "2", base, 1},
      {"CommentPair", mode_comment_pair, base, "A", "x", "1", "[A]\r\n;x=1\r\n\r\n[B]\r\ny=2\r\n",
       1},

      // Taking the ";" back from commented-out key lines: the result counts
      // the lines changed.
      {"UncommentKey", mode_uncomment_key, "[A]\r\n;x=1\r\n\r\n[B]\r\n;x=2\r\n", "A", "x", nullptr,
       "[A]\r\nx=1\r\n\r\n[B]\r\n;x=2\r\n", 1},
      {"UncommentPair", mode_uncomment_pair, "[A]\r\n;x=1\r\n;x=2\r\n;X=1\r\n", "A", "x", "1",
       "[A]\r\nx=1\r\n;x=2\r\nX=1\r\n", 2},
      {"UncommentKeyMissing", mode_uncomment_key, base, "A", "x", nullptr, base, 0},
      // A ";" in front of a comment line comments out no key line: the key
      // ";x" names no line that a read or a comment could reach.
      {"UncommentLeavesCommentedComment", mode_uncomment_key, "[A]\r\n;;x=1\r\n", "A", ";x",
       nullptr, "[A]\r\n;;x=1\r\n", 0},
      {"UncommentPairLeavesCommentedComment", mode_uncomment_pair, "[A]\r\n;;x=1\r\n", "A", ";x",
       "1", "[A]\r\n;;x=1\r\n", 0},
      // Nor does one in front of a header, whatever follows its "]".
      {"UncommentLeavesCommentedHeader", mode_uncomment_key, "[A]\r\n;[x]=1\r\n", "A", "x", nullptr,
       "[A]\r\n;[x]=1\r\n", 0},
      // Under the trim rules blanks around the ";" are indentation: the ones
      // in front of it stay, the ones behind it are the key line's.
      exact_only({"UncommentAroundBlanks", mode_uncomment_key, "[A]\r\n; x=1\r\n  ;x=2\r\n", "A",
                  "x", nullptr, "[A]\r\n; x=1\r\n  ;x=2\r\n", 0}),
      trim_only({"UncommentAroundBlanks", mode_uncomment_key, "[A]\r\n; x=1\r\n  ;x=2\r\n", "A",
                 "x", nullptr, "[A]\r\n x=1\r\n  x=2\r\n", 2}),

      // Nothing to change: the text passes through, the result is the start value.
      {"CommentKeyMissing", mode_comment_key, base, "A", "q", nullptr, base, 1},
      {"DeleteKeyMissing", mode_delete_key, base, "N", "x", nullptr, base, 1},
      {"DeleteSectionMissing", mode_delete_section, base, "N", nullptr, nullptr, base, 1},
      {"CommentPairMissing", mode_comment_pair, base, "A", "x", "2", base, 1},

      // A key with several lines in one section.
      {"SeveralPairAddedBehindComment", mode_pair, several, "P", "dev", "c",
       "[P]\r\ndev=a\r\ndev=b\r\ndev=A\r\n\r\n; note\r\ndev=c\r\n[Q]\r\n", 1},
      {"SeveralPairFoundIgnoringCase", mode_pair, several, "P", "DEV", "b", several, 1},
      {"SeveralCommentPairEveryEqualLine", mode_comment_pair, several, "P", "dev", "a",
       "[P]\r\n;dev=a\r\ndev=b\r\n;dev=A\r\n\r\n; note\r\n[Q]\r\n", 1},
      {"SeveralDeletePairFirstOnly", mode_delete_pair, several, "P", "dev", "a",
       "[P]\r\ndev=b\r\ndev=A\r\n\r\n; note\r\n[Q]\r\n", 1},
      {"SeveralCommentKeyEveryLine", mode_comment_key, several, "P", "dev", nullptr,
       "[P]\r\n;dev=a\r\n;dev=b\r\n;dev=A\r\n\r\n; note\r\n[Q]\r\n", 4},
      {"SeveralDeleteSectionKeepsComment", mode_delete_section, several, "P", nullptr, nullptr,
       "\r\n; note\r\n[Q]\r\n", 1},
      {"SeveralBlindAtHead", mode_blind, several, "P", "dev", "z",
       "[P]\r\ndev=z\r\ndev=a\r\ndev=b\r\ndev=A\r\n\r\n; note\r\n[Q]\r\n", 1},

      // Blank lines at the end of the last section.
      {"TrailingBlanksKeptBehindAddedKey", mode_plain, "[A]\r\nx=1\r\n\r\n\r\n", "A", "z", "2",
       "[A]\r\nx=1\r\nz=2\r\n\r\n\r\n", 1},
      {"TrailingBlanksKeptWhenKeyMissing", mode_delete_key, "[A]\r\nx=1\r\n\r\n\r\n", "A", "q",
       nullptr, "[A]\r\nx=1\r\n\r\n\r\n", 1},
      {"TrailingBlanksKeptBehindChange", mode_plain, "[A]\r\nx=1\r\n\r\n\r\n", "A", "x", "2",
       "[A]\r\nx=2\r\n\r\n\r\n", 1},
      {"EmptyInputGetsSectionAfterEmptyLine", mode_plain, "", "S", "k", "v", "\r\n[S]\r\nk=v\r\n",
       1},
      {"EmptyInputUnchangedByDelete", mode_delete_key, "", "S", "k", nullptr, "", 1},

      // Where the blind line goes.
      {"BlindBehindLeadingComments", mode_blind, "[A]\r\n; c1\r\nx=1\r\n", "A", "y", "2",
       "[A]\r\n; c1\r\ny=2\r\nx=1\r\n", 1},
      {"BlindBeforeBlank", mode_blind, "[A]\r\n\r\nx=1\r\n", "A", "y", "2",
       "[A]\r\ny=2\r\n\r\nx=1\r\n", 1},
      {"BlindOnHeaderAlone", mode_blind, "[A]\r\n", "A", "y", "2", "[A]\r\ny=2\r\n", 1},
      {"BlindBeforeNextHeader", mode_blind, "[A]\r\n[B]\r\n", "A", "y", "2", "[A]\r\ny=2\r\n[B]\r\n",
       1},

      // Matching: no trimming under the exact rules, ASCII case only, first line and first
      // section only.
      exact_only({"PairNeedsExactSpacing", mode_pair, "[A]\r\nx = 1\r\nx=1 \r\n", "A", "x", "1",
                  "[A]\r\nx = 1\r\nx=1 \r\nx=1\r\n", 1}),
      trim_only({"PairNeedsExactSpacing", mode_pair, "[A]\r\nx = 1\r\nx=1 \r\n", "A", "x", "1",
                 "[A]\r\nx = 1\r\nx=1 \r\n", 1}),
      {"InsertKeepsWhiteSpaceBehindEquals", mode_insert, "[A]\r\npath=  C:\\DOS \r\n", "A", "PATH",
       "C:\\BIN;", "[A]\r\nPATH=  C:\\BIN;C:\\DOS \r\n", 7},
      {"InsertIntoEmptyValue", mode_insert, "[A]\r\nk=\r\n", "A", "k", "v", "[A]\r\nk=v\r\n", 1},
      exact_only({"AppendKeepsLineAsRead", mode_append, "[A]\r\nKEY=  old \r\n", "A", "key", ";x",
                  "[A]\r\nKEY=  old ;x\r\n", 2}),
      trim_only({"AppendKeepsLineAsRead", mode_append, "[A]\r\nKEY=  old \r\n", "A", "key", ";x",
                 "[A]\r\nKEY=  old;x \r\n", 2}),
      {"PlainReplacesFirstLineOnly", mode_plain, "[A]\r\nx=1\r\nX=2\r\n", "A", "x", "5",
       "[A]\r\nx=5\r\nX=2\r\n", 1},
      {"PlainTakesCallersLetterCase", mode_plain, "[A]\r\nKEY=1\r\n", "A", "key", "2",
       "[A]\r\nkey=2\r\n", 1},
      {"OnlyFirstSectionOfNameChanged", mode_delete_key, "[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=1\r\n", "A",
       "x", nullptr, "[A]\r\n[B]\r\n[a]\r\nx=1\r\n", 1},
      {"KeyAddedToFirstSectionOfName", mode_plain, "[A]\r\n[B]\r\n[A]\r\nz=0\r\n", "A", "z", "1",
       "[A]\r\nz=1\r\n[B]\r\n[A]\r\nz=0\r\n", 1},
      {"NonAsciiLettersNotFolded", mode_plain, "[\xc4]\r\nk=1\r\n", "\xe4", "k", "2",
       "[\xc4]\r\nk=1\r\n\r\n[\xe4]\r\nk=2\r\n", 1},
      exact_only({"SpacesInBracketsDontMatch", mode_plain, "[ A ]\r\nx=1\r\n", "A", "x", "2",
                  "[ A ]\r\nx=1\r\n\r\n[A]\r\nx=2\r\n", 1}),
      trim_only({"SpacesInBracketsDontMatch", mode_plain, "[ A ]\r\nx=1\r\n", "A", "x", "2",
                 "[ A ]\r\nx=2\r\n", 1}),
      {"HeaderWithoutBracketMatches", mode_plain, "[A\r\nx=1\r\n", "A", "x", "2",
       "[A\r\nx=2\r\n", 1},
      {"HeaderWithTrailingTextMatches", mode_plain, "[A] ; main\r\nx=1\r\n", "A", "x", "2",
       "[A] ; main\r\nx=2\r\n", 1},
      exact_only({"KeyWithSpaceBeforeEqualsIsOtherKey", mode_delete_key, "[A]\r\nx =1\r\nx=2\r\n",
                  "A", "x", nullptr, "[A]\r\nx =1\r\n", 1}),
      trim_only({"KeyWithSpaceBeforeEqualsIsOtherKey", mode_delete_key, "[A]\r\nx =1\r\nx=2\r\n",
                 "A", "x", nullptr, "[A]\r\nx=2\r\n", 1}),

      // Line classes inside the target section.
      {"BlanksStayBeforeFollowingComment", mode_plain, "[A]\r\nx=1\r\n\r\n; c\r\n[B]\r\n", "A",
       "z", "1", "[A]\r\nx=1\r\n\r\n; c\r\nz=1\r\n[B]\r\n", 1},
      {"BlanksBetweenCommentsKeptInPlace", mode_plain,
       "[A]\r\n; one\r\n\r\n\r\n; two\r\n\r\nx=1\r\n\r\n[B]\r\n", "A", "z", "1",
       "[A]\r\n; one\r\n\r\n\r\n; two\r\n\r\nx=1\r\nz=1\r\n\r\n[B]\r\n", 1},
      exact_only({"IndentedHeaderIsHeldNotHeader", mode_plain, "[A]\r\nx=1\r\n [B]\r\ny=2\r\n", "A",
                  "y", "3", "[A]\r\nx=1\r\n [B]\r\ny=3\r\n", 1}),
      trim_only({"IndentedHeaderIsHeldNotHeader", mode_plain, "[A]\r\nx=1\r\n [B]\r\ny=2\r\n", "A",
                 "y", "3", "[A]\r\nx=1\r\ny=3\r\n [B]\r\ny=2\r\n", 1}),
      exact_only({"VerticalTabAndFormFeedLinesAreContent", mode_plain, "[A]\r\nx=1\r\n\v\r\n\f\r\n",
                  "A", "z", "2", "[A]\r\nx=1\r\n\v\r\n\f\r\nz=2\r\n", 1}),
      trim_only({"VerticalTabAndFormFeedLinesAreContent", mode_plain, "[A]\r\nx=1\r\n\v\r\n\f\r\n",
                 "A", "z", "2", "[A]\r\nx=1\r\nz=2\r\n\v\r\n\f\r\n", 1}),
      {"DeleteSectionKeepsCommentsAndBlanks", mode_delete_section,
       "[A]\r\nx=1\r\n\r\n; c\r\ny=2\r\n[B]\r\n", "A", nullptr, nullptr, "\r\n; c\r\n[B]\r\n", 1},

      // Empty values.
      {"EmptyValueReplaces", mode_plain, "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n", 0},
      {"EmptyValueAdded", mode_plain, "[A]\r\n", "A", "k", "", "[A]\r\nk=\r\n", 0},
      {"QuotedEmptyValueReplaces", mode_quoted, "[A]\r\nk=1\r\n", "A", "k", "",
       "[A]\r\nk=\"\"\r\n", 2},
      {"QuotedEmptyValueAdded", mode_quoted, "[A]\r\n", "A", "k", "", "[A]\r\nk=\"\"\r\n", 0},

      // Lines begun by a space or a tab that hold text continue the value
      // above: they stay with their key, in their place.
      {"ContinuationLinesStayWithKey", mode_plain, "[A]\r\nx=1\r\n  note\r\n\tk=2\r\n[B]\r\n", "A",
       "z", "1", "[A]\r\nx=1\r\n  note\r\n\tk=2\r\nz=1\r\n[B]\r\n", 1},
      {"ContinuationAfterBlankWritesBlankFirst", mode_plain,
       "[A]\r\nx=1\r\n\r\n \t\r\n  more\r\n\r\n[B]\r\n", "A", "z", "1",
       "[A]\r\nx=1\r\n\r\n \t\r\n  more\r\nz=1\r\n\r\n[B]\r\n", 1},
      {"ContinuationOfReplacedKeyDropped", mode_plain, "[A]\r\nx=1\r\n  more\r\n", "A", "x", "2",
       "[A]\r\nx=2\r\n", 1},
      {"ContinuationOfLastSectionBeforeAddedKey", mode_append, "[A]\nx=1\n\tmore\n", "A", "y", "2",
       "[A]\nx=1\n\tmore\ny=2\n", 1},
      {"HeldTextBeforeContent", mode_plain, "[A]\r\n  note\r\n\r\nx=1\r\n", "A", "x", "2",
       "[A]\r\n  note\r\n\r\nx=2\r\n", 1},
      {"HeldWhiteBeforeHeaderAsRead", mode_plain, "[A]\r\nx=1\r\n  \r\n\t\r\n[B]\r\n", "A", "z",
       "1", "[A]\r\nx=1\r\nz=1\r\n  \r\n\t\r\n[B]\r\n", 1},
      {"ContinuationAtEndBeforeAddedKey", mode_plain, "[A]\r\nx=1\r\n\r\n  note\r\n \t\r\n", "A",
       "z", "1", "[A]\r\nx=1\r\n\r\n  note\r\nz=1\r\n \t\r\n", 1},
      {"HeldWhiteAtEndKeptAsRead", mode_plain, "[A]\r\nx=1\r\n  \r\n\t\r\n", "A", "z", "1",
       "[A]\r\nx=1\r\nz=1\r\n  \r\n\t\r\n", 1},
      {"HeldTextAtEndKeyMissing", mode_delete_key, "[A]\r\nx=1\r\n\t; old\r\n", "A", "q", nullptr,
       "[A]\r\nx=1\r\n\t; old\r\n", 1},
      {"ContinuationDeletedWithSection", mode_delete_section,
       "[A]\r\nx=1\r\n\r\n  note\r\n[B]\r\n", "A", nullptr, nullptr, "\r\n[B]\r\n", 1},
      {"ContinuationDeletedWithLastSection", mode_delete_section, "[A]\r\nx=1\r\n  note\r\n", "A",
       nullptr, nullptr, "", 1},

      // A matching line without "=".
      {"InsertOnBareKey", mode_insert, "[A]\r\nx\r\ny=1\r\n", "A", "x", "v",
       "[A]\r\nx=v\r\ny=1\r\n", 1},
      {"AppendOnBareKey", mode_append, "[A]\r\nX\r\n", "A", "x", "v", "[A]\r\nX=v\r\n", 1},
      {"PlainOnBareKey", mode_plain, "[A]\r\nx\r\n", "A", "x", "v", "[A]\r\nx=v\r\n", 1},
      {"QuotedOnBareKey", mode_quoted, "[A]\r\nx\r\n", "A", "x", "v", "[A]\r\nx=\"v\"\r\n", 3},
      {"CommentKeyOnBareKey", mode_comment_key, "[A]\r\nx\r\n", "A", "x", nullptr,
       "[A]\r\n;x\r\n", 2},
      {"DeleteKeyOnBareKey", mode_delete_key, "[A]\r\nx\r\ny=1\r\n", "A", "x", nullptr,
       "[A]\r\ny=1\r\n", 1},
      {"PairSkipsBareKey", mode_pair, "[A]\r\nx\r\n", "A", "x", "v", "[A]\r\nx\r\nx=v\r\n", 1},

      // NUL bytes: the text before the NUL decides, the bytes behind it stay.
      {"NulLineCopiedBeforeTarget", mode_plain, "[B]\r\nk=1\0tail\r\n[A]\r\nx=1\r\n"s, "A", "x",
       "2", "[B]\r\nk=1\0tail\r\n[A]\r\nx=2\r\n"s, 1},
      {"NulLineCopiedInTarget", mode_plain, "[A]\r\nk=1\0tail\r\nx=1\r\n"s, "A", "x", "2",
       "[A]\r\nk=1\0tail\r\nx=2\r\n"s, 1},
      {"NulEndsKeyText", mode_plain, "[A]\r\nx\0=junk\r\n"s, "A", "x", "2", "[A]\r\nx=2\r\n", 1},
      {"NulEndsPairValue", mode_pair, "[A]\r\nx=1\0junk\r\n"s, "A", "x", "1",
       "[A]\r\nx=1\0junk\r\n"s, 1},
      {"NulEndsDeletedPairValue", mode_delete_pair, "[A]\r\nx=1\0junk\r\ny=1\r\n"s, "A", "x", "1",
       "[A]\r\ny=1\r\n", 1},
      {"AppendGoesBeforeNulAndKeepsBytesBehindIt", mode_append, "[A]\r\nx=1\0junk\r\n"s, "A", "x",
       "2", "[A]\r\nx=12\0junk\r\n"s, 1},
      {"AppendToBareKeyBeforeNul", mode_append, "[A]\r\nx\0tail\r\n"s, "A", "x", "5",
       "[A]\r\nx=5\0tail\r\n"s, 1},
      {"InsertIntoBareKeyBeforeNul", mode_insert, "[A]\r\nx\0tail\r\n"s, "A", "x", "5",
       "[A]\r\nx=5\0tail\r\n"s, 1},
      {"InsertKeepsBytesBehindNul", mode_insert, "[A]\r\nx= 1\0junk\r\n"s, "A", "x", "0",
       "[A]\r\nx= 01\0junk\r\n"s, 1},
      {"CommentKeepsBytesBehindNul", mode_comment_key, "[A]\r\nx=1\0a\xff\r\n"s, "A", "x", nullptr,
       "[A]\r\n;x=1\0a\xff\r\n"s, 2},
      {"NulEndsSectionName", mode_plain, "[A\0]x\r\nk=1\r\n"s, "A", "k", "2",
       "[A\0]x\r\nk=2\r\n"s, 1},
      {"NulFirstLineKeptInPlace", mode_plain, "[A]\r\nx=1\r\n\0junk\r\n"s, "A", "z", "1",
       "[A]\r\nx=1\r\n\0junk\r\nz=1\r\n"s, 1},

      // Line ends: each untouched line keeps its own; a new or changed line
      // ends like the first line; none at the end stays none.
      {"LfInputKeepsLf", mode_plain, "[A]\nx=1\n\n[B]\ny=2\n", "A", "x", "5",
       "[A]\nx=5\n\n[B]\ny=2\n", 1},
      {"LfInputUntouchedByMissingDelete", mode_delete_key, "[A]\nx=1\n\n[B]\ny=2\n", "N", "x",
       nullptr, "[A]\nx=1\n\n[B]\ny=2\n", 1},
      {"LfInputGetsLfSection", mode_plain, "[A]\nx=1\n", "N", "k", "v", "[A]\nx=1\n\n[N]\nk=v\n",
       1},
      {"MixedLinesKeepTheirEnds", mode_plain, "[A]\r\nx=1\ny=2\r\n\n[B]\nk=1\r\n", "A", "z", "3",
       "[A]\r\nx=1\ny=2\r\nz=3\r\n\n[B]\nk=1\r\n", 1},
      {"ChangedLineEndsLikeFirstLine", mode_plain, "[A]\nx=1\r\ny=2\r\n", "A", "x", "5",
       "[A]\nx=5\ny=2\r\n", 1},
      {"CommentedLineEndsLikeFirstLine", mode_comment_key, "[A]\r\nx=1\n", "A", "x", nullptr,
       "[A]\r\n;x=1\r\n", 2},
      {"ValueLineFeedEndsLikeFileLines", mode_plain, "[A]\nx=1\n", "A", "x", "a\nb",
       "[A]\nx=a\nb\n", 3},
      {"OneLineWithoutLineEndGetsCrLf", mode_plain, "[A]", "A", "x", "1", "[A]\r\nx=1\r\n", 1},
      {"LastLineWithoutLineEndInTarget", mode_plain, "[A]\nx=1", "A", "z", "2",
       "[A]\nx=1\nz=2\n", 1},
      {"LastLineWithoutLineEndCopied", mode_plain, "[A]\r\nx=1\r\n[B]\r\ny=2", "A", "x", "5",
       "[A]\r\nx=5\r\n[B]\r\ny=2", 1},
      {"LastLineWithoutLineEndChanged", mode_plain, "[A]\nx=1", "A", "x", "5", "[A]\nx=5\n", 1},
      // The new section stands behind an empty line, as behind a last line that has its end.
      {"LastLineWithoutLineEndThenNewSection", mode_plain, "[A]\nx=1", "N", "k", "v",
       "[A]\nx=1\n\n[N]\nk=v\n", 1},
      {"LastLineAHeaderWithoutLineEndThenNewSection", mode_plain, "[A]\nx=1\n[", "N", "k", "v",
       "[A]\nx=1\n[\n\n[N]\nk=v\n", 1},
      // CRs alone behind the last LF are no line: nothing to end first.
      {"LastLineOfCrsThenNewSection", mode_plain, "[A]\nx=1\n\r\r", "N", "k", "v",
       "[A]\nx=1\n\r\r\n[N]\nk=v\n", 1},
      {"IndentedLastLineThenNewSection", mode_plain, "[A]\nx=1\n  ", "N", "k", "v",
       "[A]\nx=1\n  \n\n[N]\nk=v\n", 1},
      {"StrayCrsIgnoredForMatchingKeptInCopies", mode_delete_key, "[A]\r\r\nx\r=1\r\ny=\r2\r\n", "A",
       "x", nullptr, "[A]\r\r\ny=\r2\r\n", 1},
      {"StrayCrBeforeHeader", mode_plain, "\r\n\r[B]\r\nk=1\r\n\r[\rA]\r\nx=1\r\n", "A", "x", "2",
       "\r\n\r[B]\r\nk=1\r\n\r[\rA]\r\nx=2\r\n", 1},
      {"InsertBehindStrayCr", mode_insert, "[A]\r\nx=\r 1\r\n", "A", "x", "0", "[A]\r\nx= 01\r\n",
       1},
      exact_only({"AppendKeepsStrayCr", mode_append, "[A]\nx=\r1\n", "A", "x", "0", "[A]\nx=\r10\n",
                  1}),
      trim_only({"AppendKeepsStrayCr", mode_append, "[A]\nx=\r1\n", "A", "x", "0", "[A]\nx=10\n",
                 1}),
      {"CrsAloneAtEndAreBlank", mode_plain, "[A]\r\nx=1\r\n\r\r", "A", "z", "1",
       "[A]\r\nx=1\r\nz=1\r\n\r\r", 1},

      // A byte-order mark is no part of the first line, and stays.
      {"ByteOrderMarkBeforeTargetHeader", mode_plain, "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "x", "2",
       "\xEF\xBB\xBF[A]\r\nx=2\r\n", 1},
      {"ByteOrderMarkSectionNotAddedTwice", mode_plain, "\xEF\xBB\xBF[A]\nx=1\n", "A", "y", "2",
       "\xEF\xBB\xBF[A]\nx=1\ny=2\n", 1},
      {"ByteOrderMarkKeptWhenFirstSectionDeleted", mode_delete_section,
       "\xEF\xBB\xBF[A]\nx=1\n[B]\n", "A", nullptr, nullptr, "\xEF\xBB\xBF[B]\n", 1},
      {"ByteOrderMarkAloneGetsSection", mode_plain, "\xEF\xBB\xBF", "S", "k", "v",
       "\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n", 1},
      {"ByteOrderMarkOnlyAtStart", mode_plain, "[B]\n\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2",
       "[B]\n\xEF\xBB\xBF[A]\nx=1\n\n[A]\nx=2\n", 1},
      {"FinalCtrlZDropped", mode_plain, "[A]\r\nx=1\r\n\x1a", "A", "x", "2", "[A]\r\nx=2\r\n", 1},
      // No line end before the final 0x1A: the text's lines end as no CR says.
      {"FinalCtrlZBehindTheOnlyLine", mode_plain, "[A]\x1a", "A", "x", "2", "[A]\r\nx=2\r\n", 1},
      {"FinalCtrlZDroppedFromCopy", mode_delete_key, "[A]\r\nx=1\r\n\x1a", "A", "q", nullptr,
       "[A]\r\nx=1\r\n", 1},
      {"InnerCtrlZKept", mode_plain, "[A]\r\nk=\x1a\r\nx=1\x1a\r\n\x1a", "A", "q", "2",
       "[A]\r\nk=\x1a\r\nx=1\x1a\r\nq=2\r\n", 1},
      // A last line that ends in 0x1A keeps the final one behind it, which
      // alone makes its own text.
      {"CtrlZEndingCopiedLastLineStaysText", mode_plain, "[A]\r\nx=1\r\n[B]\r\ny=\x1a\x1a", "A",
       "x", "2", "[A]\r\nx=2\r\n[B]\r\ny=\x1a\x1a", 1},
      {"CtrlZEndingLastLineInTargetStaysText", mode_delete_key, "[A]\r\ny=\x1a\x1a", "A", "q",
       nullptr, "[A]\r\ny=\x1a\x1a", 1},
      {"CtrlZEndingLastLineBeforeNewSectionIsText", mode_plain, "[A]\r\ny=\x1a\x1a", "N", "k", "v",
       "[A]\r\ny=\x1a\r\n\r\n[N]\r\nk=v\r\n", 1},
  };
}

// Lines longer than the line limit and a read block, and lines that cross
// the edge of a block or of a pipe's piece.
std::vector<RewriteCase> long_line_cases() {
  std::vector<RewriteCase> cases;
  for (std::size_t size : {std::size_t{8190}, std::size_t{8191}, std::size_t{8192},
                           std::size_t{70000}, pipe_piece + 100, std::size_t{262145}, block + 100}) {
    std::string line = "long=";
    line.append(size - line.size(), 'a');
    std::string tag = std::to_string(size);
    cases.push_back({cat({"LineOf", tag, "CopiedInTarget"}), mode_plain,
                     cat({"[A]\r\n", line, "\r\nx=1\r\n"}), "A", "x", "2",
                     cat({"[A]\r\n", line, "\r\nx=2\r\n"}), 1});
    cases.push_back({cat({"LineOf", tag, "CopiedBeforeTarget"}), mode_plain,
                     cat({"[B]\r\n", line, "\r\n[A]\r\nx=1\r\n"}), "A", "x", "2",
                     cat({"[B]\r\n", line, "\r\n[A]\r\nx=2\r\n"}), 1});
    cases.push_back({cat({"LineOf", tag, "LastWithoutLineEnd"}), mode_plain, cat({"[A]\r\n", line}),
                     "A", "x", "2", cat({"[A]\r\n", line, "\r\nx=2\r\n"}), 1});
  }
  const std::string big(block + 5000, 'v');
  const std::string big_line = cat({"x=", big});
  cases.push_back({"LongMatchingLineReplaced", mode_plain, cat({"[A]\r\n", big_line, "\r\ny=1\r\n"}),
                   "A", "x", "2", "[A]\r\nx=2\r\ny=1\r\n", 1});
  cases.push_back({"LongMatchingLineAppended", mode_append, cat({"[A]\r\n", big_line, "\r\n"}), "A",
                   "x", "+", cat({"[A]\r\n", big_line, "+\r\n"}), 1});
  cases.push_back({"LongMatchingLineInserted", mode_insert, cat({"[A]\r\nx=  ", big, "\r\n"}), "A",
                   "x", "0", cat({"[A]\r\nx=  0", big, "\r\n"}), 1});
  cases.push_back({"LongMatchingLineCommented", mode_comment_key, cat({"[A]\r\n", big_line, "\r\n"}),
                   "A", "x", nullptr, cat({"[A]\r\n;", big_line, "\r\n"}), 2});
  cases.push_back({"LongMatchingLineDeleted", mode_delete_key,
                   cat({"[A]\r\n", big_line, "\r\ny=1\r\n"}), "A", "x", nullptr, "[A]\r\ny=1\r\n", 1});
  cases.push_back({"LongLineNotEqualPair", mode_pair, cat({"[A]\r\n", big_line, "\r\n"}), "A", "x",
                   "v", cat({"[A]\r\n", big_line, "\r\nx=v\r\n"}), 1});
  cases.push_back({"LongCommentInTarget", mode_plain, cat({"[A]\r\n;", big, "\r\nx=1\r\n"}), "A",
                   "x", "2", cat({"[A]\r\n;", big, "\r\nx=2\r\n"}), 1});
  cases.push_back({"LongLineInDeletedSection", mode_delete_section,
                   cat({"[A]\r\n", big_line, "\r\n[B]\r\n"}), "A", nullptr, nullptr, "[B]\r\n", 1});
  cases.push_back({"LongContinuationLineKeptInPlace", mode_plain,
                   cat({"[A]\r\nx=1\r\n\r\n ", big, "\r\n[B]\r\n"}), "A", "z", "1",
                   cat({"[A]\r\nx=1\r\n\r\n ", big, "\r\nz=1\r\n[B]\r\n"}), 1});
  // White space over most of a block before the text shows: the line is
  // known for a continuation only at its end.
  const std::string late_text = cat({std::string(block + 7, ' '), "t"});
  cases.push_back({"LongLateTextLineKeptInPlace", mode_plain,
                   cat({"[A]\r\nx=1\r\n\r\n", late_text, "\r\n[B]\r\n"}), "A", "z", "1",
                   cat({"[A]\r\nx=1\r\n\r\n", late_text, "\r\nz=1\r\n[B]\r\n"}), 1});
  cases.push_back({"LongLateTextLineDeletedWithSection", mode_delete_section,
                   cat({"[A]\r\nx=1\r\n\r\n", late_text, "\r\n[B]\r\n"}), "A", nullptr, nullptr,
                   "\r\n[B]\r\n", 1});
  const std::string long_white(block + 7, ' ');
  cases.push_back({"LongWhiteLineHeldBeforeHeader", mode_plain,
                   cat({"[A]\r\nx=1\r\n\r\n", long_white, "\n\t\r\n[B]\r\n"}), "A", "z", "1",
                   cat({"[A]\r\nx=1\r\nz=1\r\n\r\n", long_white, "\n\t\r\n[B]\r\n"}), 1});
  cases.push_back({"LongHeldWhiteLineAtEndKept", mode_plain,
                   cat({"[A]\r\nx=1\r\n", std::string(block + 10, ' '), "\r\n"}), "A", "z", "1",
                   cat({"[A]\r\nx=1\r\nz=1\r\n", std::string(block + 10, ' '), "\r\n"}), 1});
  cases.push_back({"LongLineWithStrayCrs", mode_plain, cat({"[A]\r\nk=", big, "\r", big, "\r\n"}),
                   "A", "z", "1", cat({"[A]\r\nk=", big, "\r", big, "\r\nz=1\r\n"}), 1});
  const std::string nul_line = cat({"k=", std::string(9000, 'a'), "\0"sv, std::string(9000, 'b')});
  cases.push_back({"LongLineWithNulCopied", mode_plain, cat({"[A]\r\n", nul_line, "\r\n"}), "A", "z",
                   "1", cat({"[A]\r\n", nul_line, "\r\nz=1\r\n"}), 1});
  cases.push_back({"LongLineWithNulEqualPair", mode_delete_pair,
                   cat({"[A]\r\nx=v\0"sv, big, "\r\ny=1\r\n"}), "A", "x", "V", "[A]\r\ny=1\r\n", 1});

  // A value as long as the line it is compared with, longer than any head
  // of a line the engine looks at first. A length beyond the 16-bit range
  // counts as the largest 16-bit number, still a success.
  const std::size_t pair_size = 70000;
  const int pair_count = 32767;
  const std::string pair_value(pair_size, 'p');
  const std::string long_pair = cat({"[A]\r\nx=", pair_value, "\r\n"});
  cases.push_back({"LongValueFoundAsPair", mode_pair, long_pair, "A", "x", nullptr, long_pair,
                   pair_count, pair_value});
  cases.push_back({"LongValueDeletedAsPair", mode_delete_pair, cat({long_pair, "y=1\r\n"}), "A", "x",
                   nullptr, "[A]\r\ny=1\r\n", pair_count, std::string(pair_size, 'P')});
  cases.push_back({"LongValueNotEqualPair", mode_pair, long_pair, "A", "x", nullptr,
                   cat({long_pair, "x=", pair_value, "q\r\n"}), pair_count, cat({pair_value, "q"})});

  // A line whose first text byte lies behind more CRs than a block holds.
  const std::string crs(block + 10, '\r');
  cases.push_back({"KeyBehindLongCrRun", mode_plain, cat({"[A]\r\n", crs, "x=1\r\n"}), "A", "x", "2",
                   "[A]\r\nx=2\r\n", 1});
  cases.push_back({"ContentBehindLongCrRunIsNoBlank", mode_plain, cat({"[A]\r\n", crs, "y=1\r\n"}),
                   "A", "x", "2", cat({"[A]\r\n", crs, "y=1\r\nx=2\r\n"}), 1});
  cases.push_back({"BlankBehindLongCrRun", mode_plain, cat({"[A]\r\nx=1\r\n", crs, "\r\n[B]\r\n"}),
                   "A", "z", "2", cat({"[A]\r\nx=1\r\nz=2\r\n", crs, "\r\n[B]\r\n"}), 1});

  // Long runs that only the whole line can decide on.
  const std::string spaces(5000, ' ');
  cases.push_back({"InsertKeepsLongLeadingWhiteSpace", mode_insert,
                   cat({"[A]\r\nx=", spaces, "1\r\n"}), "A", "x", "0",
                   cat({"[A]\r\nx=", spaces, "01\r\n"}), 1});
  cases.push_back({"PairBehindLongLeadingWhiteSpace", mode_pair, cat({"[A]\r\nx=", spaces, "1\r\n"}),
                   "A", "x", "1", cat({"[A]\r\nx=", spaces, "1\r\n"}), 1});
  cases.push_back({"DeletePairBehindLongLeadingWhiteSpace", mode_delete_pair,
                   cat({"[A]\r\nx=", spaces, "1\r\ny=1\r\n"}), "A", "x", "1", "[A]\r\ny=1\r\n", 1});
  // White space behind the "=" longer than any head: from a file the value
  // is decided on as the line is read, from a pipe on the whole line. The
  // trim rules keep the blanks behind the "=" of a changed line.
  const std::string wide = cat({std::string(100000, ' '), "\t\r "});
  cases.push_back(exact_only({"InsertBehindWideWhiteSpace", mode_insert,
                              cat({"[A]\nx=", wide, "1\r2\n"}), "A", "x", "0", "[A]\nx=01\r2\n",
                              1}));
  cases.push_back(trim_only({"InsertBehindWideWhiteSpace", mode_insert,
                             cat({"[A]\nx=", wide, "1\r2\n"}), "A", "x", "0",
                             cat({"[A]\nx=", std::string(100000, ' '), "\t 012\n"}), 1}));
  cases.push_back({"PairBehindWideWhiteSpaceFound", mode_pair, cat({"[A]\nx=", wide, "a\rB\ny=1\n"}), "A",
                   "x", "Ab", cat({"[A]\nx=", wide, "a\rB\ny=1\n"}), 2});
  cases.push_back(exact_only({"PairBehindWideWhiteSpaceOther", mode_pair,
                              cat({"[A]\nx=", wide, "ab \n[B]\n"}), "A", "x", "ab",
                              cat({"[A]\nx=", wide, "ab \nx=ab\n[B]\n"}), 2}));
  // The trim rules drop the blank behind the value: the pair is there.
  cases.push_back(trim_only({"PairBehindWideWhiteSpaceOther", mode_pair,
                             cat({"[A]\nx=", wide, "ab \n[B]\n"}), "A", "x", "ab",
                             cat({"[A]\nx=", wide, "ab \n[B]\n"}), 2}));
  cases.push_back({"DeletePairBehindWideWhiteSpace", mode_delete_pair,
                   cat({"[A]\nx=", wide, "v\0junk\ny=1\n"sv}), "A", "x", "v", "[A]\ny=1\n", 1});
  cases.push_back({"CommentPairBehindWideWhiteSpace", mode_comment_pair,
                   cat({"[A]\r\nx=", wide, "v\r\nx=", wide, "w\r\nx=", wide, "v"}), "A", "x", "v",
                   cat({"[A]\r\n;x=", wide, "v\r\nx=", wide, "w\r\n;x=", wide, "v\r\n"}), 1});
  static const std::string long_key(70000, 'k');  // outlives the table, which points into it
  cases.push_back({"LongKeyFound", mode_plain, cat({"[A]\r\n", long_key, "=1\r\n"}), "A",
                   long_key.c_str(), "2", cat({"[A]\r\n", long_key, "=2\r\n"}), 1});
  cases.push_back({"LongBareKeyFound", mode_delete_key, cat({"[A]\r\n", long_key, "\r\ny=1\r\n"}),
                   "A", long_key.c_str(), nullptr, "[A]\r\ny=1\r\n", 1});
  cases.push_back({"LongKeyPrefixIsOtherKey", mode_delete_key, cat({"[A]\r\n", long_key, "k=1\r\n"}),
                   "A", long_key.c_str(), nullptr, cat({"[A]\r\n", long_key, "k=1\r\n"}), 1});
  static const std::string long_section(70000, 's');
  cases.push_back({"LongSectionFound", mode_plain, cat({"[", long_section, "]\r\nx=1\r\n"}),
                   long_section.c_str(), "x", "2", cat({"[", long_section, "]\r\nx=2\r\n"}), 1});
  cases.push_back({"LongSectionWithoutBracketFound", mode_delete_section,
                   cat({"[B]\r\n[", long_section, "\r\nx=1\r\n[C]\r\n"}), long_section.c_str(), nullptr,
                   nullptr, "[B]\r\n[C]\r\n", 1});
  cases.push_back({"LongHeaderWithTrailingTextFound", mode_plain, cat({"[A]", big, "\r\nx=1\r\n"}),
                   "A", "x", "2", cat({"[A]", big, "\r\nx=2\r\n"}), 1});

  // The target header, a matching key line, a held line, a CR LF and a
  // Ctrl-Z split by the edge of the first read block or pipe piece.
  for (std::size_t edge : {pipe_piece, block}) {
    const std::string where = edge == block ? "Block" : "PipePiece";
    for (std::size_t split : {0, 1, 2, 4, 7}) {
      std::string tag = cat({where, std::to_string(split)});
      std::string before = cat({"[F]\r\n", filler(edge - split - 5)});
      cases.push_back({cat({"HeaderSplitAt", tag}), mode_plain, cat({before, "[Target]\r\nk=1\r\n"}),
                       "target", "k", "2", cat({before, "[Target]\r\nk=2\r\n"}), 1});
      // Under the trim rules a header behind indentation, which the copy up
      // to the target must stop at too.
      cases.push_back(trim_only({cat({"IndentedHeaderSplitAt", tag}), mode_plain,
                                 cat({before, " \t [Target]\r\nk=1\r\n"}), "target", "k", "2",
                                 cat({before, " \t [Target]\r\nk=2\r\n"}), 1}));
      std::string inside = cat({"[Target]\r\n", filler(edge - split - 10)});
      cases.push_back({cat({"KeySplitAt", tag}), mode_plain, cat({inside, "k=1\r\ny=1\r\n"}), "Target",
                       "k", "2", cat({inside, "k=2\r\ny=1\r\n"}), 1});
      cases.push_back({cat({"HeldLineSplitAt", tag}), mode_plain, cat({inside, "\t \r\n[B]\r\n"}),
                       "Target", "k", "2", cat({inside, "k=2\r\n\t \r\n[B]\r\n"}), 1});
      cases.push_back({cat({"ContinuationSplitAt", tag}), mode_plain,
                       cat({inside, "\t note\r\n[B]\r\n"}), "Target", "k", "2",
                       cat({inside, "\t note\r\nk=2\r\n[B]\r\n"}), 1});
    }
    std::string cr_split = cat({"[F]\r\n", filler(edge - 5)});
    cr_split.pop_back();  // the CR is the last byte before the edge, its LF the first behind it
    cases.push_back({cat({"CrLfSplitAt", where}), mode_plain, cat({cr_split, "\n[T]\r\nk=1\r\n"}), "T",
                     "k", "2", cat({cr_split, "\n[T]\r\nk=2\r\n"}), 1});
    cases.push_back({cat({"LfHeaderAt", where}), mode_plain,
                     cat({"[F]\n", filler(edge - 4, "\n"), "[T]\nk=1\n"}), "T", "k", "2",
                     cat({"[F]\n", filler(edge - 4, "\n"), "[T]\nk=2\n"}), 1});
    // The 0x1A is the last byte before the edge, and not the file's.
    std::string ctrl_z = cat({"[A]\r\n", filler(edge - 5 - 8), "m=ccccc\x1a"});
    cases.push_back({cat({"CtrlZAt", where, "Kept"}), mode_plain, cat({ctrl_z, "tail\r\n"}), "A", "z",
                     "1", cat({ctrl_z, "tail\r\nz=1\r\n"}), 1});
  }
  // A last section longer than a block is copied inside the host; its last
  // line ends in 0x1A.
  const std::string z_tail = cat({"[B]\r\ny=", filler(block + 100), "\x1a\x1a"});
  cases.push_back({"CtrlZEndingLongCopiedTailStaysText", mode_plain, cat({"[A]\r\nx=1\r\n", z_tail}),
                   "A", "x", "2", cat({"[A]\r\nx=2\r\n", z_tail}), 1});
  return cases;
}

std::vector<RewriteCase> all_cases() {
  std::vector<RewriteCase> cases = fixed_cases();
  for (RewriteCase& c : long_line_cases()) cases.push_back(std::move(c));
  return cases;
}

const std::vector<RewriteCase>& rewrite_table() {
  static const std::vector<RewriteCase> table = all_cases();
  return table;
}

class RewriteTable : public testing::TestWithParam<const RewriteCase*> {};

TEST_P(RewriteTable, WritesExpectedBytesAndCount) {
  const RewriteCase& c = *GetParam();
  const char* value = c.long_value.empty() ? c.value : c.long_value.c_str();
  for (Rules rules : {Rules::exact, Rules::trim}) {
    if (c.rules != Rules::both && c.rules != rules) continue;
    SCOPED_TRACE(rules == Rules::exact ? "exact rules" : "trim rules");
    for (Source source : {Source::file, Source::pipe}) {
      SCOPED_TRACE(source == Source::file ? "from a file" : "through a pipe");
      Rewritten done =
          rewrite_file(c.mode, c.input, c.section, c.key, value, source, host_file_system(),
                       rules == Rules::exact ? NameRules::exact() : NameRules::trim());
      EXPECT_TRUE(same_bytes(done.bytes, c.expected));
      EXPECT_EQ(done.outcome.result_count, c.result);
      EXPECT_TRUE(done.outcome.complete);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rewrite, RewriteTable,
                         testing::ValuesIn(quill::test::pointers_to(rewrite_table())),
                         [](const testing::TestParamInfo<const RewriteCase*>& param) {
                           return param.param->name;
                         });

TEST(RewriteEngine, TakesItsModeAsParameterNotTheWriteMode) {
  WriteMode = mode_quoted;
  Rewritten done = rewrite_file(mode_plain, base, "A", "x", "5");
  EXPECT_EQ(WriteMode, mode_quoted);
  WriteMode = mode_plain;
  EXPECT_TRUE(same_bytes(done.bytes, "[A]\r\nx=5\r\n\r\n[B]\r\ny=2\r\n"));
  EXPECT_EQ(done.outcome.result_count, 1);
}

TEST(RewriteEngine, HeaderBehindCrRunLongerThanABlockIsFound) {
  // The CRs decide nothing, so the line is the target's header; the copy
  // that runs up to the target must stop at it like at any other header.
  const std::string crs(block + 10, '\r');
  const std::string input = cat({"\r\n", crs, "[A]\r\nx=1\r\n"});
  for (Source source : {Source::file, Source::pipe}) {
    SCOPED_TRACE(source == Source::file ? "from a file" : "through a pipe");
    Rewritten done = rewrite_file(mode_plain, input, "A", "x", "2", source);
    EXPECT_TRUE(same_bytes(done.bytes, cat({"\r\n", crs, "[A]\r\nx=2\r\n"})));
    EXPECT_EQ(done.outcome.result_count, 1);
  }
}

// A host that can't copy inside itself: every byte goes through the buffer.
class NoHostCopy final : public quill::test::FaultyFileSystem {
 public:
  quill::platform::CopyResult copy_range(const FileHandle&, long long, const FileHandle&,
                                         std::size_t) override {
    ++refused;
    quill::platform::CopyResult none;
    none.unsupported = true;
    return none;
  }
  int refused = 0;
};

TEST(RewriteEngine, WithoutCopiesInsideTheHostTheBytesGoThroughTheBuffer) {
  // Bulk copies before and after the target, and a held run copied again.
  const std::string before = filler(3 * block, "\n");
  const std::string white(block + 100, ' ');
  const std::string input = cat({"[F]\n", before, "[A]\nx=1\n", white, "\ny=1\n[B]\n", before});
  const std::string expected = cat({"[F]\n", before, "[A]\nx=1\n", white, "\ny=2\n[B]\n", before});
  NoHostCopy fs;
  Rewritten done = rewrite_file(mode_plain, input, "A", "y", "2", Source::file, fs);
  EXPECT_TRUE(done.outcome.complete);
  EXPECT_TRUE(same_bytes(done.bytes, expected));
  EXPECT_GT(fs.refused, 0);
  Rewritten host = rewrite_file(mode_plain, input, "A", "y", "2", Source::file);
  EXPECT_TRUE(same_bytes(host.bytes, expected));
}

TEST(RewriteEngine, HeldRunOfAnyLengthFromAFileButBoundedFromAPipe) {
  // Held blank lines are copied again from where they lie in a file; from
  // a pipe they wait in memory, and a run too large for that is reported,
  // not silently cut.
  std::string input = "[A]\r\nx=1\r\n";
  const std::string held = cat({" ", std::string(4u << 20, '\t'), "\r\n"});
  for (int i = 0; i < 5; ++i) input += held;
  input += "[B]\r\n";
  std::string expected = "[A]\r\nx=1\r\ny=2\r\n";
  for (int i = 0; i < 5; ++i) expected += held;
  expected += "[B]\r\n";
  Rewritten from_file = rewrite_file(mode_plain, input, "A", "y", "2", Source::file);
  EXPECT_TRUE(from_file.outcome.complete);
  EXPECT_TRUE(same_bytes(from_file.bytes, expected));
  Rewritten from_pipe = rewrite_file(mode_plain, input, "A", "y", "2", Source::pipe);
  EXPECT_FALSE(from_pipe.outcome.complete);
}

}  // namespace
