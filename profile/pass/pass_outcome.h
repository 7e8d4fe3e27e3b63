// What one pass over a profile's text gave: the count the write reports and
// why the new text, where it is not complete, may not replace the old.
#pragma once

#include <cstddef>

#include <cstdint>

namespace quill::profile {

// Which line of a key, in which part of a section, a write changes where
// the rules make a later one count: the parts of the section's name in
// front of the one that counts, and the lines of the key in front of the
// one that counts in it, pass as they lie.
struct CountingLine {
  std::size_t earlier_parts = 0;
  std::size_t earlier_lines = 0;
};

struct RewriteOutcome {
  std::int16_t result_count = 0;
  bool complete = true;  // false when the text could not be carried through whole
  bool name_taken = false;  // a rename found its new name there already (not complete)
  bool held_limit = false;  // more lines were to be held than the limit allows (not complete)
  // Where values span lines: the comment mark an insert would have begun a
  // line of the value with, so that the line would have been read as a
  // comment and left out of the value (not complete); '\0' for none.
  char comment_begun = '\0';
  // A new key line was made like the file's first key line, or as the
  // rules make one alone: no key line of its section stood above it.
  bool styled_by_file = false;
};

}  // namespace quill::profile
