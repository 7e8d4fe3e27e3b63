#include "profile/replace/replacement_preview.h"

#include <memory>
#include <string_view>
#include <utility>

#include "platform/path.h"
#include "platform/temporary_directory.h"
#include "platform/text_output.h"
#include "profile/text/byte_source.h"
#include "profile/text/file_encoding.h"
#include "profile/text/text_conventions.h"
#include "profile/text/text_source.h"

namespace quill::profile {

namespace {

using platform::FileHandle;
using platform::HostError;

Outcome because(Reason reason, HostError error = HostError::none) {
  return Outcome(reason, error);
}

// The whole content of an open file; false on a read error.
bool read_whole(platform::FileSystem& fs, const FileHandle& file, std::string& bytes) {
  char block[64 * 1024];
  for (;;) {
    long n = fs.read(file, block, sizeof block);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(block, static_cast<std::size_t>(n));
  }
}

// The text a source hands on, whole.
std::string all_text(ByteSource& source) {
  std::string text;
  char block[64 * 1024];
  for (long n; (n = source.read(block, sizeof block)) > 0;)
    text.append(block, static_cast<std::size_t>(n));
  return text;
}

// The text of bytes in encoding, in UTF-8.
std::string text_of(std::string_view bytes, const FileEncoding& encoding) {
  if (!encoding.codec) return std::string(bytes);
  std::string text;
  std::unique_ptr<platform::TextDecoder> decoder = encoding.codec->decoder();
  decoder->decode(bytes, text);
  decoder->finish(text);
  return text;
}

// Runs the writer into bytes in encoding, as the replacement writes the
// new file; its outcome, replaced when the bytes are whole.
Outcome write_new_bytes(ByteSource* old, const ContentWriter& write, const FileEncoding& encoding,
                        std::string& bytes) {
  platform::TextOutput out(bytes);
  if (encoding.codec) out.encode_in(*encoding.codec);
  const bool made = write(old, out);
  const bool flushed = made && out.flush();
  if (out.unencodable()) return Outcome(Reason::not_encodable, HostError::none, encoding.name());
  if (!made) return because(Reason::content_not_written);
  if (!flushed) return because(Reason::io_error, out.error());
  if (old && old->failed()) return because(Reason::io_error, HostError::other);
  return because(Reason::done);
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
  std::string new_bytes;
  FileEncoding encoding;
  Outcome outcome = because(Reason::done);
  FileHandle file = std::move(fs.open_read(path).value);
  if (!file.valid()) {
    // Something that is there but cannot be read (a directory, a file
    // without the right to read it) can't be previewed.
    if (fs.exists(path.c_str())) return because(Reason::io_error, HostError::other);
    if (when_missing == WhenMissing::leave) return because(Reason::nothing_to_do);
    std::string directory = platform::directory_part(path);
    if (!directory.empty() && !fs.exists(directory.c_str()))
      return because(Reason::io_error, HostError::not_found);
    encoding = new_file_encoding(fs.new_text_code_page());
    if (Outcome written = write_new_bytes(nullptr, write, encoding, new_bytes); !written.ok())
      return written;
  } else {
    if (fs.regular_size(file) < 0) return because(Reason::not_a_file);
    std::string old_bytes;
    if (!read_whole(fs, file, old_bytes)) return because(Reason::io_error, HostError::other);
    if (HostError e = fs.rewind(file); !platform::succeeded(e))
      return because(Reason::io_error, e);
    // The old text is read, and the new one made, in the encoding the
    // file's first bytes tell, through the text source the replacement
    // reads; text it does not keep is refused as there.
    FileBytes bytes(fs, file);
    TextSource input(bytes, MarklessRule::for_profiles(fs));
    encoding = input.encoding();
    if (!encoding.supported())
      return Outcome(Reason::unsupported_encoding, HostError::none, encoding.name());
    if (encoding.kind == FileEncoding::Kind::utf16 && old_bytes.size() % 2 != 0)
      return Outcome(Reason::text_not_valid, HostError::none, encoding.name());
    if (Outcome written = write_new_bytes(&input.text(), write, encoding, new_bytes); !written.ok())
      return written;
    if (input.broken()) return Outcome(Reason::text_not_valid, HostError::none, encoding.name());
    // The text shown is the one the same source gives of the old bytes.
    MemoryBytes held(old_bytes);
    TextSource old_text(held, MarklessRule::for_profiles(fs));
    texts.old_text = all_text(old_text.text());
    outcome.old_size = static_cast<long long>(old_bytes.size());
    if (*texts.old_text != old_bytes) texts.encoding = encoding.name();
  }
  outcome.new_size = static_cast<long long>(new_bytes.size());
  texts.new_text = text_of(new_bytes, encoding);
  if (texts.new_text != new_bytes) texts.encoding = encoding.name();
  texts_ = std::move(texts);
  return outcome;
}

}  // namespace quill::profile
