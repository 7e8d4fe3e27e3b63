// A batch of edits to one profile: carried out in order, each on the text the
// ones before it left, exactly as the same writes made one after the other;
// then the file is replaced once with the final text (one lock, one new file,
// one flush, one rename). All of them reach the file or none does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit.h"
#include "profile/outcome/outcome.h"
#include "profile/replace/file_replacement.h"
#include "profile/rules/name_rules.h"
#include "profile/write_mode.h"

namespace quill::profile {

// Applies edits to file, matching names and values under rules, the final
// text carried out by replacer. done (or nothing_to_do, where the profile
// is missing and no edit adds to it) when every edit was made; the reason
// and the index of the edit that can't be made, as it could not alone; or
// why the file could not be read, written or replaced. On any outcome but
// done the file is untouched. An empty batch changes nothing and is done. The edits are made
// in one pass over the text where that gives the same bytes
// (one_pass_batch.h), otherwise one by one.
Outcome apply_edits(platform::FileSystem& fs, const char* file, const std::vector<Edit>& edits,
                    NameRules rules, Replacer& replacer);

// As apply_edits, always one by one: a full pass over the text for each
// edit, each reading the text the one before it left. The reference the
// single pass is checked against.
Outcome apply_edits_one_by_one(platform::FileSystem& fs, const char* file,
                               const std::vector<Edit>& edits, NameRules rules);

}  // namespace quill::profile
