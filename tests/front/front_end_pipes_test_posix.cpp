// The built program reading profiles given as pipes by the shell's process
// substitution, which only a POSIX host offers.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::run_program;

// --- Profiles read from pipes -----------------------------------------------

TEST(FrontEndPipes, ReadsAProfileGivenAsAPipe) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no bash for process substitution";
  struct Case {
    const char* command;
    const char* out;
    int status;
  };
  const Case cases[] = {
      {"read <(printf '[S]\\r\\nk=v\\r\\n') S k", "v\n", 1},
      {"read <(printf '[S]\\r\\nk=v\\r\\nj=w\\x1a') S j", "w\n", 1},
      {"read <(printf '[S]\\r\\n') S k", "\n", 0},
      // read_section reads the pipe once, the values with the names.
      {"read_section <(printf ';c\\r\\n[S]\\r\\na=1\\r\\nb=2\\r\\na=3\\r\\n') s",
       "a=1\nb=2\na=3\n", 1},
      {"read <(head -c 300000 /dev/zero | tr '\\0' x; printf '\\n[S]\\nk=far\\n') S k", "far\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::string script = "exec ";
    script += QUILL_BINARY;
    script += " ";
    script += c.command;
    ProgramRun run = run_program("/bin/bash", {"bash", "-c", script});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
