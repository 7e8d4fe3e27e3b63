/*
 * Makes the batch file's form the host's, built on first call.
 */
#include "platform/batch_file_assignments.h"

namespace quill::platform {

const ShellAssignments& host_shell_assignments() {
  static const BatchFileAssignments assignments;
  return assignments;
}

}  // namespace quill::platform
