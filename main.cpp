#include <optional>
#include <string>

#include "front/dry_run.h"
#include "front/entry.h"
#include "front/posix_status.h"
#include "front/run_context.h"
#include "front/rule_choice.h"
#include "platform/file_system.h"
#include "platform/process_start.h"

namespace {

// The variable's value, or null when it is not set.
const char* setting(const std::optional<std::string>& value) {
  return value ? value->c_str() : nullptr;
}

}  // namespace

// The host's services, the run's name rules and the choices made in the
// environment are made here, once, and handed down; nothing below reaches
// for them.
int main(int argc, char** argv) {
  quill::platform::ProcessStart start(argc, argv);
  namespace front = quill::front;
  using quill::platform::environment_value;
  std::optional<std::string> rules = environment_value(front::rules_variable);
  std::optional<std::string> trim = environment_value(front::trim_variable);
  std::optional<std::string> status = environment_value(front::status_variable);
  std::optional<std::string> dry_run = environment_value(front::dry_run_variable);
  front::RuleChoice rule_choice = front::rules_chosen(setting(rules), setting(trim));
  front::RunContext context{quill::platform::host_file_system(),
                            rule_choice.rules,
                            front::posix_statuses_chosen(setting(status)),
                            front::dry_run_chosen(setting(dry_run)),
                            rule_choice.not_known};
  return front::run_entry(start.argc(), start.argv(), context);
}
