// Which physical lines of a section make one entry, as a rule set groups
// them: a key line, the lines that continue it, and (where a value goes on
// over lines) the blank and comment lines among those. Reads walk a
// section's entries by it, and writes change, drop and comment them by it.
// A rule set hands out its grouping (LineRules::entries()); the engine and
// the reads ask it what a line means for the entry above it.
#pragma once

#include <cstddef>

#include "profile/rules/line_view.h"

namespace quill::profile {

class EntryGrouping {
 public:
  // One-line values: a key's value is its key line's alone; lines that
  // continue a key line go with it when a write changes, drops or comments
  // it out, and a blank or comment line ends an entry.
  static const EntryGrouping& one_line_values();
  // Values that go on over the lines that continue their key line, with the
  // blank and comment lines among them inside the value; a key line needs
  // its delimiter to hold an entry at all.
  static const EntryGrouping& values_over_lines();

  // Whether line, below a key line key_depth deep (or the lines that
  // continue it), belongs to that key line's entry: the rules say it goes
  // on the line above, and it is indented deeper than the key line.
  static bool continues(const LineView& line, std::size_t key_depth) {
    return line.continues && line.depth > key_depth;
  }

  // Whether the lines that continue an entry carry its value on: a read
  // joins them to it with LF, and a write reads, compares and replaces the
  // whole of it (a value given with LF in it is written over such lines).
  bool value_goes_on() const { return value_goes_on_; }
  // Whether a blank or comment line below a key line may lie inside its
  // entry: the entry ends only where a line that does not continue it
  // follows them.
  bool blank_and_comment_lines_inside() const { return lines_inside_; }
  // Whether a key line without a delimiter is no entry: it names no key
  // and holds no value for lines to continue.
  bool entry_needs_delimiter() const { return needs_delimiter_; }
  // Whether a commented-out key line, taken back, loses with its mark the
  // one blank that sets a comment's words apart, and a key line indented by
  // that blank alone is commented out behind it: indentation would make
  // such a line go on the value above.
  bool indentation_joins_values() const { return value_goes_on_; }

 private:
  constexpr EntryGrouping(bool value_goes_on, bool lines_inside, bool needs_delimiter)
      : value_goes_on_(value_goes_on),
        lines_inside_(lines_inside),
        needs_delimiter_(needs_delimiter) {}

  bool value_goes_on_;
  bool lines_inside_;
  bool needs_delimiter_;
};

}  // namespace quill::profile
