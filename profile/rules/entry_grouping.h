// Which physical lines of a section make one entry, as a rule set groups
// them: a key line, the lines that continue it, and (where a value goes on
// over lines) the blank and comment lines among those. Reads walk a
// section's entries by it, and writes change, drop and comment them by it.
// A rule set hands out its grouping (LineRules::entries()); the engine and
// the reads ask it what a line means for the entry above it.
#pragma once

#include <cstddef>
#include <string_view>

#include "profile/rules/line_view.h"

namespace quill::profile {

class EntryGrouping {
 public:
  virtual ~EntryGrouping() = default;

  // One-line values: a key's value is its key line's alone; lines that
  // continue a key line go with it when a write changes, drops or comments
  // it out, and a blank or comment line ends an entry.
  static const EntryGrouping& one_line_values();
  // Values that go on over the lines that continue their key line, with the
  // blank and comment lines among them inside the value; a key line needs
  // its delimiter to hold an entry at all.
  static const EntryGrouping& values_over_lines();

  // Whether line, below a key line key_depth deep (or the lines that
  // continue it), goes with that key line's entry when a write changes,
  // drops or comments it out: the rules say it goes on the line above, and
  // it is indented deeper than the key line.
  static bool continues(const LineView& line, std::size_t key_depth) {
    return line.continues && line.depth > key_depth;
  }

  // Whether line, below a key line key_depth deep (or the lines that carry
  // its value), carries that value on: a read joins it to the value with
  // LF. Undecided while the bytes looked at leave it open.
  virtual Match joins_value(const LineView& line, std::size_t key_depth) const = 0;
  // Whether the value of key_line may go on over the lines below it, so
  // that a write reads, compares and replaces the whole of it once those
  // lines have been seen.
  virtual bool value_may_go_on(const LineView& key_line) const = 0;
  // Whether a blank or comment line (of kind) below an entry may lie inside
  // it: the entry then ends only where a line that does not continue it
  // follows.
  virtual bool may_lie_inside(LineKind kind) const = 0;
  // Whether a key line names an entry; delimited: it holds its delimiter.
  virtual bool names_entry(bool delimited) const = 0;
  // Whether value, given with LF in it, is laid out over the lines that
  // continue a new or changed key line, one piece a line.
  virtual bool laid_out_over_lines(std::string_view value) const = 0;
  // Whether a line indented depth deep below a key line would go on that
  // key's value: a commented-out key line, taken back, then loses with its
  // mark the one blank that sets a comment's words apart, and a key line
  // indented by that blank alone is commented out behind it.
  virtual bool indentation_joins(std::size_t depth) const = 0;
};

}  // namespace quill::profile
