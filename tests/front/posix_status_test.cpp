// The opt-in POSIX exit statuses: the status of each outcome, which a
// shell's `set -e`, `if` and `&&` read as success only for a command that
// did what it was asked.
#include "front/posix_status.h"

#include <gtest/gtest.h>

namespace {

using quill::front::CommandOutcome;
using quill::front::posix_status;

TEST(PosixStatus, EachOutcomeHasItsStatus) {
  const struct {
    CommandOutcome outcome;
    int status;
  } cases[] = {
      {CommandOutcome::done, 0},
      {CommandOutcome::nothing, 1},
      {CommandOutcome::usage_error, 2},
      {CommandOutcome::host_failure, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(posix_status(c.outcome), c.status) << static_cast<int>(c.outcome);
}

}  // namespace
