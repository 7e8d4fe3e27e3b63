// A file system that hands every call on to another (the host's by
// default), for test fakes to derive from and override only what they
// change.
#pragma once

#include "platform/file_system.h"

namespace quill::test {

// Hands each call of the platform's file system interface to one target object, with the arguments
// and the result unchanged. It keeps no state besides the reference to that target, so handles and
// errors a caller sees are the target's own. A derived fake overrides what it wants to change and
// calls the version here to reach the target, as FaultyFileSystem does. Calls the target makes to
// its own methods stay within the target and do not come back through a fake's overrides.
class ForwardingFileSystem : public platform::FileSystem {
 public:
  // The target is neither owned nor copied, so it must outlive this object. FaultyFileSystem names
  // no target and so works on the host's file system; passing another fake here stacks one on top
  // of the other.
  explicit ForwardingFileSystem(platform::FileSystem& target = platform::host_file_system())
      : target_(target) {}

  bool exists(const char* path) override { return target_.exists(path); }
  platform::HostResult<platform::FileHandle> open_read(const std::string& path) override {
    return target_.open_read(path);
  }
  // The caller's buffer goes straight to the target without a copy between, so it must have room
  // for size bytes.
  long read(const platform::FileHandle& file, char* buffer, std::size_t size) override {
    return target_.read(file, buffer, size);
  }
  long read_at(const platform::FileHandle& file, long long offset, char* buffer,
               std::size_t size) override {
    return target_.read_at(file, offset, buffer, size);
  }
  platform::CopyResult copy_range(const platform::FileHandle& from, long long offset,
                                  const platform::FileHandle& to, std::size_t size) override {
    return target_.copy_range(from, offset, to, size);
  }
  // A negative answer is handed on like any other; FaultyFileSystem gives -1 here to stand for a
  // file that reports no size.
  long long regular_size(const platform::FileHandle& file) override {
    return target_.regular_size(file);
  }
  // FaultyFileSystem leaves this one alone, so asking for the block size does not move its count,
  // while each clone_range does.
  long clone_block_size(const platform::FileHandle& file) override {
    return target_.clone_block_size(file);
  }
  platform::CopyResult clone_range(const platform::FileHandle& from, long long offset,
                                   const platform::FileHandle& to, std::size_t size) override {
    return target_.clone_range(from, offset, to, size);
  }

  platform::HostResult<platform::FileHandle> lock_directory(const std::string& directory) override {
    return target_.lock_directory(directory);
  }
  // Has no override in FaultyFileSystem, so a look at an entry cannot be made to fail there;
  // identity, which also takes a directory and a name, can.
  platform::DirectoryEntry look_at(const platform::FileHandle& directory,
                                   const std::string& name) override {
    return target_.look_at(directory, name);
  }
  platform::HostResult<platform::FileId> identity(const platform::FileHandle& directory,
                                                  const std::string& name) override {
    return target_.identity(directory, name);
  }
  bool names_fixed(const platform::FileHandle& directory) override {
    return target_.names_fixed(directory);
  }
  platform::HostResult<platform::FileHandle> open_existing(const platform::FileHandle& directory,
                                                           const std::string& name) override {
    return target_.open_existing(directory, name);
  }
  platform::HostResult<platform::FileHandle> duplicate(const platform::FileHandle& file) override {
    return target_.duplicate(file);
  }
  platform::HostResult<platform::FileFacts> facts(const platform::FileHandle& file) override {
    return target_.facts(file);
  }
  // With named_temporaries set, FaultyFileSystem follows this call with name_temporary, so the
  // file its caller receives has already been through the naming step.
  platform::HostResult<platform::NewFile> create_file(const platform::FileHandle& directory) override {
    return target_.create_file(directory);
  }
  platform::HostResult<platform::FileHandle> create_scratch(const std::string& directory) override {
    return target_.create_scratch(directory);
  }
  platform::HostError rewind(const platform::FileHandle& file) override {
    return target_.rewind(file);
  }
  platform::HostError cut_at_position(const platform::FileHandle& file) override {
    return target_.cut_at_position(file);
  }
  platform::HostError write(const platform::FileHandle& file, const char* data,
                            std::size_t size) override {
    return target_.write(file, data, size);
  }
  platform::HostError sync(const platform::FileHandle& file) override { return target_.sync(file); }
  platform::HostError set_owner(const platform::FileHandle& file, long owner, long group) override {
    return target_.set_owner(file, owner, group);
  }
  platform::HostError set_protection(const platform::FileHandle& file, unsigned mode) override {
    return target_.set_protection(file, mode);
  }
  unsigned default_protection() override { return target_.default_protection(); }
  platform::HostError copy_extended_attributes(const platform::FileHandle& from,
                                               const platform::FileHandle& to) override {
    return target_.copy_extended_attributes(from, to);
  }
  platform::HostResult<bool> same_extended_attributes(const platform::FileHandle& from,
                                                      const platform::FileHandle& to) override {
    return target_.same_extended_attributes(from, to);
  }
  // The handle is passed on by reference, so whatever the target does to it shows in the caller's
  // own handle; a copy made here would hide that.
  platform::HostError close(platform::FileHandle& file) override { return target_.close(file); }
  // The file is passed by reference for the same reason as in close. A call on ActingMeanwhile
  // comes down through FaultyFileSystem and arrives here only if no failure is injected on the
  // way.
  platform::HostError name_temporary(const platform::FileHandle& directory,
                                     platform::NewFile& file) override {
    return target_.name_temporary(directory, file);
  }
  platform::HostError name_new(const platform::FileHandle& directory, platform::NewFile& file,
                               const std::string& name) override {
    return target_.name_new(directory, file, name);
  }
  platform::HostError replace(const platform::FileHandle& directory, const std::string& from,
                              const std::string& to) override {
    return target_.replace(directory, from, to);
  }
  platform::HostError remove(const platform::FileHandle& directory,
                             const std::string& name) override {
    return target_.remove(directory, name);
  }
  platform::HostError sync_directory(const platform::FileHandle& directory) override {
    return target_.sync_directory(directory);
  }
  // Null is a possible answer, not an error: FaultyFileSystem returns it when text_as_utf8 is set.
  // The pointer is handed on as it is, so the codec remains the target's.
  const platform::TextCodec* text_code_page() override { return target_.text_code_page(); }
  // Asked separately from text_code_page, so a fake that changes only one of the two leaves the
  // other at the target's answer; FaultyFileSystem switches both with one flag.
  const platform::TextCodec* new_text_code_page() override {
    return target_.new_text_code_page();
  }

 private:
  // Being a reference, it is fixed at construction and cannot be null or changed later, and it
  // rules out assigning one such file system to another.
  platform::FileSystem& target_;
};

}  // namespace quill::test
