// Replacing a profile file whole: the new content goes to a new file created
// exclusively in the target's directory, is flushed, and is renamed over the
// target in one step. Until then the target is untouched; on any failure the
// new file is removed. Writers of one directory are serialised by a lock, and
// the signals that would end the process wait until the replacement is over.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/held_signals.h"
#include "platform/text_output.h"
#include "profile/raw_line_source.h"

namespace quill::profile {

class FileReplacement {
 public:
  explicit FileReplacement(platform::FileSystem& fs);
  // Abandons an uncommitted replacement: the new file is removed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Takes the lock and looks at path: missing, regular (symbolic links
  // followed), other or unknown.
  platform::PathKind prepare(const char* path);

  // Opens the old content of a regular target; null when it can't be read.
  RawLineSource* open_old();
  // Creates the new file beside the target; null when it can't be created.
  platform::TextOutput* create_new();

  // Completes the replacement of the existing target with the new content.
  bool commit_replace();
  // Gives the new content the missing target's name, never over a file that
  // appeared meanwhile.
  bool commit_create();

 private:
  bool finish_new_file(bool keep_attributes);
  void discard();

  platform::FileSystem& fs_;
  std::string path_;
  std::string directory_;
  platform::FileFacts facts_;
  platform::FileHandle lock_;
  std::optional<platform::HeldSignals> held_;
  std::optional<RawLineSource> old_;
  platform::FileHandle new_file_;
  std::string new_path_;
  std::optional<platform::TextOutput> new_;
};

}  // namespace quill::profile
