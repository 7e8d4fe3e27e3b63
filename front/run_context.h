// What one run works with, made once by main and handed down: the host's
// file services and the name rules the run reads and matches names under.
#pragma once

#include "platform/file_system.h"
#include "profile/name_rules.h"

namespace quill::front {

struct RunContext {
  platform::FileSystem& fs;
  profile::NameRules rules;
};

}  // namespace quill::front
