#include "support/faulty_file_system.h"

namespace quill::test {

using platform::FileFacts;
using platform::FileHandle;
using platform::FileView;

bool FaultyFileSystem::fails(const char* name) {
  calls_.emplace_back(name);
  if (static_cast<int>(calls_.size()) != fail_at_) return false;
  failed_call_ = name;
  return true;
}

bool FaultyFileSystem::exists(const char* path) {
  return !fails("exists") && host_.exists(path);
}

FileFacts FaultyFileSystem::inspect(const std::string& path) {
  if (fails("inspect")) return FileFacts{};  // the host could not tell
  return host_.inspect(path);
}

FileHandle FaultyFileSystem::open_read(const std::string& path) {
  if (fails("open_read")) return {};
  return host_.open_read(path);
}

long FaultyFileSystem::read(FileHandle file, char* buffer, std::size_t size) {
  if (fails("read")) return -1;
  return host_.read(file, buffer, size);
}

long long FaultyFileSystem::regular_size(FileHandle file) {
  if (refuse_views) return -1;
  return host_.regular_size(file);
}

long FaultyFileSystem::read_at(FileHandle file, long long offset, char* buffer, std::size_t size) {
  if (fails("read_at")) return -1;
  return host_.read_at(file, offset, buffer, size);
}

long FaultyFileSystem::copy_range(FileHandle from, long long offset, FileHandle to,
                                  std::size_t size) {
  if (fails("copy_range")) return -1;
  return host_.copy_range(from, offset, to, size);
}

FileView FaultyFileSystem::map_view(FileHandle file, long long offset, std::size_t size) {
  if (refuse_views || fails("map_view")) return {};
  return host_.map_view(file, offset, size);
}

bool FaultyFileSystem::view_intact(const FileView& view) { return host_.view_intact(view); }

void FaultyFileSystem::unmap_view(FileView& view) { host_.unmap_view(view); }

FileHandle FaultyFileSystem::create_temporary(const std::string& directory, std::string& path) {
  if (fails("create_temporary")) return {};
  return host_.create_temporary(directory, path);
}

bool FaultyFileSystem::write(FileHandle file, const char* data, std::size_t size) {
  return !fails("write") && host_.write(file, data, size);
}

bool FaultyFileSystem::sync(FileHandle file) { return !fails("sync") && host_.sync(file); }

bool FaultyFileSystem::copy_attributes(FileHandle file, const FileFacts& from) {
  return !fails("copy_attributes") && host_.copy_attributes(file, from);
}

bool FaultyFileSystem::apply_default_mode(FileHandle file) {
  return !fails("apply_default_mode") && host_.apply_default_mode(file);
}

bool FaultyFileSystem::close(FileHandle file) {
  bool injected = fails("close");
  bool closed = host_.close(file);  // the handle goes either way
  return !injected && closed;
}

bool FaultyFileSystem::replace(const std::string& from, const std::string& to) {
  return !fails("replace") && host_.replace(from, to);
}

bool FaultyFileSystem::place_new(const std::string& from, const std::string& to) {
  return !fails("place_new") && host_.place_new(from, to);
}

bool FaultyFileSystem::remove(const std::string& path) {
  return !fails("remove") && host_.remove(path);
}

bool FaultyFileSystem::sync_directory(const std::string& directory) {
  return !fails("sync_directory") && host_.sync_directory(directory);
}

FileHandle FaultyFileSystem::lock_directory(const std::string& directory) {
  if (fails("lock_directory")) return {};
  return host_.lock_directory(directory);
}

void FaultyFileSystem::unlock(FileHandle lock) { host_.unlock(lock); }

}  // namespace quill::test
