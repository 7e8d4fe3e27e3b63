// What one run works with, made once by main and handed down: the host's
// file services and the replacer that carries a change out on them, the
// console, shell assignments and parent environment, the
// name rules the run reads and matches names under, and the choices made
// in the environment. Nothing below main reaches for any of them; tests
// hand in their own.
#pragma once

#include <vector>

#include "env/parent_environment.h"
#include "front/rules_by_file_name.h"
#include "front/run_settings.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/shell_assignments.h"
#include "profile/replace/file_replacement.h"
#include "profile/rules/name_rules.h"

namespace quill::front {

struct RunContext {
  platform::FileSystem& fs;
  profile::Replacer& replacer;  // a real run's; a dry run shows the change instead
  platform::Console& console;
  const platform::ShellAssignments& shell;
  env::ParentEnvironment& parent;
  RuleChoice rules;  // each profile's rules come from it, by the profile's path
  bool posix_statuses = false;  // QUILL_STATUS=posix: the statuses a POSIX shell reads
  bool dry_run = false;         // QUILL_DRY_RUN on: changes are shown, not made
  // Settings the environment holds a value of that they do not take: the
  // run is refused.
  std::vector<UnknownSetting> unknown_settings = {};
  // QUILL_STATUS among them: which statuses the caller reads is not known.
  bool status_unknown = false;
};

}  // namespace quill::front
