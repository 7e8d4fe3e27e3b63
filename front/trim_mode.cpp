/*
 * Maps one setting to name rules; null, empty text or "01" all give the exact rules.
 */
#include "front/trim_mode.h"

#include <string_view>

namespace quill::front {

profile::NameRules rules_for_trim_setting(const char* setting) {
  return setting && std::string_view(setting) == "1" ? profile::NameRules::trim()
                                                      : profile::NameRules::exact();
}

}  // namespace quill::front
