// What a write does to the lines of a profile, plugged into the one walk of
// its text (section_pass.h): the pass shows it each line it comes to, and the
// editor says how far the pass may copy in bulk before the next one, how
// much of that line it needs to see, and what becomes of it.
#pragma once

#include "profile/pass/current_line.h"

namespace quill::profile {

class SectionPass;

class LineEditor {
 public:
  // Brings the walk to the next line the editor looks at, copying in bulk
  // what lies before it where the editor need not see it; false ends the
  // walk (the text has ended, or nothing more is to be looked at).
  virtual bool reach_line(SectionPass& pass) = 0;
  // How much of the next line is looked at first.
  virtual CurrentLine::Detail detail() const { return CurrentLine::Detail::all; }
  // Handles the line the pass shows; false ends the walk there.
  virtual bool line(SectionPass& pass) = 0;

 protected:
  LineEditor() = default;
  LineEditor(const LineEditor&) = default;
  LineEditor& operator=(const LineEditor&) = default;
  ~LineEditor() = default;
};

}  // namespace quill::profile
