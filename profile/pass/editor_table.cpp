#include <algorithm>
#include <utility>

#include "profile/pass/editor.h"
#include "profile/pass/rename.h"
#include "profile/pass/section_rewrite.h"

namespace quill::profile {

namespace {

std::string_view text(const char* given) { return given ? given : ""; }

// The section rewrite with the editor's handlers.
RewriteOutcome rewrite_section(const Editor& editor, const EditorCall& call) {
  return SectionRewrite(call.input, call.output, editor, call.section, call.key, call.value,
                        call.rules.rules(), call.file_key_model, call.counting)
      .run();
}

// The renames look at every line that may bear either name (rename.h): the
// new name of a section is passed as the key, of a key as the value.
RewriteOutcome rename_a_section(const Editor&, const EditorCall& call) {
  return rename_section(call.input, call.output, text(call.section), text(call.key), call.rules);
}
RewriteOutcome rename_a_key(const Editor&, const EditorCall& call) {
  return rename_key(call.input, call.output, text(call.section), text(call.key),
                    text(call.value), call.rules);
}

using S = SectionRewrite;
using enum OnEqualValue;

// Each editor with what sets it apart.
const Editor all_editors[] = {
    {.name = "set", .run = rewrite_section, .key_line = &S::set_key_line,
     .needs_value = true, .adds_missing = true, .changes_counting_line = true},
    {.name = "insert", .run = rewrite_section, .key_line = &S::insert_key_line,
     .needs_value = true, .adds_missing = true, .changes_counting_line = true},
    {.name = "append", .run = rewrite_section, .key_line = &S::append_key_line,
     .needs_value = true, .adds_missing = true, .changes_counting_line = true},
    {.name = "set_quoted", .run = rewrite_section, .key_line = &S::set_key_line,
     .needs_value = true, .adds_missing = true, .quotes_value = true,
     .changes_counting_line = true},
    {.name = "blind_write", .run = rewrite_section, .key_line = &S::leave_key_line,
     .needs_value = true, .adds_missing = true, .writes_at_head = true},
    {.name = "add_pair", .run = rewrite_section, .key_line = &S::pair_test,
     .needs_value = true, .adds_missing = true, .compares_values = true, .on_equal = keep},
    {.name = "comment_key", .run = rewrite_section, .key_line = &S::comment_key_line,
     .reaches_every_line = true},
    {.name = "delete_key", .run = rewrite_section, .key_line = &S::delete_key_line,
     .reaches_every_line = true},
    {.name = "delete_pair", .run = rewrite_section, .key_line = &S::pair_test,
     .needs_value = true, .compares_values = true, .on_equal = drop},
    {.name = "comment_pair", .run = rewrite_section, .key_line = &S::pair_test,
     .needs_value = true, .compares_values = true, .on_equal = comment},
    {.name = "delete_section", .run = rewrite_section, .key_line = &S::leave_key_line,
     .drops_section = true},
    {.name = "uncomment_key", .run = rewrite_section, .key_line = &S::leave_key_line,
     .takes_back_comments = true, .counts_changes = true,
     .when_unchanged = Reason::nothing_to_uncomment},
    {.name = "uncomment_pair", .run = rewrite_section, .key_line = &S::leave_key_line,
     .needs_value = true, .takes_back_comments = true, .compares_values = true,
     .counts_changes = true, .when_unchanged = Reason::nothing_to_uncomment},
    {.name = "rename_section", .run = rename_a_section, .counts_changes = true,
     .when_unchanged = Reason::nothing_to_rename},
    {.name = "rename_key", .run = rename_a_key, .needs_value = true, .counts_changes = true,
     .when_unchanged = Reason::nothing_to_rename},
};

// Which editor carries out each mode.
constexpr std::pair<Mode, std::string_view> editor_of_mode[] = {
    {mode_plain, "set"},
    {mode_insert, "insert"},
    {mode_append, "append"},
    {mode_quoted, "set_quoted"},
    {mode_blind, "blind_write"},
    {mode_pair, "add_pair"},
    {mode_comment_key, "comment_key"},
    {mode_delete_key, "delete_key"},
    {mode_delete_pair, "delete_pair"},
    {mode_comment_pair, "comment_pair"},
    {mode_delete_section, "delete_section"},
    {mode_uncomment_key, "uncomment_key"},
    {mode_uncomment_pair, "uncomment_pair"},
    {mode_rename_section, "rename_section"},
    {mode_rename_key, "rename_key"},
};

}  // namespace

std::span<const Editor> editors() { return all_editors; }

const Editor* editor_named(std::string_view name) {
  for (const Editor& editor : all_editors)
    if (editor.name == name) return &editor;
  return nullptr;
}

const Editor& editor_for(Mode mode) {
  auto at = std::find_if(std::begin(editor_of_mode), std::end(editor_of_mode),
                         [&](const auto& entry) { return entry.first == mode; });
  return *editor_named(at->second);
}

}  // namespace quill::profile
