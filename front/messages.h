// The one-line messages the front end writes on standard error when a
// command is refused, cannot read its input or leaves a file unchanged,
// with their wording kept together here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "front/program_file_name.h"
#include "front/run_settings.h"
#include "platform/console.h"
#include "profile/edits/edit_batch.h"
#include "profile/outcome/outcome.h"

namespace quill::front {

// Writes "<base name> : <text>" and a line end to the console's standard error.
void report(platform::Console& console, const ProgramFileName& program, std::string_view text);

// "<file> was not changed: <why>."
std::string not_changed(std::string_view file, std::string_view why);

// What to say of the outcome of a change to file: why it was left
// unchanged, or that only the flush of its directory failed. edit is the
// change the outcome is of, whose names the line may give (null for a
// clean-up). Nothing for a change that was made or had nothing to do, nor
// for arguments a command alone refuses without a word (an empty section
// name, an empty key to rename, a missing file name).
std::optional<std::string> outcome_message(std::string_view file, const profile::Outcome& outcome,
                                           const profile::Edit* edit);

// Reports the outcome of a change to file when there is something to say.
void report_outcome(platform::Console& console, const ProgramFileName& program,
                    std::string_view file, const profile::Outcome& outcome,
                    const profile::Edit* edit);

// "line N of the script: <why>; nothing was changed" for an edit of a
// script that could not be made, line the script line it came from.
std::string script_edit_message(std::size_t line, const profile::Outcome& outcome,
                                const profile::Edit& edit);

// Why a key name that the rules' reader takes for a constant can't be
// written: "is a word the reader takes for a constant (null, yes, no, true,
// false, on, off, none)".
const char* reserved_word_flaw();

// "<file> could not be read to its end."
std::string not_read_whole(std::string_view file);

// The lines for a fourth argument from standard input that could not be
// taken: no word there, or a word longer than limit bytes.
std::string no_input_word();
std::string input_word_too_long(std::size_t limit);

// "the key 'KEY' was not exported: WHY." (with " as 'VARIABLE'" behind the
// key when a prefix made the variable's name differ from it).
std::string not_exported(std::string_view key, std::string_view variable, std::string_view why);

// "the command 'WORD' takes N arguments, not M; the command was not
// carried out." (N as "1 argument", "2 or 3 arguments", "no arguments").
std::string too_many_arguments(std::string_view word, int least, int most, std::size_t given);

// The line for a run that ran out of memory; writes without taking any.
void report_out_of_memory(platform::Console& console, const ProgramFileName& program);

// "QUILL_X='VALUE' is not a value it takes (ACCEPTED); the command was not
// carried out."
std::string unknown_setting(const UnknownSetting& setting);

// The line a dry run's diff begins with for a file whose text is not its
// bytes: "# FILE is in ENCODING; the lines below show its text, not its bytes.",
// with its line end. A patch program passes such a line over.
std::string encoding_shown(std::string_view file, std::string_view encoding);

}  // namespace quill::front
