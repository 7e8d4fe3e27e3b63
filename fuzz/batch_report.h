// What a batch target was asked, printed on standard error for the one who
// reads a finding: the body and each edit, their bytes escaped.
#pragma once

#include <string_view>
#include <vector>

#include "profile/edits/edit_batch.h"

namespace quill::fuzz {

void print_batch(std::string_view body, const std::vector<profile::Edit>& edits);

}  // namespace quill::fuzz
