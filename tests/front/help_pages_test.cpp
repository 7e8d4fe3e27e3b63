// The help page texts, byte for byte, and the pager's walk through them.
#include "front/help_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using quill::front::help_pages;

// The lines of each page without their filling blanks and line ends.
const std::vector<std::string> page_1_lines = {
    " help, BASIC FUNCTIONS:",
    "",
    "[-r | --read                  ] <ini file name> <section> <key>",
    "[-w | --write                 ] <ini file name> <section> <key> <value>",
    "[-a | --append                ] <ini file name> <section> <key> <value>",
    "[-i | --insert  | --prepend   ] <ini file name> <section> <key> <value>",
    "[-d | --delete  | --remove    ] <ini file name> <section> <key>",
    "[-m | --merge                 ] <target file>   <source file>",
    "[-e | --read_to_environment   ] <ini file name> <section> <key> <variable>",
    "",
    "",
    "What the functions do:",
    "",
    "read                    prints the value of the key,",
    "write                   changes the value of <key>,",
    "append                  appends a string to the value,",
    "insert, prepend         inserts a string before the value,",
    "delete, remove          removes the value,",
    "merge                   merges source contents into target",
    "read_to_environment     reads a value into the given environment variable",
    "",
    "",
    "",
    "Hit '2' for advanced or '3' for misc. functions or ENTER to continue:",
};
const std::vector<std::string> page_2_lines = {
    " help, ADVANCED FUNCTIONS:",
    "",
    "[-c | --write_comment      ] <ini file name> <section> <key>",
    "[-q | --write_quoted       ] <ini file name> <section> <key> <value>",
    "[-b | --write_blind        ] <ini file name> <section> <key> <value>",
    "[     --write_pair         ] <ini file name> <section> <key> <value>",
    "[     --comment_pair       ] <ini file name> <section> <key> <value>",
    "[     --delete_pair        ] <ini file name> <section> <key> <value>",
    "[     --delete_section     ] <ini file name> <section>",
    "[     --read_section       ] <ini file name> <section>",
    "",
    "What the functions do:",
    "",
    "comment_out             comments the value,",
    "write_quoted            writes value with quotes around it,",
    "write_blind             writes the key into a section without search",
    "write_pair              writes value only if the key/value pair doesn't exist",
    "comment_pair            comments a key/value pair",
    "delete_pair             deletes a key/value pair",
    "delete_section          removes an entire section from the file.",
    "read_section            prints contents of a given section to stdout",
    "",
    "",
    "Hit '1' for basic or '3' for miscellaneous functions or ENTER to continue:",
};
const std::vector<std::string> page_3_lines = {
    " help, MISCELLANEOUS FUNCTIONS:",
    "",
    "[ -? | h | --help           ]",
    "[ -v | --version            ]",
    "[      --clean_up           ] <ini file name>",
    "[@filename]",
    "",
    "",
    "",
    "",
    "",
    "What the functions do:",
    "",
    "help,?                  gives you this message,",
    "version                 identifies this build of the software,",
    "clean_up                removes comments and empty lines from the file",
    "@\t" + std::string(21, ' ') + "specifies a response file from which QUILL can fetch",
    "                        commands as if they were on the command line.",
    "                        Each line in the response file contains a command",
    "                        line parameter. For more info, read the manual.",
    "",
    "",
    "",
    "Hit '1' for basic or '2' for advanced functions or ENTER to continue:",
};

// The widths count characters without the line end. The texts are held by reference, so the lists
// must outlive every layout.
struct PageLayout {
  const std::vector<std::string>& lines;
  std::size_t first_width;  // line 1
  std::size_t width;        // lines 2 to 24
  // Lines are counted from 1, so 0 can never match one.
  std::size_t short_line;   // a line narrower than the rest, 0 for none
};

const PageLayout layouts[3] = {
    {page_1_lines, 76, 77, 0},
    {page_2_lines, 76, 77, 0},
    {page_3_lines, 76, 76, 17},
};

std::size_t width_of(const PageLayout& layout, std::size_t line) {
  if (line == 1) return layout.first_width;
  if (line == layout.short_line) return layout.width - 1;
  return layout.width;
}

// Rebuilds a page from its bare texts: each is filled up to its width and then given its line end.
std::string expected_page(const PageLayout& layout) {
  std::string page;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    const std::string& text = layout.lines[i];
    std::size_t width = width_of(layout, i + 1);
    page += text;
    // The sizes are unsigned, so without this test a text wider than its line would ask for a
    // gigantic number of blanks. Such a text is left uncut here, and the width test reports it.
    if (text.size() < width) page += std::string(width - text.size(), ' ');
    page += i + 1 == 24 ? "\r" : "\n";
  }
  return page;
}

TEST(HelpPages, EachPageIsItsTextFilledOutWithBlanks) {
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE("page " + std::to_string(p + 1));
    ASSERT_EQ(layouts[p].lines.size(), 24u);
    EXPECT_EQ(std::string(help_pages[p]), expected_page(layouts[p]));
  }
}

// Independent of the texts: 24 lines, each of its page's width, 23 ended by
// a line feed and the prompt by a carriage return alone.
TEST(HelpPages, EveryLineHasItsWidthAndEnding) {
  for (int p = 0; p < 3; ++p) {
    const std::string page = help_pages[p];
    // back() on an empty string is undefined, so the test has to stop here.
    ASSERT_FALSE(page.empty());
    EXPECT_EQ(page.back(), '\r') << "page " << p + 1;
    // The first carriage return being the last character proves that there is no other, and so no
    // CR LF pair inside the page.
    EXPECT_EQ(page.find('\r'), page.size() - 1) << "page " << p + 1;
    std::size_t start = 0;
    for (std::size_t line = 1; line <= 24; ++line) {
      SCOPED_TRACE("page " + std::to_string(p + 1) + " line " + std::to_string(line));
      // The prompt has no line feed to search for; its end is the carriage return in the last
      // place.
      std::size_t end = line == 24 ? page.size() - 1 : page.find('\n', start);
      // Going on with npos would wrap start round to 0 and measure the page again from its top.
      ASSERT_NE(end, std::string::npos);
      EXPECT_EQ(end - start, width_of(layouts[p], line));
      start = end + 1;
    }
    EXPECT_EQ(start, page.size()) << "page " << p + 1 << " has more than 24 lines";
  }
}

// Looks at the lists above, not at help_pages; the comparison of whole pages carries the result
// over to the real texts.
TEST(HelpPages, ColumnsLineUp) {
  struct Column {
    int page;
    std::size_t first_line, last_line;
    char what;  // ']' for the closing bracket, '*' for where an explanation starts
    std::size_t column;  // counted from 1
  };
  static const Column columns[] = {
      {1, 3, 9, ']', 31},  {2, 3, 10, ']', 28}, {3, 3, 5, ']', 29},
      {1, 14, 20, '*', 25}, {2, 14, 21, '*', 25}, {3, 14, 16, '*', 25}, {3, 18, 20, '*', 25},
  };
  for (const Column& c : columns) {
    for (std::size_t line = c.first_line; line <= c.last_line; ++line) {
      SCOPED_TRACE("page " + std::to_string(c.page) + " line " + std::to_string(line));
      const std::string& text = layouts[c.page - 1].lines[line - 1];
      if (c.what == ']') {
        // find gives the first bracket, counted from 0. A line without one gives npos and fails
        // too.
        EXPECT_EQ(text.find(']'), c.column - 1);
      } else {
        // Keeps both index accesses below inside the text. For column 25 they read text[23], which
        // must be blank, and text[24], which must not be.
        ASSERT_GE(text.size(), c.column);
        EXPECT_EQ(text[c.column - 2], ' ');
        EXPECT_NE(text[c.column - 1], ' ');
      }
    }
  }
}

// Hands out the keys of a script, then reports that no key can come.
class ScriptedKeyboard final : public quill::platform::Keyboard {
 public:
  explicit ScriptedKeyboard(std::string keys) : keys_(std::move(keys)) {}
  std::optional<unsigned char> read_key() override {
    // The position stays put at the end, so further calls keep reporting no key and do not raise
    // keys_read().
    if (next_ == keys_.size()) return std::nullopt;
    // Plain char may be signed; the cast keeps bytes from 0x80 up from turning negative.
    return static_cast<unsigned char>(keys_[next_++]);
  }
  std::size_t keys_read() const { return next_; }

 private:
  std::string keys_;
  // Index of the next key and at the same time the number handed out.
  std::size_t next_ = 0;
};

// Page 1 comes up before any key is read. With "2321x" the pages are 1, then 2, 3, 2, 1, and x
// ends the walk after five keys.
TEST(HelpPager, ShowsThePageOfEachKeyUntilAnotherKey) {
  struct Case {
    const char* name;
    std::string keys;
    std::string pages;      // the pages shown, in order
    std::size_t keys_read;  // keys taken from the keyboard
  };
  // The key string holding a zero byte is built with its length, since a plain literal would end
  // at that byte. Its ";" must stay unread, as must everything else behind the key that ends the
  // pager.
  static const Case cases[] = {
      {"no key can come", "", "1", 0},
      {"Enter at once", "\r", "1", 1},
      {"page 3 then Enter", "3\r", "13", 2},
      {"the page on screen again", "11\n", "111", 3},
      {"back and forth", "2321x", "12321", 5},
      {"keys just outside 1 to 3", "0", "1", 1},
      {"keys just outside 1 to 3", "4", "1", 1},
      {"a function key's first byte", std::string("2\0;", 3), "12", 2},
      {"an escape sequence", "3\x1b[A", "13", 2},
      {"keys after the last are left", "2q3", "12", 2},
      {"the end of the keys after a page", "3", "13", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedKeyboard keyboard(c.keys);
    std::string written;
    quill::front::show_help_pages("QUILL", keyboard,
                                  [&](std::string_view piece) { written.append(piece); });
    std::string expected;
    // The name handed to the pager stands directly before every page. The digit becomes an index:
    // '3' - '1' is 2.
    for (char page : c.pages) expected += "QUILL" + std::string(help_pages[page - '1']);
    // One line feed follows the last page, whether a key ended the walk or the keys ran out.
    expected += "\n";
    EXPECT_EQ(written, expected);
    EXPECT_EQ(keyboard.keys_read(), c.keys_read);
  }
}

}  // namespace
