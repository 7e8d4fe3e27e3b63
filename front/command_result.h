// What one run came to, in both sets of exit statuses: the program's own,
// and the outcome the POSIX statuses are chosen from.
#pragma once

#include "front/posix_status.h"

namespace quill::front {

struct CommandResult {
  int status = 0;  // the program's own exit status
  CommandOutcome outcome = CommandOutcome::nothing;
};

inline CommandResult done(int status = 1) { return {status, CommandOutcome::done}; }
// Found something or not: 1 and done, or 0 and nothing.
inline CommandResult found_or_not(bool found) {
  return found ? done() : CommandResult{0, CommandOutcome::nothing};
}
inline CommandResult nothing(int status = 0) { return {status, CommandOutcome::nothing}; }
inline CommandResult usage_error(int status = 0) { return {status, CommandOutcome::usage_error}; }
inline CommandResult host_failure(int status = 0) { return {status, CommandOutcome::host_failure}; }

// The exit status of the run under the statuses chosen.
inline int exit_status(const CommandResult& result, bool posix_statuses) {
  return posix_statuses ? posix_status(result.outcome) : result.status;
}

}  // namespace quill::front
