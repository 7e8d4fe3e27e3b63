// The test every section name, key and value meets before it is written: a
// byte that would end the line or the name it stands in, or a key that would
// make its line read back as another kind of line, would change the file's
// structure (inject a line, hide a section), so the write is refused. The
// single commands, the lines of an apply script and the writes of a merge
// all ask here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profile/edits/edit_batch.h"
#include "profile/rules/name_rules.h"

namespace quill::front {

// What is wrong with one part of an edit.
struct Flaw {
  const char* part;  // "section name", "key", "value", "new section name" or "new key"
  const char* why;   // "holds a line feed", "begins with '['", ...

  // "the key holds '='"
  std::string text() const;
};

// The first flaw of the edit's section name, key and value (in this order),
// with its key read under rules; none when the edit can be written as
// given. Empty names are no flaw here: the writer's own rules decide them.
std::optional<Flaw> structure_flaw(const profile::Edit& edit, profile::NameRules rules);

inline bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace quill::front
