// What a change to a profile came to, from the engine to the message: one
// value with the reason it ended as it did (one for each refusal and each
// failure), the host's error and the step it failed at where the host
// failed, the count the 16-bit interface reports and, for a batch, the edit
// the refusal is about. The engine's layers above the text make it; the
// front end words it in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/host_error.h"

namespace quill::profile {

enum class Reason {
  done,           // the change was made: the new content is in place
  nothing_to_do,  // nothing to change, or a missing file that was not to be created
  nothing_to_remove,  // an edit that takes something away found nothing to take: the text is as it was

  // The edit itself can't be made; the file was left as it was.
  missing_argument,      // no file, or no key or value where the mode needs one
  empty_section_name,    // the section name is empty (under the rules)
  blank_section_name,    // the section name is only white space the rules drop around names
  empty_key,             // the key of a rename is empty (under the rules)
  empty_new_name,        // the new name of a rename is empty (under the rules)
  empty_value,           // an edit of a batch writes an empty value, which counts 0
  nothing_to_uncomment,  // no commented-out line of the key (with the value) to uncomment
  nothing_to_rename,     // the section, or the key in it, to rename is not there
  name_taken,            // a rename found its new name there already
  comment_begun,         // an insert would begin a line of the value with a comment mark
  held_limit,            // more lines were to be held in memory at once than the limit allows

  // The replacement of the file was refused or failed.
  no_lock,               // the writers of the file could not be serialised
  not_a_file,            // a directory, device, FIFO or the like
  not_writable,          // the user may not write the existing file
  other_links,           // the file has other names the rename would leave stale
  owner_not_kept,        // the new file could not be given the old owner and group
  attribute_not_copied,  // an extended attribute or the access list could not be kept
  content_not_written,   // the content writer gave up
  unsupported_encoding,  // UTF-32 text, which the engine does not keep
  text_not_valid,        // text not valid in its encoding (an odd byte of UTF-16): not kept
  not_encodable,         // the new text holds a character the file's encoding cannot hold
  replaced_meanwhile,    // another program put a new file under the name during the write
  changed_meanwhile,     // the old file changed during the write, or ended before its size
  directory_not_changeable,  // files can be made in the directory but not renamed or removed
  directory_not_flushed,     // the new content is in place, but the directory flush failed
  io_error,              // a host call failed
};

class Outcome {
 public:
  explicit Outcome(Reason why = Reason::io_error,
                   platform::HostError host = platform::HostError::none,
                   std::string named = {})
      : reason(why), error(host), encoding(std::move(named)) {}

  // A failed host call: its error and the step of the change it failed at.
  static Outcome host_failed(platform::HostError host, std::string_view at) {
    Outcome outcome(Reason::io_error, host);
    outcome.step = at;
    return outcome;
  }

  Reason reason = Reason::io_error;
  platform::HostError error = platform::HostError::none;  // the host's part, if any
  std::string_view step;  // the host call that failed ("sync", "rename", ...), if one did
  std::string encoding;   // the file's encoding, where the reason is about it
  // The count the 16-bit interface reports: as profile_write reports it,
  // 1 for a clean-up made; 0 on any refusal.
  std::int16_t count = 0;
  // Once the new content is written: the old file's size (-1 for a file
  // created) and the new content's, so a caller can tell a change that
  // removed or added bytes from a text written back as it was.
  long long old_size = -1;
  long long new_size = -1;
  // For a batch: the index of the edit the reason is about (an edit that
  // can't be made, or one the file's encoding or the held-lines limit
  // stopped); none when the reason is the file's or the host's.
  std::optional<std::size_t> failed_edit;
  // For comment_begun: the comment mark the line would begin with.
  char comment_mark = '\0';

  // The file is as the change leaves it: made, or nothing to do.
  bool ok() const {
    return reason == Reason::done || reason == Reason::nothing_to_do ||
           reason == Reason::nothing_to_remove;
  }
  Outcome& with_count(std::int16_t n) {
    count = n;
    return *this;
  }
};

}  // namespace quill::profile
