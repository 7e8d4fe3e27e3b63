// The delete editor of a key: its first line goes with the lines that
// continue it. (A pair's delete is a pair editor's; a section's delete
// drops every line the walk meets in the section.)
#include "profile/pass/section_rewrite.h"

namespace quill::profile {

// The key's first line goes, with the lines that continue it.
bool SectionRewrite::delete_key_line() {
  write_held();
  out_.skip_line();
  finish(Following::drop);
  return true;
}

bool SectionRewrite::drop_continuation() {
  if (!line_.view().continues_known && !line_.whole()) line_.take_whole();
  if (lies_inside(LineKind::blank) && !line_.view().class_known && !line_.whole()) line_.take_whole();
  if (inside_value_without_piece()) return hold_as_it_lies();
  if (!continues_key(line_.view())) {
    end_drop();
    // A line taken into memory is no longer in the input: copied here.
    if (line_.taken()) out_.copy_line();
    return false;
  }
  pending_.learn_indent(line_.text());
  held_.drop();
  out_.skip_line();
  return true;
}

void SectionRewrite::end_drop() {
  write_pending(false);
  write_held();
}

}  // namespace quill::profile
