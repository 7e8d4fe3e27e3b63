// The blank lines of the target section that the rewrite engine holds back
// until the section shows where they go (under rules whose values span
// lines, the comment lines too that may lie inside a value): one run of
// whole lines, known as a range of the input. From an input that can read them
// again they are copied from where they lie; from one that can't (a pipe)
// their bytes are kept, and a run larger than a limit is refused rather
// than grown without bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_output.h"
#include "profile/text/line_reader.h"
#include "profile/text/physical_lines.h"

namespace quill::profile {

class HeldBlanks {
 public:
  explicit HeldBlanks(PhysicalLines& in) : in_(in) {}

  // A line that may be held begins (the input's line not yet consumed).
  void begin_line();
  // Bytes of that line as they pass, kept where the input can't give them
  // again.
  void keep(std::string_view bytes);
  // The line, consumed now, is held with the others.
  void hold_line();
  // The line, consumed now, is held no more: it is not written.
  void drop_line();
  // Writes the held lines to out and holds none; false when their bytes
  // could not be had again.
  bool write(platform::TextOutput& out);
  // Holds none: the held lines are not written.
  void drop();
  // More bytes were to be kept than the limit allows.
  bool overflowed() const { return memory_.size() > LineReader::held_memory_limit; }

 private:
  PhysicalLines& in_;
  long long from_ = -1;  // the run's range in the input; from_ < 0 when none
  long long to_ = -1;
  long long line_start_ = 0;
  std::string memory_;  // the run's bytes, from an input that can't give them again
  std::size_t line_memory_start_ = 0;
};

}  // namespace quill::profile
