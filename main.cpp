#include "env/parent_environment.h"
#include "front/entry.h"
#include "front/run_context.h"
#include "front/run_settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process_start.h"
#include "platform/shell_assignments.h"
#include "profile/replace/file_replacement.h"

// The host's services, the run's name rules and the choices made in the
// environment are made here, once, and handed down; nothing below reaches
// for them.
int main(int argc, char** argv) {
  quill::platform::ProcessStart start(argc, argv);
  namespace front = quill::front;
  namespace platform = quill::platform;
  const front::RunSettings settings = front::read_settings(platform::environment_value);
  quill::env::ImageParentEnvironment parent(settings.dos_memory);
  front::RunContext context{
      platform::host_file_system(settings.new_files_in_utf8 ? platform::NewTextFiles::utf8
                                                            : platform::NewTextFiles::host_page),
      quill::profile::file_replacer(),
      platform::host_console(),
      platform::host_shell_assignments(),
      parent,
      settings.rules,
      settings.posix_statuses,
      settings.dry_run,
      settings.unknown,
      settings.status_unknown};
  return front::run_entry(start.argc(), start.argv(), context);
}
