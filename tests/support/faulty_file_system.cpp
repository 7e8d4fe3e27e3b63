/*
 * Puts one chosen failure into a stream of real file operations. Each override here but
 * regular_size passes its name to fails, which logs the call and decides whether it is the one to
 * fail. A failing call returns its type's failure value without reaching the host, except close,
 * which still closes; the others go on through the base class. Methods this class does not
 * override, such as look_at, are not logged and do not count towards fail_at. The log and the
 * failed name last as long as the object, so a number picks the same call only while the order of
 * operations stays the same.
 */
#include "support/faulty_file_system.h"

namespace quill::test {

using platform::FileFacts;
using platform::FileHandle;
using platform::HostError;
using platform::HostResult;
using platform::NewFile;
using Base = ForwardingFileSystem;

// The name is logged before the choice is made, so the log's size is the 1-based number of the
// current call. With fail_at 3, the calls that bring the size to 1 and 2 go through and the one
// that brings it to 3 fails. The size is at least 1 here, which is why a fail_at of 0 matches no
// call.
bool FaultyFileSystem::fails(const char* name) {
  calls_.emplace_back(name);
  // With a name set, the count is ignored and the empty failed_call_ means that nothing has failed
  // yet. For the name "sync", the first sync fails and fills failed_call_, so a second sync goes
  // through to the host.
  bool chosen = fail_name_.empty() ? static_cast<int>(calls_.size()) == fail_at_
                                   : failed_call_.empty() && fail_name_ == name;
  if (!chosen) return false;
  failed_call_ = name;
  return true;
}

// A bool cannot carry injected_, so a failing call looks the same as a file that is not there.
bool FaultyFileSystem::exists(const char* path) { return !fails("exists") && Base::exists(path); }

HostResult<FileHandle> FaultyFileSystem::open_read(const std::string& path) {
  // The result type has to be spelled out, since it appears only in the helper's return type and
  // cannot be deduced from the lambda.
  return result_unless_failing<FileHandle>("open_read", [&] { return Base::open_read(path); });
}

long FaultyFileSystem::read(const FileHandle& file, char* buffer, std::size_t size) {
  // The injected error is lost here as well: whichever one was chosen, the caller gets only -1,
  // and the buffer is left untouched.
  if (fails("read")) return -1;
  return Base::read(file, buffer, size);
}

long FaultyFileSystem::read_at(const FileHandle& file, long long offset, char* buffer,
                               std::size_t size) {
  if (fails("read_at")) return -1;
  return Base::read_at(file, offset, buffer, size);
}

long long FaultyFileSystem::regular_size(const FileHandle& file) {
  // Does not go through fails, so asking for the size, or setting report_no_size, does not by
  // itself shift the number of a later call.
  if (report_no_size) return -1;
  return Base::regular_size(file);
}

platform::CopyResult FaultyFileSystem::copy_range(const FileHandle& from, long long offset,
                                                  const FileHandle& to, std::size_t size) {
  if (fails("copy_range")) {
    // Only error is filled in; as the host is not called, nothing has been copied into the target
    // file.
    platform::CopyResult failed;
    failed.error = injected_;
    return failed;
  }
  return Base::copy_range(from, offset, to, size);
}

platform::CopyResult FaultyFileSystem::clone_range(const FileHandle& from, long long offset,
                                                   const FileHandle& to, std::size_t size) {
  if (fails("clone_range")) {
    platform::CopyResult failed;
    failed.error = injected_;
    return failed;
  }
  return Base::clone_range(from, offset, to, size);
}

HostResult<FileHandle> FaultyFileSystem::lock_directory(const std::string& directory) {
  return result_unless_failing<FileHandle>("lock_directory",
                                           [&] { return Base::lock_directory(directory); });
}

HostResult<platform::FileId> FaultyFileSystem::identity(const FileHandle& directory,
                                                       const std::string& name) {
  return result_unless_failing<platform::FileId>("identity",
                                                 [&] { return Base::identity(directory, name); });
}

// A failing look at the directory's flags finds none set.
bool FaultyFileSystem::names_fixed(const FileHandle& directory) {
  return !fails("names_fixed") && Base::names_fixed(directory);
}

HostResult<FileHandle> FaultyFileSystem::open_existing(const FileHandle& directory,
                                                       const std::string& name) {
  return result_unless_failing<FileHandle>("open_existing",
                                           [&] { return Base::open_existing(directory, name); });
}

HostResult<FileHandle> FaultyFileSystem::create_scratch(const std::string& directory) {
  return result_unless_failing<FileHandle>("create_scratch",
                                           [&] { return Base::create_scratch(directory); });
}

HostError FaultyFileSystem::rewind(const FileHandle& file) {
  return unless_failing("rewind", [&] { return Base::rewind(file); });
}

HostError FaultyFileSystem::cut_at_position(const FileHandle& file) {
  return unless_failing("cut_at_position", [&] { return Base::cut_at_position(file); });
}

HostResult<FileHandle> FaultyFileSystem::duplicate(const FileHandle& file) {
  return result_unless_failing<FileHandle>("duplicate", [&] { return Base::duplicate(file); });
}

HostResult<FileFacts> FaultyFileSystem::facts(const FileHandle& file) {
  return result_unless_failing<FileFacts>("facts", [&] { return Base::facts(file); });
}

HostResult<NewFile> FaultyFileSystem::create_file(const FileHandle& directory) {
  // The lambda runs only when create_file is not the failing call, so an injected failure leaves
  // no new file behind.
  return result_unless_failing<NewFile>("create_file", [&] {
    HostResult<NewFile> created = Base::create_file(directory);
    if (created.ok() && named_temporaries) {
      // The qualified call skips the virtual override, so this early naming is not logged, cannot
      // be the injected failure and does not set off the act in ActingMeanwhile. Only a later
      // name_temporary made by the caller does that.
      created.error = Base::name_temporary(directory, created.value);
      // When the naming fails, the new file is replaced by an empty one, so an error comes with
      // the same empty value that an injected failure gives.
      if (!created.ok()) created.value = NewFile{};
    }
    return created;
  });
}

HostError FaultyFileSystem::write(const FileHandle& file, const char* data, std::size_t size) {
  // A failing write passes on none of its data, while the bytes of earlier writes stay in the
  // file.
  return unless_failing("write", [&] { return Base::write(file, data, size); });
}

HostError FaultyFileSystem::sync(const FileHandle& file) {
  return unless_failing("sync", [&] { return Base::sync(file); });
}

HostError FaultyFileSystem::set_owner(const FileHandle& file, long owner, long group) {
  return unless_failing("set_owner", [&] { return Base::set_owner(file, owner, group); });
}

HostError FaultyFileSystem::set_protection(const FileHandle& file, unsigned mode) {
  return unless_failing("set_protection", [&] { return Base::set_protection(file, mode); });
}

HostError FaultyFileSystem::copy_extended_attributes(const FileHandle& from, const FileHandle& to) {
  return unless_failing("copy_extended_attributes",
                        [&] { return Base::copy_extended_attributes(from, to); });
}

HostResult<bool> FaultyFileSystem::same_extended_attributes(const FileHandle& from,
                                                            const FileHandle& to) {
  // An injected failure pairs the error with false, so the value alone reads like attributes that
  // differ; the error has to be looked at first.
  return result_unless_failing<bool>("same_extended_attributes",
                                     [&] { return Base::same_extended_attributes(from, to); });
}

HostError FaultyFileSystem::close(FileHandle& file) {
  bool injected = fails("close");
  HostError closed = Base::close(file);  // the handle goes either way
  // When the failure is injected, the host's own result is dropped, even if the real close failed
  // too.
  return injected ? injected_ : closed;
}

HostError FaultyFileSystem::name_temporary(const FileHandle& directory, NewFile& file) {
  // ActingMeanwhile calls this after its act, so a failure injected here comes when the act has
  // already been done.
  return unless_failing("name_temporary", [&] { return Base::name_temporary(directory, file); });
}

HostError FaultyFileSystem::name_new(const FileHandle& directory, NewFile& file,
                                     const std::string& name) {
  return unless_failing("name_new", [&] { return Base::name_new(directory, file, name); });
}

HostError FaultyFileSystem::replace(const FileHandle& directory, const std::string& from,
                                    const std::string& to) {
  // A failing replace leaves both names on the host as they were, with the old content still under
  // to.
  return unless_failing("replace", [&] { return Base::replace(directory, from, to); });
}

HostError FaultyFileSystem::remove(const FileHandle& directory, const std::string& name) {
  // A failing remove leaves the file on disk under its name.
  return unless_failing("remove", [&] { return Base::remove(directory, name); });
}

HostError FaultyFileSystem::sync_directory(const FileHandle& directory) {
  return unless_failing("sync_directory", [&] { return Base::sync_directory(directory); });
}

}  // namespace quill::test
