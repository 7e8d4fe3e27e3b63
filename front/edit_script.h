// Scripts of edits for the apply command: one edit per line, a command word
// and the arguments that follow the file, all carried out in one replacement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "front/command_result.h"
#include "front/program_file_name.h"
#include "front/run_context.h"
#include "platform/file_system.h"
#include "profile/replace/file_replacement.h"
#include "profile/rules/name_rules.h"

namespace quill::front {

enum class SplitResult {
  ok,
  unclosed_quote,      // a quoted word runs to the end of the line
  text_after_quote,    // a closing quote is followed by more than a blank
};

// Splits a script line into words separated by blanks and tabs. A word that
// begins with a double quote runs to its closing quote and may hold blanks;
// inside it a doubled quote stands for one. No other byte is special, so a
// quote inside an unquoted word is taken as it stands. A line whose first
// non-blank byte is ';' gives no words, as does a blank line.
SplitResult split_script_line(std::string_view line, std::vector<std::string>& words);

// Carries out the script (a file name, or "-" for standard input) on file:
// every edit or none, the final text carried out by replacer. Each line is
// checked as it is read; the file is touched only once the whole script has
// been read and found good. The status as the command reports it: 1 when
// every edit was made, 0 when none was (2 for an unknown command word, 3 for
// too few arguments); a refusal names its script line on standard error.
// The files and the console are the run's; rules are the file's.
CommandResult apply_script(const std::string& file, const std::string& script,
                           const ProgramFileName& program, const RunContext& context,
                           profile::NameRules rules, profile::Replacer& replacer);

// What a batch of edits (an apply script, a merge) came to, in both sets of
// statuses: done when every edit was made; for an edit that could not be
// made, nothing (a usage error for a value refused as one that would change
// the file's structure, a failure of the run for the held-lines limit); a
// host failure when the file could not be read, written or replaced.
CommandResult batch_result(const profile::Outcome& outcome);

}  // namespace quill::front
