// Carries out one resolved command.
#pragma once

#include "front/command_arguments.h"
#include "front/command_result.h"
#include "front/command_table.h"
#include "front/program_file_name.h"
#include "front/run_context.h"

namespace quill::front {

// Runs the command of row on its arguments, through the run's file services,
// under its name rules and, for a dry run, showing the change instead of
// making it. A value that begins with '-' is first replaced by a word from
// standard input. The status is 1 when the operation succeeded or found
// something, else 0; apply also gives 2 or 3 for an unknown command or too
// few arguments in its script. Every refusal and read error writes one line
// on standard error.
CommandResult dispatch_command(const CommandEntry& row, CommandArguments arguments,
                               const ProgramFileName& program, const RunContext& context);

}  // namespace quill::front
