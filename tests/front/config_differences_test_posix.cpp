// White space outside ASCII under QUILL_RULES=config: Python's configparser
// strips a no-break space or an ideographic space around a value; quill
// reads bytes and keeps them. Shown where quill prints a file's bytes as
// they are (the output of a Windows program goes through its code pages).
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using quill::test::run_quill;
using quill::test::RunOptions;

TEST(ConfigDifferencesPosix, WhiteSpaceBeyondAsciiIsKept) {
  RunOptions config;
  config.environment.push_back("QUILL_RULES=config");
  const std::string file = std::string(QUILL_TEST_DATA) + "/config/differences/unicode_white_space.ini";
  struct Case {
    const char* key;
    const char* out;
  };
  // No-break spaces (UTF-8 C2 A0) around a value, an ideographic space
  // (E3 80 80) behind one, and a value without either.
  const Case cases[] = {
      {"nbsp_after", "value\xC2\xA0\n"},
      {"nbsp_before", "\xC2\xA0value\n"},
      {"ideographic", "v\xE3\x80\x80\n"},
      {"plain", "caf\xC3\xA9\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    quill::test::ProgramRun run = run_quill({"read", file, "unicode", c.key}, config);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
