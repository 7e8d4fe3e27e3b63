/*
 * Makes the POSIX shell's form the host's, one object shared by callers.
 */
#include "platform/posix_shell_assignments.h"

namespace quill::platform {

const ShellAssignments& host_shell_assignments() {
  static const PosixShellAssignments assignments;
  return assignments;
}

}  // namespace quill::platform
