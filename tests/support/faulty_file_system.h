// A file system that forwards every call to the host's and can make the Nth
// call fail, recording the calls in order, so each failure branch of a file
// replacement can be driven on real files.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace quill::test {

class FaultyFileSystem : public platform::FileSystem {
 public:
  // fail_at: the 1-based number of the call that fails; 0 fails none.
  explicit FaultyFileSystem(int fail_at = 0) : fail_at_(fail_at) {}

  // When set, files are never shown through views, so they are read in blocks.
  bool refuse_views = false;

  const std::vector<std::string>& calls() const { return calls_; }
  // The name of the call that was made to fail, or empty.
  const std::string& failed_call() const { return failed_call_; }

  bool exists(const char* path) override;
  platform::FileFacts inspect(const std::string& path) override;
  platform::FileHandle open_read(const std::string& path) override;
  long read(platform::FileHandle file, char* buffer, std::size_t size) override;
  long long regular_size(platform::FileHandle file) override;
  long read_at(platform::FileHandle file, long long offset, char* buffer,
               std::size_t size) override;
  long copy_range(platform::FileHandle from, long long offset, platform::FileHandle to,
                  std::size_t size) override;
  platform::FileView map_view(platform::FileHandle file, long long offset, std::size_t size) override;
  bool view_intact(const platform::FileView& view) override;
  void unmap_view(platform::FileView& view) override;
  platform::FileHandle create_temporary(const std::string& directory, std::string& path) override;
  bool write(platform::FileHandle file, const char* data, std::size_t size) override;
  bool sync(platform::FileHandle file) override;
  bool copy_attributes(platform::FileHandle file, const platform::FileFacts& from) override;
  bool apply_default_mode(platform::FileHandle file) override;
  bool close(platform::FileHandle file) override;
  bool replace(const std::string& from, const std::string& to) override;
  bool place_new(const std::string& from, const std::string& to) override;
  bool remove(const std::string& path) override;
  bool sync_directory(const std::string& directory) override;
  platform::FileHandle lock_directory(const std::string& directory) override;
  void unlock(platform::FileHandle lock) override;

 private:
  // Records the call; true when this one is to fail.
  bool fails(const char* name);

  platform::FileSystem& host_ = platform::host_file_system();
  int fail_at_;
  std::vector<std::string> calls_;
  std::string failed_call_;
};

}  // namespace quill::test
