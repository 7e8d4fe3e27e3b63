#include "front/entry.h"

#include <cstdlib>
#include <string>

#include "front/command_table.h"
#include "front/dispatcher.h"
#include "front/help_pages.h"
#include "front/program_file_name.h"
#include "front/response_file.h"
#include "front/trim_mode.h"
#include "platform/console.h"

namespace quill::front {

namespace {

void report_unknown(const ProgramFileName& program, const char* word) {
  std::string message = "\n";
  message += program.base_name;
  message += " : I don't understand the command '";
  message += word;
  message += "' ...exiting.\nEnter '";
  message += program.base_name;
  message += "' alone to get help.\n";
  platform::write_error(message);
}

void report_too_few(const ProgramFileName& program, const Resolution& resolved) {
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
  platform::write_error(message);
}

}  // namespace

int run_entry(int argc, char** argv) {
  ProgramFileName program = make_program_file_name(argc > 0 ? argv[0] : nullptr);
  if (argc <= 1) {
    show_help_pages(program);
    return 0;
  }
  ResponseArguments response;
  if (argv[1][0] == '@') {
    if (!expand_response_file(argv, response)) return 4;
    argc = response.count() + 1;
    argv = response.vector();
    if (argc <= 1) {
      // The file held no argument: as a run without arguments.
      show_help_pages(program);
      return 0;
    }
  }
  Resolution resolved = resolve_command(argv[1]);
  int status;
  if (!resolved.entry) {
    report_unknown(program, argv[1]);
    status = 2;
  } else if (argc - 2 < resolved.entry->min_args) {
    report_too_few(program, resolved);
    status = 3;
  } else {
    // The environment is read once, here; the rules travel down as a value.
    profile::NameRules rules = rules_for_trim_setting(std::getenv(trim_variable));
    status = dispatch_command(resolved.entry->code, argv, program, rules);
  }
  platform::flush_output();
  return status;
}

}  // namespace quill::front
