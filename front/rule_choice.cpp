/*
 * Settles the run's name rules from two settings, the first winning if it names a known set.
 */
#include "front/rule_choice.h"

#include <string_view>

namespace quill::front {

RuleChoice rules_chosen(const char* rules_setting, const char* trim_setting) {
  RuleChoice choice;
  if (rules_setting) {
    std::string_view name(rules_setting);
    if (name == "exact") return choice;
    if (name == "windows") {
      choice.rules = profile::NameRules::trim();
      return choice;
    }
    if (name == "config") {
      choice.rules = profile::NameRules::config();
      return choice;
    }
    // There is no return here: "Exact" with a trim setting of "1" is recorded as not known and
    // still gives the trim rules.
    choice.not_known = std::string(name);
  }
  if (trim_setting && std::string_view(trim_setting) == "1")
    choice.rules = profile::NameRules::trim();
  return choice;
}

}  // namespace quill::front
