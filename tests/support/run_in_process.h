// Runs the entry routine inside the test process, with file services of the
// test's choosing (a fake that fails where the test says), capturing what
// it writes on standard output and standard error.
#pragma once

#include <string>
#include <vector>

#include "front/run_context.h"
#include "platform/file_system.h"
#include "profile/rules/name_rules.h"
#include "support/run_program.h"

namespace quill::test {

// A run's context over fs under rules, changes made by replacing the file,
// with the host's console (which the runs below capture) and shell
// assignments, and a parent environment in no DOS memory; the test sets
// the rest of it.
front::RunContext host_context(platform::FileSystem& fs, profile::NameRules rules);

// args: the words after the program's name; entry 0 is "quill".
ProgramRun run_entry_in_process(const std::vector<std::string>& args, platform::FileSystem& fs,
                                profile::NameRules rules = profile::NameRules::exact());
// The same with every choice of the run made by context.
ProgramRun run_entry_in_process(const std::vector<std::string>& args,
                                const front::RunContext& context);

}  // namespace quill::test
