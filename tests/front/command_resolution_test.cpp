// The command table, the resolution of command words in short and long form,
// and the split of the program's own path.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "front/command_table.h"
#include "front/program_file_name.h"

namespace {

using quill::front::command_count;
using quill::front::command_table;
using quill::front::CommandEntry;
using quill::front::make_program_file_name;
using quill::front::max_args;
using quill::front::ProgramFileName;
using quill::front::resolve_command;
using quill::front::Resolution;

// The first test pins the table row by row, and the later ones build on its order, because
// resolve_command takes the first row that fits. A word is resolved either by its first character
// against the letters or as a whole against the names, depending on its length once a prefix is
// dropped. Expected results are row indexes, not codes, since codes 6 and 10 each stand in two
// rows. The last two tests are separate from the table: they check how a program path is split and
// cut into parts of limited length.
TEST(CommandTable, RowsInTheirSearchOrder) {
  struct Row {
    int code;
    char letter;
    const char* name;
    int min_args;
    int max_args;
  };
  // A letter of ' ' marks a row without a short form of its own. Moving a row changes which one
  // wins for a shared letter or name, and also the indexes used in the next test.
  const Row rows[] = {
      {0, 'r', "read", 3, 3},
      {2, 'w', "write", 4, 4},
      {3, 'q', "write_quoted", 4, 4},
      {4, 'b', "write_blind", 4, 4},
      {5, 'c', "write_comment", 3, 3},
      {6, 'd', "delete", 3, 3},
      {6, ' ', "remove", 3, 3},
      {7, 'i', "insert", 4, 4},
      {8, 'p', "prepend", 4, 4},
      {9, 'a', "append", 4, 4},
      {12, ' ', "delete_section", 2, 2},
      {1, ' ', "read_section", 2, 2},
      {13, ' ', "write_pair", 4, 4},
      {14, ' ', "delete_pair", 4, 4},
      {15, ' ', "comment_pair", 4, 4},
      {16, ' ', "clean_up", 1, 1},
      {17, 'm', "merge", 2, 2},
      {18, 'e', "read_to_environment", 4, 4},
      {10, '?', "help", 0, 0},
      {10, 'h', "help", 0, 0},
      {11, 'v', "version", 0, 0},
      {19, ' ', "list_sections", 1, 1},
      {20, ' ', "list_keys", 2, 2},
      {21, ' ', "uncomment", 3, 3},
      {22, ' ', "uncomment_pair", 4, 4},
      {23, ' ', "apply", 2, 2},
      {24, ' ', "rename_section", 3, 3},
      {25, ' ', "rename_key", 4, 4},
      {26, ' ', "read_all", 3, 3},
      {27, ' ', "exists", 2, 3},
      {28, ' ', "export_section", 2, 3},
  };
  // Has to end the test on a mismatch, as the loop indexes rows with the table's count and would
  // run past its end if the table had grown.
  ASSERT_EQ(command_count, 31);
  for (int i = 0; i < command_count; ++i) {
    SCOPED_TRACE(rows[i].name);
    const CommandEntry& row = command_table[i];
    EXPECT_EQ(row.code, rows[i].code);
    EXPECT_EQ(row.letter, rows[i].letter);
    EXPECT_STREQ(row.name, rows[i].name);
    EXPECT_EQ(row.min_args, rows[i].min_args);
    EXPECT_EQ(max_args(row), rows[i].max_args);
  }
}

// The row index a word resolves to, or -1.
int row_of(const Resolution& resolved) {
  // The subtraction is valid only because an entry found by resolve_command points into
  // command_table itself.
  return resolved.entry ? static_cast<int>(resolved.entry - command_table) : -1;
}

TEST(CommandResolution, TableOfWordForms) {
  struct Case {
    const char* word;
    int row;  // index into command_table, -1 for no match
    bool short_form;
    const char* compared;  // the word once its prefix is dropped
  };
  // One leading '-' or '/' is dropped first. If at most two characters remain, the word is short
  // and only its first character is looked up, so "-rw" finds 'r'. Otherwise the word is long and,
  // after a prefix, loses a second character whatever it is: "--read" and "-xread" both leave
  // "read", but "-read" leaves "ead" and finds nothing. "--r" leaves "-r", which is short, and no
  // row has the letter '-'.
  const Case cases[] = {
      // Long form, with and without a prefix.
      {"read", 0, false, "read"},
      {"READ", 0, false, "READ"},
      {"ReAd_SeCtIoN", 11, false, "ReAd_SeCtIoN"},
      {"--read", 0, false, "read"},
      {"//read", 0, false, "read"},
      {"-/read", 0, false, "read"},
      {"-xread", 0, false, "read"},
      {"-read", -1, false, "ead"},
      {"/read", -1, false, "ead"},
      {"--WRITE", 1, false, "WRITE"},
      {"write_quoted", 2, false, "write_quoted"},
      {"remove", 6, false, "remove"},
      {"delete", 5, false, "delete"},
      {"delete_section", 10, false, "delete_section"},
      {"read_to_environment", 17, false, "read_to_environment"},
      {"help", 18, false, "help"},
      {"--help", 18, false, "help"},
      {"version", 20, false, "version"},
      {"abc", -1, false, "abc"},
      {"rea", -1, false, "rea"},
      {"reads", -1, false, "reads"},
      {"read ", -1, false, "read "},
      {"-abc", -1, false, "bc"},
      // Only A to Z fold: '_' (0x5F) and 0x7F differ in the case bit alone.
      {"read\x7Fsection", -1, false, "read\x7Fsection"},
      // Short form: at most two characters after the prefix; the first one
      // is compared exactly.
      {"r", 0, true, "r"},
      {"-r", 0, true, "r"},
      {"/r", 0, true, "r"},
      {"rw", 0, true, "rw"},
      {"-rw", 0, true, "rw"},
      {"R", -1, true, "R"},
      {"-R", -1, true, "R"},
      {"w", 1, true, "w"},
      {"-q", 2, true, "q"},
      {"b", 3, true, "b"},
      {"c", 4, true, "c"},
      {"d", 5, true, "d"},
      {"i", 7, true, "i"},
      {"p", 8, true, "p"},
      {"-ab", 9, true, "ab"},
      {"m", 16, true, "m"},
      {"e", 17, true, "e"},
      {"?", 18, true, "?"},
      {"-?", 18, true, "?"},
      {"/?", 18, true, "?"},
      {"h", 19, true, "h"},
      {"-h", 19, true, "h"},
      {"v", 20, true, "v"},
      {"-v", 20, true, "v"},
      {"/v", 20, true, "v"},
      {" ", 6, true, " "},
      {" x", 6, true, " x"},
      {"- ", 6, true, " "},
      {"-", -1, true, ""},
      {"/", -1, true, ""},
      {"", -1, true, ""},
      {"--", -1, true, "-"},
      {"--r", -1, true, "-r"},
      {"x", -1, true, "x"},
      {"@", -1, true, "@"},
  };
  for (const Case& c : cases) {
    std::string trace = "word '";
    trace += c.word;
    trace += "'";
    SCOPED_TRACE(trace);
    Resolution resolved = resolve_command(c.word);
    EXPECT_EQ(row_of(resolved), c.row);
    EXPECT_EQ(resolved.short_form, c.short_form);
    // Shows how much was dropped even for words that match no row.
    EXPECT_STREQ(resolved.compared, c.compared);
  }
}

TEST(CommandResolution, EveryRowIsReachedOrShadowedAsTheTableOrderSays) {
  for (int i = 0; i < command_count; ++i) {
    const CommandEntry& row = command_table[i];
    SCOPED_TRACE(row.name);
    // The first row of a name wins: the second help row is reached only by 'h'.
    int first_named = i;
    // Looks back over neighbours only, which is enough while rows of the same name stand together,
    // as the two help rows at 18 and 19 do.
    while (first_named > 0 && std::strcmp(command_table[first_named - 1].name, row.name) == 0)
      --first_named;
    EXPECT_EQ(row_of(resolve_command(row.name)), first_named);
    std::string upper = row.name;
    // Folds a to z by hand, so '_' stays and the locale plays no part.
    for (char& ch : upper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    // Two characters, because a long word with a prefix loses two; a single '-' would cost the
    // name its first letter.
    std::string prefixed = "--";
    prefixed += upper;
    EXPECT_EQ(row_of(resolve_command(prefixed.c_str())), first_named);
    const char letter[] = {row.letter, '\0'};
    // For rows with the letter ' ' this stops at row 6, "remove", so the word " " resolves there
    // for each of them. The search needs no bound, as row i itself has the letter.
    int first_lettered = 0;
    while (command_table[first_lettered].letter != row.letter) ++first_lettered;
    EXPECT_EQ(row_of(resolve_command(letter)), first_lettered);
  }
}

TEST(CommandProgramFileName, SplitsThePathIntoItsDosParts) {
  struct Case {
    const char* path;
    const char* drive;
    // A string of its own, because one case takes its value from a temporary made by substr, to
    // which a plain pointer would be left dangling.
    std::string directory;
    const char* base_name;
    const char* extension;
    // Joined from the base name and extension after they were cut, so it can differ from the name
    // in the path.
    const char* file_name;
  };
  // A directory of 202 characters is cut to 129; one of 129 is kept whole.
  std::string long_directory(1, '\\');
  long_directory.append(200, 'd').append(1, '\\');
  const std::string long_path = long_directory + "QUILL.EXE";
  std::string exact_directory(1, '\\');
  exact_directory.append(127, 'd').append(1, '\\');
  const std::string exact_path = exact_directory + "Q";
  // The limits are 8 characters for the base name, 4 for the extension with its dot, and 129 for
  // the directory. The last dot behind the last separator starts the extension: "archive.tar.gz"
  // splits into "archive.tar" and ".gz", the base is cut to "archive.", and the joined name has
  // two dots. The dot in "\A.B\" belongs to the directory. The name is taken from behind the last
  // separator of the full path, so cutting a long directory does not lose it.
  const Case cases[] = {
      {"C:\\TOOLS\\QUILL.EXE", "C:", "\\TOOLS\\", "QUILL", ".EXE", "QUILL.EXE"},
      {"QUILL.EXE", "", "", "QUILL", ".EXE", "QUILL.EXE"},
      {"quill", "", "", "quill", "", "quill"},
      {"/usr/local/bin/quill", "", "/usr/local/bin/", "quill", "", "quill"},
      {"C:QUILL.EXE", "C:", "", "QUILL", ".EXE", "QUILL.EXE"},
      {"D:\\A.B\\PROG", "D:", "\\A.B\\", "PROG", "", "PROG"},
      {"a/b\\c.exe", "", "a/b\\", "c", ".exe", "c.exe"},
      {"VERYLONGNAME.EXE", "", "", "VERYLONG", ".EXE", "VERYLONG.EXE"},
      {"x.extension", "", "", "x", ".ext", "x.ext"},
      {"archive.tar.gz", "", "", "archive.", ".gz", "archive..gz"},
      {".profile", "", "", "", ".pro", ".pro"},
      {"C:", "C:", "", "", "", ""},
      {"C:\\", "C:", "\\", "", "", ""},
      {"1:2", "1:", "", "2", "", "2"},
      {long_path.c_str(), "", long_directory.substr(0, 129), "QUILL", ".EXE", "QUILL.EXE"},
      {exact_path.c_str(), "", exact_directory, "Q", "", "Q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ProgramFileName name = make_program_file_name(c.path);
    EXPECT_STREQ(name.drive, c.drive);
    EXPECT_EQ(std::string(name.directory), c.directory);
    EXPECT_STREQ(name.base_name, c.base_name);
    EXPECT_STREQ(name.extension, c.extension);
    EXPECT_STREQ(name.file_name, c.file_name);
  }
}

TEST(CommandProgramFileName, NoPathLeavesEveryPartEmpty) {
  // A null path is accepted and gives empty, terminated texts, so the parts can be printed without
  // a check.
  ProgramFileName name = make_program_file_name(nullptr);
  EXPECT_STREQ(name.drive, "");
  EXPECT_STREQ(name.directory, "");
  EXPECT_STREQ(name.base_name, "");
  EXPECT_STREQ(name.extension, "");
  EXPECT_STREQ(name.file_name, "");
}

}  // namespace
