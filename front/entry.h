// The program's entry routine: resolves the command word and runs the command.
#pragma once

namespace quill::front {

// Returns the exit status: 0 failure or nothing found (or help without
// arguments), 1 success, 2 unknown command, 3 too few arguments, 4 response
// file not opened.
int run_entry(int argc, char** argv);

}  // namespace quill::front
