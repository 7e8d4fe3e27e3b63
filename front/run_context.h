// What one run works with, made once by main and handed down: the host's
// file services, the name rules the run reads and matches names under, and
// the choices made in the environment.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "profile/rules/name_rules.h"

namespace quill::front {

struct RunContext {
  platform::FileSystem& fs;
  profile::NameRules rules;
  bool posix_statuses = false;  // QUILL_STATUS=posix: the statuses a POSIX shell reads
  bool dry_run = false;         // QUILL_DRY_RUN=1: changes are shown, not made
  // A QUILL_RULES value that names no rule set, said once and passed over.
  std::optional<std::string> rules_not_known = std::nullopt;
};

}  // namespace quill::front
