#include "profile/rules/entry_grouping.h"

namespace quill::profile {

const EntryGrouping& EntryGrouping::one_line_values() {
  static constexpr EntryGrouping grouping(false, false, false);
  return grouping;
}

const EntryGrouping& EntryGrouping::values_over_lines() {
  static constexpr EntryGrouping grouping(true, true, true);
  return grouping;
}

}  // namespace quill::profile
