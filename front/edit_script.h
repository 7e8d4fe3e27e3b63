// Scripts of edits for the apply command: one edit per line, a command word
// and the arguments that follow the file, all carried out in one replacement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "front/command_table.h"
#include "front/program_file_name.h"
#include "platform/file_system.h"
#include "profile/edit_batch.h"
#include "profile/name_rules.h"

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

// The edit a command makes with the arguments after its file (section, key,
// value), as the command alone would make it. False for a command that does
// not edit a profile.
bool edit_for_command(CommandCode code, const std::vector<std::string>& arguments,
                      profile::Edit& edit);

// Carries out the script (a file name, or "-" for standard input) on file:
// every edit or none. The status as the command reports it: 1 when every
// edit was made, 0 when none was (2 for an unknown command word, 3 for too
// few arguments); a failure names its script line on standard error.
int apply_script(const char* file, const char* script, const ProgramFileName& program,
                 platform::FileSystem& fs, profile::NameRules rules = profile::NameRules::exact());

}  // namespace quill::front
