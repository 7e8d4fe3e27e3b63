/*
 * Finds the editor for the mode and returns whatever outcome its run gives; no line is handled
 * here.
 */
#include "profile/pass/rewrite.h"

#include "profile/pass/editor.h"

namespace quill::profile {

RewriteOutcome rewrite_text(PhysicalLines& input, platform::TextOutput& output, Mode mode,
                            const char* section, const char* key, const char* value,
                            NameRules rules, std::string_view file_key_model,
                            CountingLine counting) {
  const Editor& editor = editor_for(mode);
  // run is handed its own editor, so it can read that editor's settings.
  return editor.run(editor,
                    EditorCall{input, output, section, key, value, rules, file_key_model, counting});
}

}  // namespace quill::profile
