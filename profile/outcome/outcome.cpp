/*
 * Sorts an outcome by its reason alone: true for the listed refusals of an edit.
 */
#include "profile/outcome/outcome.h"

namespace quill::profile {

bool Outcome::edit_refused() const {
  switch (reason) {
    case Reason::missing_argument:
    case Reason::empty_section_name:
    case Reason::empty_key:
    case Reason::empty_new_name:
    case Reason::empty_value:
    case Reason::nothing_to_uncomment:
    case Reason::nothing_to_rename:
    case Reason::name_taken:
    case Reason::comment_begun:
      return true;
    // A reason added to the enum gives false until listed above.
    default:
      return false;
  }
}

}  // namespace quill::profile
