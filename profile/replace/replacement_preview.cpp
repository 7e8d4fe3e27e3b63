#include "profile/replace/replacement_preview.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/path.h"
#include "platform/temporary_directory.h"
#include "platform/text_output.h"
#include "profile/replace/streamed_diff.h"
#include "profile/text/byte_source.h"
#include "profile/text/file_encoding.h"
#include "profile/text/text_conventions.h"
#include "profile/text/text_source.h"

namespace quill::profile {

namespace {

using platform::FileHandle;
using platform::FileSystem;
using platform::HostError;

Outcome because(Reason reason, HostError error = HostError::none) {
  return Outcome(reason, error);
}

// Whether two byte streams, given in pieces as they come, are the same;
// only the one's bytes that the other has not reached yet are held.
class SameBytes {
 public:
  void first(std::string_view bytes) { take(bytes, 0); }
  void second(std::string_view bytes) { take(bytes, 1); }
  // Once both streams are whole.
  bool same() const { return same_ && held_.size() == at_; }

 private:
  void take(std::string_view bytes, int side) {
    if (!same_ || bytes.empty()) return;
    if (held_.size() == at_ || side == held_side_) {
      if (held_.size() == at_) held_.clear(), at_ = 0;
      held_.append(bytes);
      held_side_ = side;
      return;
    }
    std::size_t n = std::min(held_.size() - at_, bytes.size());
    if (std::memcmp(held_.data() + at_, bytes.data(), n) != 0) {
      same_ = false;
      held_.clear();
      at_ = 0;
      return;
    }
    at_ += n;
    bytes.remove_prefix(n);
    if (!bytes.empty()) {
      held_.assign(bytes);
      at_ = 0;
      held_side_ = side;
    }
  }

  std::string held_;
  std::size_t at_ = 0;
  int held_side_ = 0;
  bool same_ = true;
};

// The old file's bytes from its first on, read by their offsets, so the
// writer's own reading of the same file, from its position, goes on
// undisturbed. Bytes read are shown to seen, where there is one.
class OldFileBytes final : public ByteSource {
 public:
  OldFileBytes(FileSystem& fs, const FileHandle& file, SameBytes* seen)
      : fs_(fs), file_(file), size_(fs.regular_size(file)), seen_(seen) {}

  long read(char* buffer, std::size_t size) override {
    long n = fs_.read_at(file_, at_, buffer, size);
    if (n < 0) {
      note_failure();
      return -1;
    }
    at_ += n;
    if (seen_) seen_->first(std::string_view(buffer, static_cast<std::size_t>(n)));
    return n;
  }
  // As the writer's source (FileBytes) tells it.
  bool rereadable() override { return size_ > 0; }
  long read_at(long long offset, char* buffer, std::size_t size) override {
    return fs_.read_at(file_, offset, buffer, size);
  }
  long long size() override { return size_; }
  long copy_to(platform::TextOutput&, long long, std::size_t) override {
    return FileSystem::copy_unsupported;
  }

 private:
  FileSystem& fs_;
  const FileHandle& file_;
  long long size_;
  long long at_ = 0;
  SameBytes* seen_;
};

// A text read on to the diff, shown to seen as it goes.
class SeenText final : public StreamedBytes {
 public:
  SeenText(ByteSource& text, SameBytes& seen) : text_(text), seen_(seen) {}
  long read(char* buffer, std::size_t size) override {
    long n = text_.read(buffer, size);
    if (n < 0) note_failure();
    if (n > 0) seen_.second(std::string_view(buffer, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  ByteSource& text_;
  SameBytes& seen_;
};

// Where the writer's output goes: the file's bytes read back as text into
// the diff, and text copied from the old file as it lies, from the writer's
// buffer or inside the host, handed to the diff as the old text's own.
class NewText final : public platform::TextSink {
 public:
  NewText(FileSystem& fs, StreamedDiff& diff, const FileEncoding& encoding,
          const FileHandle* old_file, const ByteSource* old_text)
      : fs_(fs), diff_(diff), old_file_(old_file), old_text_(old_text) {
    if (encoding.codec) decoder_ = encoding.codec->decoder();
  }

  HostError write(std::string_view bytes) override {
    if (!decoder_) {
      diff_.add(bytes);
      return HostError::none;
    }
    text_.clear();
    decoder_->decode(bytes, text_);
    seen_.first(bytes);
    seen_.second(text_);
    diff_.add(text_);
    return HostError::none;
  }

  HostError write_from(std::string_view bytes, const void* origin, long long offset) override {
    if (decoder_ || !old_text_ || origin != old_text_) return write(bytes);
    diff_.add_known(bytes, offset);
    return HostError::none;
  }

  long copy(const FileHandle& in, long long offset, std::size_t size, char& last) override {
    if (decoder_ || !old_file_ || &in != old_file_) return FileSystem::copy_unsupported;
    long taken = diff_.add_unchanged(offset, size);
    if (taken != static_cast<long>(size)) return taken;
    if (fs_.read_at(in, offset + static_cast<long long>(size) - 1, &last, 1) != 1) return -1;
    return taken;
  }

  // The text is whole.
  void finish() {
    if (!decoder_) return;
    text_.clear();
    decoder_->finish(text_);
    seen_.second(text_);
    diff_.add(text_);
  }
  // Whether the file's bytes were the text itself.
  bool bytes_are_text() const { return !decoder_ || seen_.same(); }

 private:
  FileSystem& fs_;
  StreamedDiff& diff_;
  const FileHandle* old_file_;
  const ByteSource* old_text_;  // what the writer reads the old file's text from
  std::unique_ptr<platform::TextDecoder> decoder_;
  std::string text_;  // decoded, reused
  SameBytes seen_;
};

// Runs the writer into new_text in encoding, as the replacement writes the
// new file; its outcome, replaced when the text is whole.
Outcome write_new_text(ByteSource* old, const ContentWriter& write, const FileEncoding& encoding,
                       NewText& new_text, long long& size) {
  platform::TextOutput out(new_text);
  if (encoding.codec) out.encode_in(*encoding.codec);
  const bool made = write(old, out);
  const bool flushed = made && out.flush();
  if (out.unencodable()) return Outcome(Reason::not_encodable, HostError::none, encoding.name());
  if (!made) return because(Reason::content_not_written);
  if (!flushed) return because(Reason::io_error, out.error());
  if (old && old->failed()) return because(Reason::io_error, HostError::other);
  new_text.finish();
  size = out.size();
  return because(Reason::done);
}

}  // namespace

std::string ReplacementPreview::scratch_directory(const std::string&) const {
  return platform::temporary_directory();
}

Outcome ReplacementPreview::replace(platform::FileSystem& fs, const std::string& path,
                                           WhenMissing when_missing,
                                           const ContentWriter& write) {
  change_.reset();
  Change change;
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
    FileEncoding encoding = new_file_encoding(fs.new_text_code_page());
    StreamedDiff diff(nullptr);
    NewText new_text(fs, diff, encoding, nullptr, nullptr);
    if (Outcome written = write_new_text(nullptr, write, encoding, new_text, outcome.new_size);
        !written.ok())
      return written;
    diff.finish();
    change.old_file = false;
    change.hunks = diff.take_hunks();
    if (!new_text.bytes_are_text()) change.encoding = encoding.name();
    change_ = std::move(change);
    return outcome;
  }
  const long long old_size = fs.regular_size(file);
  if (old_size < 0) return because(Reason::not_a_file);
  // The new text is made from the file's text in the encoding its first
  // bytes tell, through the text source the replacement reads; text it does
  // not keep is refused as there.
  FileBytes bytes(fs, file);
  TextSource input(bytes, MarklessRule::for_profiles(fs));
  const FileEncoding encoding = input.encoding();
  if (!encoding.supported())
    return Outcome(Reason::unsupported_encoding, HostError::none, encoding.name());
  if (encoding.kind == FileEncoding::Kind::utf16 && old_size % 2 != 0)
    return Outcome(Reason::text_not_valid, HostError::none, encoding.name());
  // The old text it is compared with is the one the same source gives of
  // the file, read alongside by offset.
  SameBytes old_seen;
  OldFileBytes old_bytes(fs, file, encoding.codec ? &old_seen : nullptr);
  TextSource old_source(old_bytes, MarklessRule::for_profiles(fs));
  std::optional<SeenText> old_text;
  ByteSource* old = &old_source.text();
  if (encoding.codec) old = &old_text.emplace(*old, old_seen);
  StreamedDiff diff(old);
  NewText new_text(fs, diff, encoding, &file, &input.text());
  if (Outcome written = write_new_text(&input.text(), write, encoding, new_text, outcome.new_size);
      !written.ok())
    return written;
  if (input.broken()) return Outcome(Reason::text_not_valid, HostError::none, encoding.name());
  if (!diff.finish()) return because(Reason::io_error, HostError::other);
  outcome.old_size = old_size;
  change.hunks = diff.take_hunks();
  if (!new_text.bytes_are_text() || !old_seen.same()) change.encoding = encoding.name();
  change_ = std::move(change);
  return outcome;
}

}  // namespace quill::profile
