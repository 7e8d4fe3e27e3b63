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
#include "profile/replace/file_replacement.h"
#include "profile/rules/name_rules.h"
#include "profile/write_mode.h"

namespace quill::profile {

// One write as the single write takes it: a mode, a section, and a key and a
// value that may be absent (mode_plain without a key deletes the section,
// without a value the key).
struct Edit {
  Mode mode = mode_plain;
  std::string section;
  std::optional<std::string> key;
  std::optional<std::string> value;
};

struct BatchOutcome {
  enum class Status {
    done,          // every edit succeeded; the file holds the result
    edit_failed,   // the edit failed_edit reported 0, as it would alone
    not_replaced,  // the host could not read, write or replace the file
  };
  Status status = Status::done;
  std::size_t failed_edit = 0;  // index into the batch, for edit_failed
  bool name_taken = false;      // for edit_failed: a rename found its new name there
  // How the replacement ended; for not_replaced, why. With
  // directory_not_flushed the new content is in place, but its directory
  // entry may not outlast a power loss. For edit_failed, not_encodable when
  // the edit brought in a character the file's encoding cannot hold.
  ReplaceOutcome replacement{ReplaceReason::replaced};
  // For edit_failed: an insert would have begun a line of the value with
  // this comment mark (rewrite.h); '\0' for none.
  char comment_begun = '\0';
};

// Applies edits to file, matching names and values under rules, the final
// text carried out by replacer. On any outcome but done the file is
// untouched. An empty batch changes nothing and is done. The edits are made
// in one pass over the text where that gives the same bytes
// (one_pass_batch.h), otherwise one by one.
BatchOutcome apply_edits(platform::FileSystem& fs, const char* file, const std::vector<Edit>& edits,
                         NameRules rules, Replacer& replacer);

// As apply_edits, always one by one: a full pass over the text for each
// edit, each reading the text the one before it left. The reference the
// single pass is checked against.
BatchOutcome apply_edits_one_by_one(platform::FileSystem& fs, const char* file,
                                    const std::vector<Edit>& edits, NameRules rules);

}  // namespace quill::profile
