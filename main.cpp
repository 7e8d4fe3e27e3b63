#include <optional>
#include <string>

#include "front/entry.h"
#include "front/run_context.h"
#include "front/trim_mode.h"
#include "platform/file_system.h"
#include "platform/process_start.h"

// The host's services and the run's name rules are made here, once, and
// handed down; nothing below reaches for them.
int main(int argc, char** argv) {
  quill::platform::ProcessStart start(argc, argv);
  namespace front = quill::front;
  std::optional<std::string> trim = quill::platform::environment_value(front::trim_variable);
  front::RunContext context{quill::platform::host_file_system(),
                            front::rules_for_trim_setting(trim ? trim->c_str() : nullptr)};
  return front::run_entry(start.argc(), start.argv(), context);
}
