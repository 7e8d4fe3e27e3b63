// The choice of name rules for a run, made in the environment:
// QUILL_RULES names a rule set (exact, windows or config); without it,
// QUILL_TRIM=1 turns on the windows rules, which trim names and values,
// for scripts written before there was a choice of more than two.
#pragma once

#include <optional>
#include <string>

#include "profile/rules/name_rules.h"

namespace quill::front {

inline constexpr const char* rules_variable = "QUILL_RULES";
inline constexpr const char* trim_variable = "QUILL_TRIM";

struct RuleChoice {
  profile::NameRules rules = profile::NameRules::exact();
  // A QUILL_RULES value that names no rule set: it is passed over, and the
  // run says so.
  std::optional<std::string> not_known;
};

// The rules the two settings choose (each the variable's value, null when
// it is not set): QUILL_RULES exactly "exact", "windows" or "config";
// otherwise the windows rules when QUILL_TRIM is exactly "1"; otherwise the
// exact rules.
RuleChoice rules_chosen(const char* rules_setting, const char* trim_setting);

}  // namespace quill::front
