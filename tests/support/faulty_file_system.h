// A file system that forwards every call to the host's and can make the Nth
// call fail, recording the calls in order, so each failure branch of a file
// replacement can be driven on real files.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/forwarding_file_system.h"

namespace quill::test {

class FaultyFileSystem : public ForwardingFileSystem {
 public:
  // fail_at: the 1-based number of the call that fails; 0 fails none.
  // A failing call reports injected as its host error.
  explicit FaultyFileSystem(int fail_at = 0,
                            platform::HostError injected = platform::HostError::other)
      : fail_at_(fail_at), injected_(injected) {}
  // Makes the first call named call fail with injected.
  FaultyFileSystem(std::string call, platform::HostError injected)
      : fail_at_(0), injected_(injected), fail_name_(std::move(call)) {}

  // When set, open files report no size, so they are read as streams.
  bool report_no_size = false;
  // When set, new files get a temporary name at once, as on a file system
  // that has no unnamed files.
  bool named_temporaries = false;
  // When set, text files are taken as UTF-8, as they lie, on every host
  // (no code page of the host's stands between).
  bool text_as_utf8 = false;
  const platform::TextCodec* text_code_page() override {
    return text_as_utf8 ? nullptr : ForwardingFileSystem::text_code_page();
  }
  const platform::TextCodec* new_text_code_page() override {
    return text_as_utf8 ? nullptr : ForwardingFileSystem::new_text_code_page();
  }

  const std::vector<std::string>& calls() const { return calls_; }
  // The name of the call that was made to fail, or empty.
  const std::string& failed_call() const { return failed_call_; }

  bool exists(const char* path) override;
  platform::HostResult<platform::FileHandle> open_read(const std::string& path) override;
  long read(const platform::FileHandle& file, char* buffer, std::size_t size) override;
  long read_at(const platform::FileHandle& file, long long offset, char* buffer,
               std::size_t size) override;
  long long regular_size(const platform::FileHandle& file) override;
  platform::CopyResult copy_range(const platform::FileHandle& from, long long offset,
                                  const platform::FileHandle& to, std::size_t size) override;
  platform::CopyResult clone_range(const platform::FileHandle& from, long long offset,
                                   const platform::FileHandle& to, std::size_t size) override;

  platform::HostResult<platform::FileHandle> lock_directory(const std::string& directory) override;
  platform::HostResult<platform::FileId> identity(const platform::FileHandle& directory,
                                                  const std::string& name) override;
  bool names_fixed(const platform::FileHandle& directory) override;
  platform::HostResult<platform::FileHandle> open_existing(const platform::FileHandle& directory,
                                                           const std::string& name) override;
  platform::HostResult<platform::FileHandle> duplicate(const platform::FileHandle& file) override;
  platform::HostResult<platform::FileFacts> facts(const platform::FileHandle& file) override;
  platform::HostResult<platform::NewFile> create_file(const platform::FileHandle& directory) override;
  platform::HostError write(const platform::FileHandle& file, const char* data,
                            std::size_t size) override;
  platform::HostError sync(const platform::FileHandle& file) override;
  platform::HostError set_owner(const platform::FileHandle& file, long owner, long group) override;
  platform::HostError set_protection(const platform::FileHandle& file, unsigned mode) override;
  platform::HostError copy_extended_attributes(const platform::FileHandle& from,
                                               const platform::FileHandle& to) override;
  platform::HostResult<bool> same_extended_attributes(const platform::FileHandle& from,
                                                      const platform::FileHandle& to) override;
  platform::HostError close(platform::FileHandle& file) override;
  platform::HostError name_temporary(const platform::FileHandle& directory,
                                     platform::NewFile& file) override;
  platform::HostError name_new(const platform::FileHandle& directory, platform::NewFile& file,
                               const std::string& name) override;
  platform::HostError replace(const platform::FileHandle& directory, const std::string& from,
                              const std::string& to) override;
  platform::HostError remove(const platform::FileHandle& directory,
                             const std::string& name) override;
  platform::HostError sync_directory(const platform::FileHandle& directory) override;
  platform::HostResult<platform::FileHandle> create_scratch(const std::string& directory) override;
  platform::HostError rewind(const platform::FileHandle& file) override;
  platform::HostError cut_at_position(const platform::FileHandle& file) override;

 private:
  // Records the call; true when this one is to fail.
  bool fails(const char* name);
  // The injected error when this call is to fail, else what the host does.
  template <typename Call>
  platform::HostError unless_failing(const char* name, Call call) {
    return fails(name) ? injected_ : call();
  }
  template <typename T, typename Call>
  platform::HostResult<T> result_unless_failing(const char* name, Call call) {
    if (fails(name)) return {T{}, injected_};
    return call();
  }

  int fail_at_;
  platform::HostError injected_;
  std::string fail_name_;
  std::vector<std::string> calls_;
  std::string failed_call_;
};

}  // namespace quill::test
