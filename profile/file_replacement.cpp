#include "profile/file_replacement.h"

#include "platform/path.h"

namespace quill::profile {

using platform::PathKind;

FileReplacement::FileReplacement(platform::FileSystem& fs) : fs_(fs) {}

FileReplacement::~FileReplacement() {
  discard();
  old_.reset();
  fs_.unlock(lock_);
}

void FileReplacement::discard() {
  new_.reset();
  if (new_file_.valid()) fs_.close(new_file_);
  new_file_ = {};
  if (!new_path_.empty()) fs_.remove(new_path_);
  new_path_.clear();
}

PathKind FileReplacement::prepare(const char* path) {
  path_ = path;
  facts_ = fs_.inspect(path_);
  const std::string& where = facts_.kind == PathKind::regular ? facts_.target : path_;
  directory_ = platform::directory_part(where);
  // Without a lock (the directory can't be opened) the write goes on alone.
  // Signals are held only once the lock is ours, so a run waiting for
  // another writer can still be interrupted; until then nothing is written.
  lock_ = fs_.lock_directory(directory_);
  held_.emplace();
  // Look again under the lock: another writer may have changed it meanwhile.
  facts_ = fs_.inspect(path_);
  return facts_.kind;
}

RawLineSource* FileReplacement::open_old() {
  old_.emplace(fs_);
  if (!old_->open(facts_.target)) return nullptr;
  return &*old_;
}

platform::TextOutput* FileReplacement::create_new() {
  std::string directory =
      facts_.kind == PathKind::regular ? platform::directory_part(facts_.target) : directory_;
  new_file_ = fs_.create_temporary(directory, new_path_);
  if (!new_file_.valid()) {
    new_path_.clear();
    return nullptr;
  }
  new_.emplace(fs_, new_file_);
  return &*new_;
}

bool FileReplacement::finish_new_file(bool keep_attributes) {
  if (!new_ || !new_->flush()) return false;
  bool attributes = keep_attributes ? fs_.copy_attributes(new_file_, facts_)
                                    : fs_.apply_default_mode(new_file_);
  if (!attributes || !fs_.sync(new_file_)) return false;
  new_.reset();
  platform::FileHandle file = new_file_;
  new_file_ = {};
  return fs_.close(file);
}

bool FileReplacement::commit_replace() {
  bool read_whole = old_ && !old_->failed();
  old_.reset();
  if (!read_whole || !finish_new_file(true) || !fs_.replace(new_path_, facts_.target)) {
    discard();
    return false;
  }
  new_path_.clear();
  fs_.sync_directory(platform::directory_part(facts_.target));
  return true;
}

bool FileReplacement::commit_create() {
  if (!finish_new_file(false) || !fs_.place_new(new_path_, path_)) {
    discard();
    return false;
  }
  new_path_.clear();
  fs_.sync_directory(directory_);
  return true;
}

}  // namespace quill::profile
