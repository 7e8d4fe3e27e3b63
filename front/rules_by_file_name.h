// QUILL_RULES=auto: the rule set a profile's file name calls for, from one
// table of names and paths. Each row is sure of its rule set for the files
// it matches; the most specific row that matches decides, and a name no
// row is sure of (none matches, or rows of one rank disagree) keeps the
// exact rules. The run's choice of rules is a RuleChoice: one rule set for
// every profile, or the one each profile's name calls for.
#pragma once

#include <optional>
#include <string_view>

#include "profile/rules/name_rules.h"

namespace quill::front {

// The rule set the table gives a profile at path.
profile::NameRules rules_for_file_name(std::string_view path);

class RuleChoice {
 public:
  // One rule set for every profile (implicit: a rule set is a choice).
  RuleChoice(profile::NameRules rules) : fixed_(rules) {}
  // The rule set each profile's name calls for.
  static RuleChoice by_file_name() { return RuleChoice(); }

  // The rules the profile at path is read and written under.
  profile::NameRules for_profile(std::string_view path) const {
    return fixed_ ? *fixed_ : rules_for_file_name(path);
  }
  bool by_name() const { return !fixed_; }

  bool operator==(const RuleChoice& other) const = default;

 private:
  RuleChoice() = default;
  std::optional<profile::NameRules> fixed_;
};

}  // namespace quill::front
