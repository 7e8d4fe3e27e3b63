// Carries out one resolved command.
#pragma once

#include "front/command_table.h"
#include "front/program_file_name.h"
#include "profile/name_rules.h"

namespace quill::front {

// Runs the command of code on the arguments of argv (null-terminated; entry
// 2 the file, 3 the section, 4 the key, 5 the value or variable name).
// Names and values are read and matched under rules. Returns 1 when the
// operation succeeded or found something, else 0; apply also returns 2 or 3
// for an unknown command or too few arguments in its script.
int dispatch_command(CommandCode code, char** argv, const ProgramFileName& program,
                     profile::NameRules rules);

}  // namespace quill::front
