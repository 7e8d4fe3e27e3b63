#include "profile/pass/rewrite.h"

#include "profile/pass/rename.h"
#include "profile/pass/section_rewrite.h"

namespace quill::profile {

using platform::TextOutput;

RewriteOutcome rewrite_text(PhysicalLines& input, TextOutput& output, Mode mode,
                            const char* section, const char* key, const char* value,
                            NameRules rules, std::string_view file_key_model) {
  if (is_rename_mode(mode)) {
    auto text = [](const char* given) { return std::string_view(given ? given : ""); };
    if (mode == mode_rename_section)
      return rename_section(input, output, text(section), text(key), rules);
    return rename_key(input, output, text(section), text(key), text(value), rules);
  }
  return SectionRewrite(input, output, mode, section, key, value, rules.rules(), file_key_model).run();
}

}  // namespace quill::profile
