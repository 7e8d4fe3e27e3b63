#include "profile/edit_batch.h"

#include <cstring>
#include <functional>
#include <memory>

#include "platform/path.h"
#include "platform/text_input.h"
#include "platform/text_output.h"
#include "profile/file_replacement.h"
#include "profile/rewrite.h"
#include "profile/text_conventions.h"
#include "profile/writer.h"

namespace quill::profile {

namespace {

using platform::FileHandle;
using platform::FileSystem;
using platform::PathKind;
using platform::TextInput;
using platform::TextOutput;

// What a content writer made of the old content.
enum class NewContent { written, unchanged, abandoned };

// Writes the new content of a profile from its old one; old is null when
// the profile is missing.
using ContentWriter = std::function<NewContent(TextInput* old, TextOutput& out)>;

enum class Replaced { done, unchanged, abandoned, failed };

// The one replacement of a batch: under the writers' lock, the writer turns
// the old content into the new file, which then replaces the profile (or
// creates it). Unchanged or abandoned content leaves the profile as it was.
Replaced replace_with_content(FileSystem& fs, const char* file, const ContentWriter& writer) {
  FileReplacement replacement(fs);
  PathKind kind = replacement.prepare(file);
  if (kind != PathKind::missing && kind != PathKind::regular) return Replaced::failed;
  TextInput* old = nullptr;
  if (kind == PathKind::regular && !(old = replacement.open_old())) return Replaced::failed;
  TextOutput* out = replacement.create_new();
  if (!out) return Replaced::failed;
  switch (writer(old, *out)) {
    case NewContent::unchanged:
      return Replaced::unchanged;
    case NewContent::abandoned:
      return Replaced::abandoned;
    case NewContent::written:
      break;
  }
  bool placed = kind == PathKind::regular ? replacement.commit_replace() : replacement.commit_create();
  return placed ? Replaced::done : Replaced::failed;
}

// An unnamed scratch file, closed (and so gone) unless released to a reader.
class ScratchFile {
 public:
  explicit ScratchFile(FileSystem& fs) : fs_(fs) {}
  ~ScratchFile() {
    if (handle_.valid()) fs_.close(handle_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  bool create(const std::string& directory) {
    handle_ = fs_.create_scratch(directory);
    return handle_.valid();
  }
  bool valid() const { return handle_.valid(); }
  FileHandle handle() const { return handle_; }
  // Takes over an open scratch file (none when invalid).
  void take(FileHandle file) {
    if (handle_.valid()) fs_.close(handle_);
    handle_ = file;
  }
  FileHandle release() {
    FileHandle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  FileSystem& fs_;
  FileHandle handle_;
};

const char* text_or_null(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// Runs the edits one after the other. Every edit but the last writes into
// an unnamed scratch file, which the next one reads; the last writes the
// new file itself. Two scratch files take turns, so at most two intermediate
// texts exist at once, and none outlives the run.
class Chain {
 public:
  Chain(FileSystem& fs, const std::vector<Edit>& edits, std::string scratch_directory)
      : fs_(fs), edits_(edits), scratch_directory_(std::move(scratch_directory)) {}

  NewContent run(TextInput* old, TextOutput& final_out) {
    TextInput* current = old;  // the text so far; null while the profile is missing
    std::unique_ptr<TextInput> held;  // reads current when it is a scratch file
    ScratchFile spare(fs_);           // the scratch file the next edit writes
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      const Edit& edit = edits_[i];
      bool last = i + 1 == edits_.size();
      const char* key = text_or_null(edit.key);
      const char* value = text_or_null(edit.value);
      std::optional<std::uint8_t> mode = settled_mode(edit.mode, edit.section.c_str(), key, value);
      if (!mode) return edit_failed(i);
      if (!current && !is_adding_mode(*mode)) {
        // Nothing to comment or delete in a missing profile; nothing is created.
        if (missing_file_result(*mode) == 0) return edit_failed(i);
        if (last) return NewContent::unchanged;
        continue;
      }

      std::optional<TextOutput> scratch_out;
      TextOutput* out = &final_out;
      if (!last) {
        if (!spare.valid() && !spare.create(scratch_directory_)) return host_failed();
        if (!fs_.rewind(spare.handle())) return host_failed();
        scratch_out.emplace(fs_, spare.handle());
        out = &*scratch_out;
      }

      std::int16_t result;
      if (!current) {
        write_new_profile(*out, *mode, edit.section.c_str(), key, value);
        result = saturated_count(std::strlen(value));
      } else {
        RewriteOutcome outcome = rewrite(*current, *out, *mode, edit.section.c_str(), key, value);
        if (current != old && current->failed()) return host_failed();
        result = outcome.complete ? outcome.result_count : std::int16_t{0};
      }
      if (result == 0) return edit_failed(i);
      if (last) return NewContent::written;

      // The text just written is read next; the one just read is
      // overwritten after that, so its pages are used again.
      if (!scratch_out->flush() || !fs_.cut_at_position(spare.handle()) ||
          !fs_.rewind(spare.handle()))
        return host_failed();
      scratch_out.reset();
      FileHandle read_before = held ? held->release() : FileHandle{};
      if (!held) held = std::make_unique<TextInput>(fs_);
      held->adopt(spare.release());
      spare.take(read_before);
      current = held.get();
    }
    return NewContent::unchanged;  // an empty batch
  }

  const BatchOutcome& outcome() const { return outcome_; }

 private:
  NewContent edit_failed(std::size_t index) {
    outcome_ = {BatchOutcome::Status::edit_failed, index};
    return NewContent::abandoned;
  }
  NewContent host_failed() {
    outcome_ = {BatchOutcome::Status::not_replaced, 0};
    return NewContent::abandoned;
  }

  FileSystem& fs_;
  const std::vector<Edit>& edits_;
  std::string scratch_directory_;
  BatchOutcome outcome_;
};

}  // namespace

BatchOutcome apply_edits(FileSystem& fs, const char* file, const std::vector<Edit>& edits) {
  if (!file || !*file) return {BatchOutcome::Status::not_replaced, 0};
  if (edits.empty()) return {};
  Chain chain(fs, edits, platform::directory_part(file));
  Replaced replaced = replace_with_content(
      fs, file, [&](TextInput* old, TextOutput& out) { return chain.run(old, out); });
  switch (replaced) {
    case Replaced::done:
    case Replaced::unchanged:
      return {};
    case Replaced::abandoned:
      return chain.outcome();
    case Replaced::failed:
      break;
  }
  return {BatchOutcome::Status::not_replaced, 0};
}

}  // namespace quill::profile
