// The editors: what each write mode does to the lines of the section it is
// about, while the section pass walks the text. An editor is found by its
// name, and each mode by the table that names its editor; the editor says
// what the mode needs and does (a value, a key line added where missing,
// the lines it counts) and which handler the walk of the section gives the
// lines of the key it meets.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/text_output.h"
#include "profile/outcome/outcome.h"
#include "profile/pass/pass_outcome.h"
#include "profile/rules/name_rules.h"
#include "profile/text/physical_lines.h"
#include "profile/write_mode.h"

namespace quill::profile {

class SectionRewrite;

// What a pair editor does with a line of the key whose value equals the
// caller's.
enum class OnEqualValue : std::uint8_t {
  none,     // no pair editor
  keep,     // the pair is there: nothing is added
  drop,     // the line goes, with the lines that continue it
  comment,  // the line and the lines that continue it become comments
};

// One write as a pass takes it: the arguments of the write (key absent only
// for a section delete, value absent in the comment and delete modes) and,
// where input is a part of a text, the front of the first key line above it
// (rewrite.h).
struct EditorCall {
  PhysicalLines& input;
  platform::TextOutput& output;
  const char* section;
  const char* key;
  const char* value;
  NameRules rules;
  std::string_view file_key_model;
  CountingLine counting = {};
};

struct Editor {
  std::string_view name;
  // The whole pass of a write by this editor.
  RewriteOutcome (*run)(const Editor& editor, const EditorCall& call) = nullptr;
  // What the walk of the section does with a line of the key (a key line,
  // not a comment), where the walk is the section rewrite's.
  bool (SectionRewrite::*key_line)() = nullptr;
  bool needs_value = false;     // nothing is touched without one
  bool adds_missing = false;    // the key line (and the section) are added where missing
  bool writes_at_head = false;  // the key line goes at the section's head, unlooked for
  bool quotes_value = false;    // the value is written between double quotes
  bool drops_section = false;   // the section's header and lines go
  // Commented-out lines of the key are made key lines again.
  bool takes_back_comments = false;
  // Where the rules make a later line of a key count, the editor acts on
  // every line of the key in every part of the section: else an earlier
  // line would come back into force.
  bool reaches_every_line = false;
  // The editor changes the line of the key a read gives: where the rules
  // make a later line count, that one (CountingLine).
  bool changes_counting_line = false;
  // The value of a line of the key is compared with the caller's.
  bool compares_values = false;
  OnEqualValue on_equal = OnEqualValue::none;
  // The count is of the lines changed, from none: a pass that changed none
  // leaves the file as it was, and a missing file reports 0.
  bool counts_changes = false;
  // Why a write by an editor that counts its changes changed nothing.
  Reason when_unchanged = Reason::done;
};

// Every editor, by name.
std::span<const Editor> editors();
// The editor of that name; null where there is none.
const Editor* editor_named(std::string_view name);
// The editor that carries out mode.
const Editor& editor_for(Mode mode);

}  // namespace quill::profile
