// Assignments for a POSIX shell to evaluate, as in eval "$(command)":
// NAME='value', one per line.
#pragma once

#include "platform/shell_assignments.h"

namespace quill::platform {

// A name is [A-Za-z_][A-Za-z0-9_]*, what the shell takes as a variable name,
// other than one the shell or the programs it starts read themselves (PATH,
// IFS, PS4, LD_PRELOAD, the read-only UID, ...), letter case told apart.
// The value stands between single quotes, inside which the shell gives every
// byte its own meaning; a single quote in it is written '\'' (end the quoted
// text, a quoted quote, quote again). So any value arrives byte for byte,
// line ends and bytes beyond ASCII included, except one holding a NUL, which
// no shell variable can hold.
class PosixShellAssignments final : public ShellAssignments {
 public:
  AssignmentText assignment(std::string_view name, std::string_view value) const override;
};

}  // namespace quill::platform
