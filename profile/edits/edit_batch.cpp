#include "profile/edits/edit_batch.h"

#include <cstring>
#include <optional>

#include "platform/text_output.h"
#include "profile/edits/counting_line.h"
#include "profile/replace/file_replacement.h"
#include "profile/edits/one_pass_batch.h"
#include "profile/pass/editor.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/text/text_conventions.h"
#include "profile/edits/writer.h"

namespace quill::profile {

namespace {

using platform::FileHandle;
using platform::FileSystem;
using platform::succeeded;
using platform::TextOutput;

// What a content writer made of the old content.
enum class NewContent { written, unchanged, abandoned };

// An unnamed scratch file, closed (and so gone) with this object.
class ScratchFile {
 public:
  explicit ScratchFile(FileSystem& fs) : fs_(fs) {}
  ~ScratchFile() {
    if (handle_.valid()) (void)fs_.close(handle_);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  platform::HostError create(const std::string& directory) {
    platform::HostResult<FileHandle> created = fs_.create_scratch(directory);
    if (created.ok()) handle_ = std::move(created.value);
    return created.error;
  }
  bool valid() const { return handle_.valid(); }
  const FileHandle& handle() const { return handle_; }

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
  Chain(FileSystem& fs, const std::vector<Edit>& edits, std::string scratch_directory,
        NameRules rules)
      : fs_(fs), edits_(edits), scratch_directory_(std::move(scratch_directory)), rules_(rules) {}

  NewContent run(ByteSource* old, TextOutput& final_out) {
    ByteSource* current = old;  // the text so far; null while the profile is missing
    PhysicalLines lines(fs_);   // reads current
    if (current && !open_for_edit(*current, lines, 0))
      return host_failed(platform::HostError::other, "read");
    ScratchFile scratch[2] = {ScratchFile(fs_), ScratchFile(fs_)};
    std::size_t next_scratch = 0;     // the one the next edit writes
    std::optional<FileBytes> written;  // the bytes of the one written last
    for (std::size_t i = 0; i < edits_.size(); ++i) {
      const Edit& edit = edits_[i];
      bool last = i + 1 == edits_.size();
      const char* key = text_or_null(edit.key);
      const char* value = text_or_null(edit.value);
      std::optional<Mode> mode =
          settled_mode(edit.mode, edit.section.c_str(), key, value, rules_);
      if (!mode)
        return edit_failed(i, Outcome(unsettled_reason(edit.mode, edit.section.c_str(), key,
                                                       value, rules_)));
      if (!current && !editor_for(*mode).adds_missing) {
        // Nothing to comment or delete in a missing profile; nothing is created.
        if (missing_file_result(*mode) == 0) return edit_failed(i, Outcome(declined_reason(*mode)));
        if (last) return NewContent::unchanged;
        continue;
      }

      std::optional<TextOutput> scratch_out;
      TextOutput* out = &final_out;
      ScratchFile& spare = scratch[next_scratch];
      if (!last) {
        if (!spare.valid())
          if (platform::HostError e = spare.create(scratch_directory_); !succeeded(e))
            return host_failed(e, "create scratch");
        if (platform::HostError e = fs_.rewind(spare.handle()); !succeeded(e))
          return host_failed(e, "rewind scratch");
        scratch_out.emplace(fs_, spare.handle());
        // The text stays UTF-8 until the last edit, but the edit that brings
        // in what the file's encoding cannot hold fails, as it would alone.
        if (final_out.codec()) scratch_out->hold_only_what(*final_out.codec());
        out = &*scratch_out;
      }

      std::int16_t result;
      if (!current) {
        write_new_profile(*out, *mode, edit.section.c_str(), key, value, rules_);
        result = saturated_count(std::strlen(value));
      } else {
        Outcome made = outcome_of_rewrite(
            *mode, rewrite_text(lines, *out, *mode, edit.section.c_str(), key, value, rules_, {},
                                counting_));
        // A read error cuts the text short: no edit is judged on part of it.
        if (lines.failed()) return host_failed(platform::HostError::other, "read");
        if (made.reason != Reason::done) return edit_failed(i, std::move(made));
        result = made.count;
      }
      // The text is whole once flushed: one that ends inside a character
      // fails the edit that brought it in, as that edit would fail alone.
      const bool flushed = out->flush();
      if (out->unencodable()) return edit_unencodable(i, *final_out.codec());
      // What counts 0 here wrote an empty value: a failure, as it reports alone.
      if (result == 0) return edit_failed(i, Outcome(Reason::empty_value));
      if (last) return NewContent::written;

      // The text just written is read next; the one just read is
      // overwritten after that, so its pages are used again.
      if (!flushed) return host_failed(scratch_out->error(), "write scratch");
      if (platform::HostError e = fs_.cut_at_position(spare.handle()); !succeeded(e))
        return host_failed(e, "cut scratch");
      if (!scratch_out->holds_all_written())
        return host_failed(platform::HostError::other, "write scratch");
      if (platform::HostError e = fs_.rewind(spare.handle()); !succeeded(e))
        return host_failed(e, "rewind scratch");
      const long long scratch_size = scratch_out->size();
      scratch_out.reset();
      written.emplace(fs_, spare.handle(), scratch_size);
      current = &*written;
      if (!open_for_edit(*current, lines, i + 1))
        return host_failed(platform::HostError::other, "read");
      next_scratch = 1 - next_scratch;
    }
    return NewContent::unchanged;  // an empty batch
  }

  const Outcome& outcome() const { return outcome_; }

 private:
  // Opens lines on current for the edit at index; where that edit must find
  // the line of its key that counts (counting_), current is held in memory
  // first. False when current could not be read.
  bool open_for_edit(ByteSource& current, PhysicalLines& lines, std::size_t index) {
    counting_ = {};
    if (index < edits_.size()) {
      const Edit& edit = edits_[index];
      std::optional<Mode> mode = settled_mode(edit.mode, edit.section.c_str(),
                                              text_or_null(edit.key), text_or_null(edit.value),
                                              rules_);
      if (mode && needs_counting_line(editor_for(*mode), rules_) && current.rereadable()) {
        std::optional<CountingLine> found =
            counting_line_of(current, edit.section.c_str(), text_or_null(edit.key), rules_);
        if (!found) return false;
        counting_ = *found;
        lines.open(current);
        return true;
      }
      if (mode && needs_counting_line(editor_for(*mode), rules_)) {
        held_ = all_bytes_of(current);
        if (current.failed()) return false;
        lines.open(held_bytes_.emplace(held_));
        counting_ =
            counting_line_in(held_, edit.section.c_str(), text_or_null(edit.key), rules_);
        return true;
      }
    }
    lines.open(current);
    return true;
  }

  NewContent edit_failed(std::size_t index, Outcome why) {
    outcome_ = std::move(why);
    outcome_.failed_edit = index;
    return NewContent::abandoned;
  }
  NewContent edit_unencodable(std::size_t index, const platform::TextCodec& codec) {
    return edit_failed(index, Outcome(Reason::not_encodable, platform::HostError::none,
                                      codec.name()));
  }
  NewContent host_failed(platform::HostError error, std::string_view step) {
    outcome_ = Outcome::host_failed(error, step);
    return NewContent::abandoned;
  }

  std::string held_;  // the text an edit reads, where it finds the line that counts
  std::optional<MemoryBytes> held_bytes_;
  CountingLine counting_;  // the line the next edit changes
  FileSystem& fs_;
  const std::vector<Edit>& edits_;
  std::string scratch_directory_;
  NameRules rules_;
  // Until an edit fails: done, and nothing changed unless the last edit writes.
  Outcome outcome_{Reason::nothing_to_do};
};

// The outcome of a batch on a missing profile when no edit adds anything:
// as one by one, each edit finds nothing to change, and nothing is created.
Outcome outcome_on_missing_profile(const std::vector<Edit>& edits, NameRules rules) {
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const Edit& edit = edits[i];
    const char* key = text_or_null(edit.key);
    const char* value = text_or_null(edit.value);
    std::optional<Mode> mode = settled_mode(edit.mode, edit.section.c_str(), key, value, rules);
    if (!mode || missing_file_result(*mode) == 0) {
      Outcome failed(mode ? Outcome(declined_reason(*mode))
                          : Outcome(unsettled_reason(edit.mode, edit.section.c_str(), key,
                                                     value, rules)));
      failed.failed_edit = i;
      return failed;
    }
  }
  return Outcome(Reason::nothing_to_do);
}

// True when some edit adds a key line, so a missing profile is created.
bool adds_anything(const std::vector<Edit>& edits, NameRules rules) {
  for (const Edit& edit : edits) {
    std::optional<Mode> mode = settled_mode(
        edit.mode, edit.section.c_str(), text_or_null(edit.key), text_or_null(edit.value), rules);
    if (mode && editor_for(*mode).adds_missing) return true;
  }
  return false;
}

// How a replacement of the batch ends; not_written tells why its content
// was not written, where it was not.
template <typename NotWritten>
Outcome outcome_of(const Outcome& replaced, const std::vector<Edit>& edits, NameRules rules,
                   NotWritten&& not_written) {
  switch (replaced.reason) {
    case Reason::done:
      return Outcome(Reason::done);
    case Reason::nothing_to_do:
      return outcome_on_missing_profile(edits, rules);
    case Reason::content_not_written:
      return not_written();
    default:
      return replaced;
  }
}

// How a replacement whose content the chain wrote ends. An edit that failed
// is the chain's to tell, whatever the replacement made of the content it
// gave up (one the encoding cannot hold shows as such there too).
Outcome outcome_of_chain(const Outcome& replaced, const Chain& chain,
                         const std::vector<Edit>& edits, NameRules rules) {
  if (chain.outcome().failed_edit) return chain.outcome();
  return outcome_of(replaced, edits, rules, [&] { return chain.outcome(); });
}

// The batch made edit by edit: a full pass over the text for each, the
// final text carried out by replacer.
Outcome apply_by_chain(FileSystem& fs, const char* file, const std::vector<Edit>& edits,
                       NameRules rules, Replacer& replacer) {
  Chain chain(fs, edits, replacer.scratch_directory(file), rules);
  WhenMissing when_missing = adds_anything(edits, rules) ? WhenMissing::create : WhenMissing::leave;
  // Content left unchanged is not written: the profile stays as it was.
  Outcome replaced =
      replacer.replace(fs, file, when_missing, [&](ByteSource* old, TextOutput& out) {
        return chain.run(old, out) == NewContent::written;
      });
  return outcome_of_chain(replaced, chain, edits, rules);
}

}  // namespace

Outcome apply_edits(FileSystem& fs, const char* file, const std::vector<Edit>& edits,
                    NameRules rules, Replacer& replacer) {
  if (!file || !*file) return Outcome(Reason::not_a_file);
  if (edits.empty()) return Outcome(Reason::done);
  std::optional<OnePassBatch> one_pass = OnePassBatch::plan(edits, rules);
  if (!one_pass) return apply_by_chain(fs, file, edits, rules, replacer);
  // A missing profile is made edit by edit (each edit's text is small);
  // where the pass finds it can't be shown to give the same bytes, the new
  // file is dropped and the batch made edit by edit from the start.
  Chain chain(fs, edits, replacer.scratch_directory(file), rules);
  bool by_chain = false;
  bool read_failed = false;
  WhenMissing when_missing = adds_anything(edits, rules) ? WhenMissing::create : WhenMissing::leave;
  Outcome replaced =
      replacer.replace(fs, file, when_missing, [&](ByteSource* old, TextOutput& out) {
        if (!old) {
          by_chain = true;
          return chain.run(old, out) == NewContent::written;
        }
        switch (one_pass->run(fs, *old, out)) {
          case OnePassBatch::Result::written:
            return true;
          case OnePassBatch::Result::needs_chain:
            break;
          case OnePassBatch::Result::read_failed:
            read_failed = true;
            return false;
        }
        return false;
      });
  if (by_chain) return outcome_of_chain(replaced, chain, edits, rules);
  return outcome_of(replaced, edits, rules, [&]() -> Outcome {
    if (read_failed) return Outcome::host_failed(platform::HostError::other, "read");
    return apply_by_chain(fs, file, edits, rules, replacer);
  });
}

Outcome apply_edits_one_by_one(FileSystem& fs, const char* file, const std::vector<Edit>& edits,
                               NameRules rules) {
  if (!file || !*file) return Outcome(Reason::not_a_file);
  if (edits.empty()) return Outcome(Reason::done);
  return apply_by_chain(fs, file, edits, rules, file_replacer());
}

}  // namespace quill::profile
