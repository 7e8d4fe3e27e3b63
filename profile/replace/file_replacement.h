// Replacing a profile file whole, in one call. Under the lock of the file's
// directory, a new file (unnamed where the host can make one so) is given
// the old file's owner and group, then the new content, checked to be all
// there; then the old file's extended attributes and permission bits, in
// that order, as the host clears some of them on a change of owner or a
// write; it is flushed, its attributes read back, and it is renamed over
// the old file in one step once the old file is seen to be as it was when
// it was opened and the name to lead to it still. Until then the old file
// is untouched; on any failure the new file is dropped. The old text is
// read, and the new one written, in the encoding the old file's first
// bytes tell (file_encoding.h; a new file in the one the host gives new
// text files); text the encoding does not hold, or new text it cannot
// hold, fails the write. Writes the rename could not make
// faithfully (no lock, a file the user may not write, an owner that cannot
// be kept, other names of the file, an attribute that cannot be kept, text
// in an encoding the engine does not keep, a directory whose names cannot
// change) are refused before anything changes; a file another program put
// under the name meanwhile, or changed (its content, size, mode, owner,
// attributes or names, or a read of it that ended before its size), is
// left as that program left it.
#pragma once

#include <functional>
#include <string>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/outcome/outcome.h"
#include "profile/text/byte_source.h"

namespace quill::profile {

// Writes the new content to out given the old content's text in UTF-8 from
// its first byte (null when the file is being created); out makes the
// file's bytes of what it is given. False when it cannot be made whole.
// Called once, under the lock.
using ContentWriter = std::function<bool(ByteSource* old, platform::TextOutput& out)>;

enum class WhenMissing { create, leave };

// Replaces the file named path (symbolic links followed) with what write
// makes of it.
Outcome replace_file(platform::FileSystem& fs, const std::string& path,
                            WhenMissing when_missing, const ContentWriter& write);

// How the new content of a file is carried out: the writers take one, so the
// same change can replace the file or only be looked at (a preview).
class Replacer {
 public:
  // As replace_file.
  virtual Outcome replace(platform::FileSystem& fs, const std::string& path,
                                 WhenMissing when_missing, const ContentWriter& write) = 0;
  // Where the steps of a change to path keep their intermediate texts
  // (unnamed scratch files): beside the file, unless the replacer says
  // otherwise.
  virtual std::string scratch_directory(const std::string& path) const;

 protected:
  ~Replacer() = default;
};

// The replacer that replaces the file, through replace_file.
Replacer& file_replacer();

}  // namespace quill::profile
