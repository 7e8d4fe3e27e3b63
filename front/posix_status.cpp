#include "front/posix_status.h"

namespace quill::front {

int posix_status(CommandOutcome outcome) {
  switch (outcome) {
    case CommandOutcome::done: return 0;
    case CommandOutcome::nothing: return 1;
    case CommandOutcome::usage_error: return 2;
    case CommandOutcome::host_failure: return 3;
  }
  return 3;  // not reached: every outcome is named above
}

}  // namespace quill::front
