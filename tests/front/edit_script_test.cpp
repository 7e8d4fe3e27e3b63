// Splitting script lines into words: blanks, tabs, quoted words and the
// doubled quote, and the lines that are refused.
#include "front/edit_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quill::front {
namespace {

TEST(ScriptLine, SplitsIntoWords) {
  struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"write A x 5", {"write", "A", "x", "5"}},
      {" \twrite\t\tA  x\t", {"write", "A", "x"}},
      {"write \"My Section\" key \"a  b\"", {"write", "My Section", "key", "a  b"}},
      {"write A k \"say \"\"hi\"\"\"", {"write", "A", "k", "say \"hi\""}},
      {"write A k \"\"", {"write", "A", "k", ""}},
      {"write A k \"\"\"\"", {"write", "A", "k", "\""}},
      {"write A dir C:\\DATA\\", {"write", "A", "dir", "C:\\DATA\\"}},
      {"write A k a\"b", {"write", "A", "k", "a\"b"}},  // a quote inside a word is a byte
      {"write A k ;x", {"write", "A", "k", ";x"}},      // only a first ';' makes a comment
      {"", {}},
      {" \t ", {}},
      {"; write A x 5", {}},
      {"  ;write A x 5", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> words = {"left over"};
    EXPECT_EQ(split_script_line(c.line, words), SplitResult::ok);
    EXPECT_EQ(words, c.words);
  }
}

TEST(ScriptLine, RefusesBrokenQuotes) {
  std::vector<std::string> words;
  EXPECT_EQ(split_script_line("write A k \"open", words), SplitResult::unclosed_quote);
  EXPECT_EQ(split_script_line("write A k \"ends in a doubled \"\"", words),
            SplitResult::unclosed_quote);
  EXPECT_EQ(split_script_line("write A k \"a\"b", words), SplitResult::text_after_quote);
}

}  // namespace
}  // namespace quill::front
