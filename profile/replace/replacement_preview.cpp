#include "profile/replace/replacement_preview.h"

#include <utility>

#include "platform/path.h"
#include "platform/temporary_directory.h"
#include "platform/text_output.h"
#include "profile/text/byte_source.h"
#include "profile/text/file_encoding.h"
#include "profile/text/text_conventions.h"

namespace quill::profile {

namespace {

using platform::FileHandle;
using platform::HostError;

Outcome because(Reason reason, HostError error = HostError::none) {
  return Outcome(reason, error);
}

// The whole content of an open file; false on a read error.
bool read_whole(platform::FileSystem& fs, const FileHandle& file, std::string& text) {
  char block[64 * 1024];
  for (;;) {
    long n = fs.read(file, block, sizeof block);
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string ReplacementPreview::scratch_directory(const std::string&) const {
  return platform::temporary_directory();
}

Outcome ReplacementPreview::replace(platform::FileSystem& fs, const std::string& path,
                                           WhenMissing when_missing,
                                           const ContentWriter& write) {
  texts_.reset();
  Texts texts;
  Outcome outcome = because(Reason::done);
  FileHandle file = fs.open_read(path);
  if (!file.valid()) {
    // Something that is there but cannot be read (a directory, a file
    // without the right to read it) can't be previewed.
    if (fs.exists(path.c_str())) return because(Reason::io_error, HostError::other);
    if (when_missing == WhenMissing::leave) return because(Reason::nothing_to_do);
    std::string directory = platform::directory_part(path);
    if (!directory.empty() && !fs.exists(directory.c_str()))
      return because(Reason::io_error, HostError::not_found);
    platform::TextOutput out(texts.new_text);
    if (!write(nullptr, out)) return because(Reason::content_not_written);
    if (!out.flush()) return because(Reason::io_error, out.error());
  } else {
    if (fs.regular_size(file) < 0) return because(Reason::not_a_file);
    std::string old_text;
    if (!read_whole(fs, file, old_text)) return because(Reason::io_error, HostError::other);
    // The diff is of the bytes as they lie: text in UTF-16 or UTF-32 is not
    // shown so (a real change of a UTF-16 file is made all the same).
    FileEncoding by_mark;
    if (encoding_by_mark(std::string_view(old_text).substr(0, mark_bytes), by_mark) &&
        by_mark.kind != FileEncoding::Kind::utf8)
      return Outcome(Reason::unsupported_encoding, HostError::none, by_mark.name());
    if (HostError e = fs.rewind(file); !platform::succeeded(e))
      return because(Reason::io_error, e);
    FileBytes input(fs, file);
    platform::TextOutput out(texts.new_text);
    if (!write(&input, out)) return because(Reason::content_not_written);
    if (!out.flush()) return because(Reason::io_error, out.error());
    if (input.failed()) return because(Reason::io_error, HostError::other);
    outcome.old_size = static_cast<long long>(old_text.size());
    texts.old_text = std::move(old_text);
  }
  outcome.new_size = static_cast<long long>(texts.new_text.size());
  texts_ = std::move(texts);
  return outcome;
}

}  // namespace quill::profile
