// A replacement that changes nothing: it reads the file as it is, through
// the same text source as the replacement (so in the same encoding, with
// the same refusals), and runs the content writer into a comparison with
// the old text instead of a new file: the new text, made in the file's
// encoding as the replacement makes it and read back in UTF-8, is compared
// with the old text read alongside, as it is made, and what would change
// is kept as the hunks of a unified diff (streamed_diff.h). Memory is
// bounded by those hunks, not by the file; text the writer copies as it
// lies is passed over unread once the two texts are in step. It takes no
// lock and makes no file beside the profile (the steps of a batch keep
// their scratch files in the host's temporary directory), so it works on a
// file the user may only read; what the host would refuse only when the
// file is replaced (rights, owner, links, disk space) it cannot foresee.
#pragma once

#include <optional>
#include <string>

#include "profile/replace/file_replacement.h"

namespace quill::profile {

class ReplacementPreview final : public Replacer {
 public:
  struct Change {
    bool old_file = true;  // false for a file that would be created
    // The hunks from the old text to the new, in UTF-8; empty where the
    // texts are the same.
    std::string hunks;
    // The file's encoding where its bytes, old or new, are not this text
    // (UTF-16; a code page, for text beyond ASCII): "UTF-16 LE", "code page
    // 1252"; empty where they are.
    std::string encoding;
  };

  // As replace_file would end, as far as reading the file tells: replaced
  // once the writer has made the whole new text, nothing_to_do for a
  // missing file that is not to be created, not_a_file, unsupported_encoding,
  // text_not_valid or io_error for a file that cannot be read as the
  // replacement reads it; content_not_written when the writer gives up,
  // not_encodable when the file's encoding cannot hold the new text. The
  // sizes are of the file's bytes, old and new. The file is not touched in
  // any case.
  Outcome replace(platform::FileSystem& fs, const std::string& path,
                         WhenMissing when_missing, const ContentWriter& write) override;

  // The host's temporary directory.
  std::string scratch_directory(const std::string& path) const override;

  // The change of the last replacement that came to replaced; none before.
  const std::optional<Change>& change() const { return change_; }

 private:
  std::optional<Change> change_;
};

}  // namespace quill::profile
