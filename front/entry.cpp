#include "front/entry.h"

#include <new>
#include <string>
#include <vector>

#include "front/argument_check.h"
#include "front/command_arguments.h"
#include "front/command_result.h"
#include "front/command_table.h"
#include "front/dispatcher.h"
#include "front/help_pages.h"
#include "front/messages.h"
#include "front/program_file_name.h"
#include "front/response_file.h"
#include "front/run_settings.h"
#include "platform/console.h"

namespace quill::front {

namespace {

void report_unknown(platform::Console& console, const ProgramFileName& program,
                    const std::string& word) {
  std::string message = "\n";
  message += program.base_name;
  message += " : I don't understand the command '";
  message += word;
  message += "' ...exiting.\nEnter '";
  message += program.base_name;
  message += "' alone to get help.\n";
  console.write_error(message);
}

void report_too_few(platform::Console& console, const ProgramFileName& program,
                    const Resolution& resolved) {
  std::string message = "\n";
  message += program.base_name;
  message += " : The command '";
  if (resolved.short_form)
    message += resolved.entry->letter;
  else
    message += resolved.compared;
  message += "' needs more arguments than what's supplied...\nEnter ";
  message += program.base_name;
  message += "' alone to get help.\n";
  console.write_error(message);
}

// A command that changes a file still ignores the words beyond its
// arguments, as it always has, but says so: a forgotten pair of quotes shows.
void report_ignored(platform::Console& console, const ProgramFileName& program,
                    const std::vector<std::string>& words, std::size_t taken) {
  std::string text = "the command '";
  text += words[0];
  text += "' takes ";
  text += std::to_string(taken);
  text += taken == 1 ? " argument; ignored:" : " arguments; ignored:";
  for (std::size_t i = taken + 1; i < words.size(); ++i) {
    text += " '";
    text += words[i];
    text += "'";
  }
  text += '.';
  report(console, program, text);
}

CommandResult run(int argc, char** argv, const ProgramFileName& program,
                  const RunContext& context) {
  platform::Console& console = context.console;
  // A setting that cannot be understood stops the run before anything is
  // read or changed: a switch taken for its default might act.
  if (!context.unknown_settings.empty()) {
    for (const UnknownSetting& setting : context.unknown_settings)
      report(console, program, unknown_setting(setting));
    return usage_error();
  }
  if (argc <= 1) {
    // No command word: the help pages, and to a script a usage error.
    show_help_pages(program, console);
    return usage_error();
  }
  // The command word and the words after it.
  std::vector<std::string> words;
  if (argv[1][0] == '@') {
    ResponseArguments response;
    switch (expand_response_file(argv, response, context.fs, console)) {
      case ResponseRead::not_opened:
        return usage_error(4);
      case ResponseRead::read_failed:
        report(console, program,
               not_read_whole(std::string("the response file '") + (argv[1] + 1) + "'"));
        return usage_error();
      case ResponseRead::wide_text:
        report(console, program,
               std::string("the response file '") + (argv[1] + 1) +
                   "' is in UTF-32, which is not supported.");
        return usage_error(4);
      case ResponseRead::done:
        break;
    }
    words = response.arguments();
    if (words.empty()) {
      // The file held no argument: as a run without arguments.
      show_help_pages(program, console);
      return usage_error();
    }
  } else {
    words.assign(argv + 1, argv + argc);
  }

  // A word cut by a NUL byte is no command word.
  Resolution resolved = holds_nul(words[0]) ? Resolution{nullptr, false, nullptr}
                                            : resolve_command(words[0].c_str());
  CommandResult result;
  std::size_t given = words.size() - 1;
  if (!resolved.entry) {
    report_unknown(console, program, words[0]);
    result = usage_error(2);
  } else if (static_cast<int>(given) < resolved.entry->min_args) {
    report_too_few(console, program, resolved);
    result = usage_error(3);
  } else if (context.posix_statuses && static_cast<int>(given) > max_args(*resolved.entry)) {
    // A script that reads the POSIX statuses is told of every word too
    // many, before anything is done.
    const CommandEntry& row = *resolved.entry;
    report(console, program, too_many_arguments(words[0], row.min_args, max_args(row), given));
    result = usage_error();
  } else {
    const CommandEntry& row = *resolved.entry;
    std::size_t taken = static_cast<std::size_t>(row.min_args);
    if (changes_a_file(row) && given > taken) report_ignored(console, program, words, taken);
    result = dispatch_command(row, name_arguments({words.begin() + 1, words.end()}), program,
                              context);
  }
  console.flush_output();
  return result;
}

}  // namespace

int run_entry(int argc, char** argv, const RunContext& context) {
  ProgramFileName program = make_program_file_name(argc > 0 ? argv[0] : nullptr);
  CommandResult result;
  try {
    result = run(argc, argv, program, context);
  } catch (const std::bad_alloc&) {
    // Whatever was under way was abandoned whole as the stack unwound: a
    // replacement drops its new file, so the profile is as it was.
    report_out_of_memory(context.console, program);
    result = host_failure();
  }
  // Refused for a QUILL_STATUS value it does not take, the run answers 2,
  // a usage error in both sets of statuses and success in neither.
  if (context.status_unknown) return 2;
  return exit_status(result, context.posix_statuses);
}

}  // namespace quill::front
