#include "profile/replace/file_replacement.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/held_signals.h"
#include "platform/path.h"
#include "profile/text/file_encoding.h"
#include "profile/text/text_conventions.h"
#include "profile/text/text_source.h"

namespace quill::profile {

using platform::FileHandle;
using platform::FileSystem;
using platform::HostError;
using platform::NewFile;
using platform::PathKind;

namespace {

constexpr int max_link_hops = 40;

// The outcome for reason; with a host error, the step of the replacement
// the host failed at.
Outcome because(Reason reason, HostError error = HostError::none, std::string_view step = {}) {
  Outcome outcome(reason, error);
  outcome.step = step;
  return outcome;
}

Outcome io_error(HostError error, std::string_view step) {
  return because(Reason::io_error, error, step);
}

// The file to replace: a name in a directory whose lock is held.
struct Target {
  FileHandle directory;  // open and locked
  std::string name;
  PathKind kind = PathKind::unknown;
};

// Works out the file path names, under the lock of the directory it is in:
// each symbolic link is read with its own directory locked, and the file
// found last is the one written, in the directory that stays locked.
Outcome locate(FileSystem& fs, std::string path, WhenMissing when_missing,
                      Target& target) {
  for (int hop = 0; hop <= max_link_hops; ++hop) {
    std::string directory = platform::directory_part(path);
    std::string name = path.substr(directory.size());
    if (name.empty()) return because(Reason::not_a_file);
    auto lock = fs.lock_directory(directory);
    if (!lock.ok()) {
      // A missing directory holds no file: there is nothing to change.
      if (lock.error == HostError::not_found && when_missing == WhenMissing::leave)
        return because(Reason::nothing_to_do);
      if (lock.error == HostError::not_found && hop > 0) return because(Reason::not_a_file);
      return lock.error == HostError::not_found ? io_error(lock.error, "lock")
                                                : because(Reason::no_lock, lock.error, "lock");
    }
    platform::DirectoryEntry entry = fs.look_at(lock.value, name);
    if (entry.kind == PathKind::link && !entry.may_follow)
      return io_error(HostError::permission, "follow link");
    if (entry.kind == PathKind::missing && hop > 0) {
      // A link that leads nowhere is not followed to create a file.
      return when_missing == WhenMissing::leave ? because(Reason::nothing_to_do)
                                                : because(Reason::not_a_file);
    }
    if (entry.kind == PathKind::link) {
      path = platform::path_from(directory, entry.link_target);
      continue;  // this directory's lock goes with its handle
    }
    target.directory = std::move(lock.value);
    target.name = std::move(name);
    target.kind = entry.kind;
    return because(Reason::done);
  }
  return io_error(HostError::other, "follow link");  // a loop of links
}

// The new file until it is committed: dropped, with any name it got, when
// the replacement fails.
class PendingFile {
 public:
  PendingFile(FileSystem& fs, const FileHandle& directory, NewFile file)
      : fs_(fs), directory_(directory), file_(std::move(file)) {}
  ~PendingFile() {
    if (!committed_ && !file_.name.empty()) (void)fs_.remove(directory_, file_.name);
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  NewFile& file() { return file_; }
  const FileHandle& handle() const { return file_.handle; }
  void committed() { committed_ = true; }

 private:
  FileSystem& fs_;
  const FileHandle& directory_;
  NewFile file_;
  bool committed_ = false;
};

// Writes the content through a buffered output, in the file's encoding,
// and flushes it; the new file must then hold exactly the bytes the writer
// produced, whose number goes to written.
Outcome write_content(FileSystem& fs, PendingFile& pending, ByteSource* old,
                             const ContentWriter& write, const FileEncoding& encoding,
                             long long& written) {
  platform::TextOutput out(fs, pending.handle());
  if (encoding.codec) out.encode_in(*encoding.codec);
  // Where the host can, the new file shares the old one's unchanged blocks.
  if (old && old->file()) out.share_blocks_of(*old->file(), old);
  const bool made = write(old, out);
  const bool flushed = made && out.flush();
  if (out.unencodable()) return Outcome(Reason::not_encodable, HostError::none, encoding.name());
  if (!made) return because(Reason::content_not_written);
  if (!flushed) {
    // The blocks shared or copied at the flush may have failed for an old
    // file cut meanwhile: its size now tells (and the source notes it).
    if (old) (void)old->size();
    return io_error(out.error(), "write");
  }
  if (old && old->failed()) return io_error(HostError::other, "read");
  if (!out.holds_all_written()) return io_error(out.error(), "write");
  written = out.size();
  return because(Reason::done);
}

// An outcome once the content is written, with the sizes it came to.
Outcome sized(Outcome outcome, long long old_size, long long new_size) {
  outcome.old_size = old_size;
  outcome.new_size = new_size;
  return outcome;
}

Outcome create(FileSystem& fs, const Target& target, const ContentWriter& write) {
  // Where names can be made but not taken back, a failure would leave litter.
  if (fs.names_fixed(target.directory)) return because(Reason::directory_not_changeable);
  auto created = fs.create_file(target.directory);
  if (!created.ok()) return io_error(created.error, "create");
  PendingFile pending(fs, target.directory, std::move(created.value));
  long long new_size = 0;
  if (Outcome written = write_content(fs, pending, nullptr, write,
                                             new_file_encoding(fs.new_text_code_page()), new_size);
      !written.ok())
    return written;
  if (HostError e = fs.set_protection(pending.handle(), fs.default_protection()); !succeeded(e))
    return io_error(e, "set protection");
  if (HostError e = fs.sync(pending.handle()); !succeeded(e)) return io_error(e, "flush");
  // Never over a file that appeared meanwhile.
  if (HostError e = fs.name_new(target.directory, pending.file(), target.name); !succeeded(e))
    return io_error(e, "name");
  if (HostError e = fs.close(pending.file().handle); !succeeded(e)) return io_error(e, "close");
  pending.committed();
  if (HostError e = fs.sync_directory(target.directory); !succeeded(e))
    return sized(because(Reason::directory_not_flushed, e, "flush directory"), -1, new_size);
  return sized(because(Reason::done), -1, new_size);
}

Outcome replace_existing(FileSystem& fs, const Target& target, const ContentWriter& write) {
  // Opening the old file for writing is the rights check.
  auto old = fs.open_existing(target.directory, target.name);
  if (!old.ok())
    return old.error == HostError::permission ? because(Reason::not_writable, old.error, "open")
                                              : io_error(old.error, "open");
  auto facts = fs.facts(old.value);
  if (!facts.ok()) return io_error(facts.error, "read facts");
  if (!facts.value.regular) return because(Reason::not_a_file);
  if (facts.value.links > 1) return because(Reason::other_links);
  // The old text is read, and the new one written, in the encoding the old
  // file's first bytes tell; text the engine does not keep is refused.
  auto reading = fs.duplicate(old.value);
  if (!reading.ok()) return io_error(reading.error, "open");
  FileBytes bytes(fs, reading.value, facts.value.size);
  TextSource input(bytes, MarklessRule::for_profiles(fs));
  if (bytes.ended_early()) return because(Reason::changed_meanwhile);
  const FileEncoding& encoding = input.encoding();
  if (!encoding.supported())
    return Outcome(Reason::unsupported_encoding, HostError::none, encoding.name());
  if (encoding.kind == FileEncoding::Kind::utf16 && facts.value.size % 2 != 0)
    return Outcome(Reason::text_not_valid, HostError::none, encoding.name());
  // The rename and the removal of a failed new file both need this.
  if (fs.names_fixed(target.directory)) return because(Reason::directory_not_changeable);

  auto created = fs.create_file(target.directory);
  if (!created.ok()) return io_error(created.error, "create");
  PendingFile pending(fs, target.directory, std::move(created.value));
  // The owner first: a change of owner clears set-id bits and capabilities.
  if (HostError e = fs.set_owner(pending.handle(), facts.value.owner, facts.value.group);
      !succeeded(e))
    return e == HostError::permission ? because(Reason::owner_not_kept, e, "set owner")
                                      : io_error(e, "set owner");

  long long new_size = 0;
  {
    Outcome written = write_content(fs, pending, &input.text(), write, encoding, new_size);
    (void)fs.close(reading.value);
    // Whatever failed after a read ended short of the size seen failed for it.
    if (bytes.ended_early()) return because(Reason::changed_meanwhile);
    if (!written.ok()) return written;
    // Bytes that are no text in the encoding would not come back as they were.
    if (input.broken()) return Outcome(Reason::text_not_valid, HostError::none, encoding.name());
  }
  // Attributes once the content is in: the first write to a file removes
  // its capabilities. The permission bits last, as writing clears set-id
  // bits; then all is flushed, and the attributes are read back.
  if (HostError e = fs.copy_extended_attributes(old.value, pending.handle()); !succeeded(e))
    return because(Reason::attribute_not_copied, e, "copy attributes");
  if (HostError e = fs.set_protection(pending.handle(), facts.value.protection); !succeeded(e))
    return io_error(e, "set protection");
  if (HostError e = fs.sync(pending.handle()); !succeeded(e)) return io_error(e, "flush");
  // The old file must be as it was when it was opened: what another program
  // wrote to it or cut off, or changed of its mode, owner, attributes or
  // names meanwhile (the change time covers the attributes), the rename
  // would undo. An attribute that no longer matches may be one it set.
  auto changed_meanwhile = [&]() -> std::optional<Outcome> {
    auto now = fs.facts(old.value);
    if (!now.ok()) return io_error(now.error, "read facts");
    if (!(now.value == facts.value)) return because(Reason::changed_meanwhile);
    return std::nullopt;
  };
  auto same = fs.same_extended_attributes(old.value, pending.handle());
  if (!same.ok() || !same.value) {
    if (std::optional<Outcome> changed = changed_meanwhile()) return *changed;
    return same.ok() ? because(Reason::attribute_not_copied)
                     : because(Reason::attribute_not_copied, same.error, "compare attributes");
  }
  if (HostError e = fs.name_temporary(target.directory, pending.file()); !succeeded(e))
    return io_error(e, "name");
  if (HostError e = fs.close(pending.file().handle); !succeeded(e)) return io_error(e, "close");
  std::optional<Outcome> changed = changed_meanwhile();
  // The name must still lead to the file that was read: another program
  // may have put a file of its own there meanwhile, which is not ours to
  // replace. Checked while the old file is open, so its identity can't have
  // passed to another file.
  auto now = fs.identity(target.directory, target.name);
  if (!now.ok() && now.error != HostError::not_found) return io_error(now.error, "identify");
  if (!now.ok() || now.value != facts.value.id) return because(Reason::replaced_meanwhile);
  if (changed) return *changed;
  // Some hosts cannot rename over a file that is still open.
  old.value.reset();
  if (HostError e = fs.replace(target.directory, pending.file().name, target.name); !succeeded(e))
    return io_error(e, "rename");
  pending.committed();
  // The old content is gone now; a failed flush of the directory is still
  // reported, as the change might not outlast a power loss.
  if (HostError e = fs.sync_directory(target.directory); !succeeded(e))
    return sized(because(Reason::directory_not_flushed, e, "flush directory"), facts.value.size,
                 new_size);
  return sized(because(Reason::done), facts.value.size, new_size);
}

}  // namespace

Outcome replace_file(FileSystem& fs, const std::string& path, WhenMissing when_missing,
                            const ContentWriter& write) {
  Target target;
  if (Outcome located = locate(fs, path, when_missing, target);
      located.reason != Reason::done)
    return located;
  // Held from here, once the lock is ours, so a run waiting for another
  // writer can still be interrupted; released before the lock.
  platform::HeldSignals held;
  switch (target.kind) {
    case PathKind::missing:
      if (when_missing == WhenMissing::leave) return because(Reason::nothing_to_do);
      return create(fs, target, write);
    case PathKind::regular:
      return replace_existing(fs, target, write);
    case PathKind::other:
      return because(Reason::not_a_file);
    default:
      return io_error(HostError::other, "look");
  }
}

namespace {

class FileReplacer final : public Replacer {
 public:
  Outcome replace(FileSystem& fs, const std::string& path, WhenMissing when_missing,
                         const ContentWriter& write) override {
    return replace_file(fs, path, when_missing, write);
  }
};

}  // namespace

std::string Replacer::scratch_directory(const std::string& path) const {
  return platform::directory_part(path);
}

Replacer& file_replacer() {
  static FileReplacer replacer;
  return replacer;
}

}  // namespace quill::profile
