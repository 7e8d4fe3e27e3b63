// The choice of name rules for a run: scripts that edit files written as
// "key = value" turn on the trim rules with QUILL_TRIM=1.
#pragma once

#include "profile/name_rules.h"

namespace quill::front {

inline constexpr const char* trim_variable = "QUILL_TRIM";

// The trim rules when setting (the variable's value, null when unset) is
// exactly "1"; the exact rules otherwise.
profile::NameRules rules_for_trim_setting(const char* setting);

}  // namespace quill::front
