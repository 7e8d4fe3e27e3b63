// The writes a merge of one profile into another is made of, from one read
// of the source: for each section header of the source in file order, every
// key line of the section it opens, in line order, with the value a lookup
// in that section gives when it is not empty. Only the first section of a
// name is merged: it is the one every read of the source looks at, and the
// one a write of the target changes; the keys of a later section of that
// name, which no read reaches, would land in the first one (and a merge of
// a file into itself would change it).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/rules/name_rules.h"

namespace quill::profile {

struct MergePlan {
  std::size_t header_count = 0;  // header lines of the source; 0 when it can't be read whole
  std::vector<Edit> writes;      // mode_plain writes, in the order they are made
  bool read_failed = false;      // a read error cut the source short: no plan
};

// Names and values are read, and the writes made, under rules.
MergePlan plan_merge(platform::FileSystem& fs, const char* source, NameRules rules);

}  // namespace quill::profile
