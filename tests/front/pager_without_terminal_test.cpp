// The help pager of the built program run without any terminal, as a batch
// job runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "front/help_pages.h"
#include "support/run_program.h"

namespace {

using quill::front::help_pages;

// What the pager writes for the pages shown, in order, behind base.
std::string pages(const std::string& base, const std::string& shown) {
  std::string text;
  for (char page : shown) text += base + help_pages[page - '1'];
  return text;
}

TEST(PagerWithoutTerminal, ActsAsIfEnterWerePressed) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    std::string base;
    int status;
  };
  const Case cases[] = {
      {"help", {QUILL_BINARY, "help"}, "quill", 1},
      {"no arguments", {QUILL_BINARY}, "quill", 0},
      {"started as QUILL.EXE", {"C:\\TOOLS\\QUILL.EXE", "-?"}, "QUILL", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quill::test::RunOptions options;
    options.input = "3\r\n2\r\n";  // keys on standard input are no keys
    options.timeout_seconds = 20;
    auto run = quill::test::run_program(QUILL_BINARY, c.argv, options);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, pages(c.base, "1") + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
