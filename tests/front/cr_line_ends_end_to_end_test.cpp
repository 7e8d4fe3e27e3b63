// A file whose first line end is a lone CR (old Mac text) ends its lines in
// CR: every command reads its lines as lines and writes CR line ends into
// it, under both rule sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

// The temporary profile's path is not known when the table below is built, so a row carries this
// mark instead and the test body swaps the path in for each run.
const std::string file_mark = "<file>";
// Two sections with a comment line, an indented line under k and a blank line between them, so
// that a changed row also shows whether its neighbours stayed. The table copies both strings as it
// is built; they must stay defined above it, since objects of one source file are initialized in
// the order of their definitions.
const std::string base = "; settings\r[s]\rk = 1\r  more\r\r[t]\rm=3\r";

struct CrCase {
  const char* name;
  std::vector<std::string> args;  // file_mark stands for the profile
  std::string before;
  // A row that only reads repeats the text of before here, so the same comparison shows that a
  // read leaves the file alone.
  std::string after;  // the profile afterwards
  std::string out;    // standard output
};

// The edits are expected to reuse CR for each line they add: WriteAddsSection puts an empty line,
// the header and the key behind base as "\r[u]\ra=b\r". WriteAddsKey shows where a new key goes:
// behind the indented line under k and in front of the blank line. The test parameters point into
// this array, so it has to outlive the tests and cannot become a local.
const CrCase cases[] = {
    {"Read", {"read", file_mark, "t", "m"}, base, base, "3\n"},
    {"ReadSection", {"read_section", file_mark, "t"}, "[t]\rm=3\rM=4\r", "[t]\rm=3\rM=4\r",
     "m=3\nM=4\n"},
    {"ListSections", {"list_sections", file_mark}, base, base, "s\nt\n"},
    {"ListKeys", {"list_keys", file_mark, "t"}, base, base, "m\n"},
    {"Write", {"write", file_mark, "t", "m", "9"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\rm=9\r", ""},
    {"WriteAddsKey", {"write", file_mark, "s", "j", "2"}, base,
     "; settings\r[s]\rk = 1\r  more\rj=2\r\r[t]\rm=3\r", ""},
    {"WriteAddsSection", {"write", file_mark, "u", "a", "b"}, base, base + "\r[u]\ra=b\r", ""},
    {"WriteQuoted", {"write_quoted", file_mark, "t", "m", "9"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\rm=\"9\"\r", ""},
    {"WriteBlind", {"write_blind", file_mark, "t", "a", "0"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\ra=0\rm=3\r", ""},
    {"Append", {"append", file_mark, "t", "m", "0"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\rm=30\r", ""},
    {"Insert", {"insert", file_mark, "t", "m", "0"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\rm=03\r", ""},
    {"Delete", {"delete", file_mark, "t", "m"}, base, "; settings\r[s]\rk = 1\r  more\r\r[t]\r", ""},
    {"DeleteSection", {"delete_section", file_mark, "t"}, base, "; settings\r[s]\rk = 1\r  more\r\r",
     ""},
    {"WriteComment", {"write_comment", file_mark, "t", "m"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\r;m=3\r", ""},
    {"Uncomment", {"uncomment", file_mark, "t", "m"}, "[t]\r;m=3\r", "[t]\rm=3\r", ""},
    {"WritePair", {"write_pair", file_mark, "t", "m", "4"}, base, base + "m=4\r",
     ""},
    {"DeletePair", {"delete_pair", file_mark, "t", "m", "3"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\r", ""},
    {"CommentPair", {"comment_pair", file_mark, "t", "m", "3"}, base,
     "; settings\r[s]\rk = 1\r  more\r\r[t]\r;m=3\r", ""},
    {"UncommentPair", {"uncomment_pair", file_mark, "t", "m", "3"}, "[t]\r;m=3\r", "[t]\rm=3\r",
     ""},
    {"CleanUp", {"clean_up", file_mark}, base, "[s]\rk = 1\r[t]\rm=3\r", ""},
    // LFs in a file whose lines end in CR are no text.
    {"LfsAreNoText", {"read", file_mark, "t", "m"}, "[t]\rm=\n3\r\n", "[t]\rm=\n3\r\n", "3\n"},
};

// The parameter is a pointer to a row, which spares copying the strings of each case.
class CrLineEnds : public testing::TestWithParam<const CrCase*> {};

TEST_P(CrLineEnds, EveryCommandKeepsThem) {
  const CrCase& c = *GetParam();
  for (const char* trim : {"0", "1"}) {
    SCOPED_TRACE(std::string("QUILL_TRIM=") + trim);
    // Made anew for each rule set, so that the second run starts from the row's text and not from
    // what the first one wrote.
    TempDir dir;
    const std::string profile = dir.file("mac.ini");
    write_file(profile, c.before);
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == file_mark ? profile : a);
    RunOptions options;
    options.environment = {std::string("QUILL_TRIM=") + trim};
    ProgramRun run = run_quill(args, options);
    // Each row is a command that succeeds, hence the one status for the whole table; the program's
    // error text is added to a failure to show why.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(read_file(profile), c.after);
  }
}

// The lambda gathers the address of each row, so a new row in the table is run without a change
// here.
INSTANTIATE_TEST_SUITE_P(Commands, CrLineEnds, testing::ValuesIn([] {
                           std::vector<const CrCase*> all;
                           for (const CrCase& c : cases) all.push_back(&c);
                           return all;
                         }()),
                         [](const testing::TestParamInfo<const CrCase*>& param) {
                           // The row's name becomes the end of the test's name, as in
                           // Commands/CrLineEnds.EveryCommandKeepsThem/Read. GoogleTest wants
                           // these names unique and made of letters, digits and underscores.
                           return std::string(param.param->name);
                         });

// The line end of the target decides what is written, whatever the source uses: j=3 comes from a
// CRLF line and arrives with a CR.
TEST(CrLineEndsMerge, SourceAndTargetEachKeepTheirLineEnds) {
  TempDir dir;
  const std::string target = dir.file("target.ini");
  const std::string source = dir.file("source.ini");
  write_file(target, "[s]\rk=1\r");
  write_file(source, "[s]\r\nk=2\r\nj=3\r\n");
  EXPECT_EQ(run_quill({"merge", target, source}).status, 1);
  EXPECT_EQ(read_file(target), "[s]\rk=2\rj=3\r");
  // A source whose lines end in CR is read line by line.
  write_file(target, "[s]\nk=1\n");
  // The reverse direction, CR into LF. Were the source taken as one line, neither the new k nor
  // section t could arrive; t is new to the target and so gets an empty line in front of it.
  write_file(source, "[s]\rk=2\r[t]\rq=4\r");
  EXPECT_EQ(run_quill({"merge", target, source}).status, 1);
  EXPECT_EQ(read_file(target), "[s]\nk=2\n\n[t]\nq=4\n");
}

// The script's own LF line ends do not reach the profile. Writing k also takes away the indented
// line below it, which counts as part of the old value, so j follows k=2 directly.
TEST(CrLineEndsApply, AScriptOfEditsWritesThem) {
  TempDir dir;
  const std::string profile = dir.file("mac.ini");
  const std::string script = dir.file("edits.txt");
  write_file(profile, "[s]\rk=1\r  more\r");
  write_file(script, "write s k 2\nwrite s j 3\n");
  EXPECT_EQ(run_quill({"apply", profile, script}).status, 1);
  EXPECT_EQ(read_file(profile), "[s]\rk=2\rj=3\r");
}

}  // namespace
