// The program's entry routine: resolves the command word and runs the command.
#pragma once

#include "front/run_context.h"

namespace quill::front {

// Runs one command line (argv as the host's start-up gives it, entry 0 the
// program's path) with what context holds. Returns the exit status: 0
// failure or nothing found (or help without arguments), 1 success, 2
// unknown command, 3 too few arguments, 4 response file not opened; or,
// with the POSIX statuses chosen, 0 done, 1 nothing found or to do, 2 a
// usage error, 3 a host failure.
int run_entry(int argc, char** argv, const RunContext& context);

}  // namespace quill::front
