// A host on which another program acts on a profile at one moment of its
// replacement: just after the new content is written and flushed, before
// the old file is checked and renamed over. The act is the test's own,
// made on the real file.
#pragma once

#include <functional>
#include <utility>

#include "support/faulty_file_system.h"

namespace quill::test {

class ActingMeanwhile final : public FaultyFileSystem {
 public:
  explicit ActingMeanwhile(std::function<void()> act) : act_(std::move(act)) {}
  platform::HostError name_temporary(const platform::FileHandle& directory,
                                     platform::NewFile& file) override {
    if (act_) std::exchange(act_, nullptr)();
    return FaultyFileSystem::name_temporary(directory, file);
  }

 private:
  std::function<void()> act_;
};

}  // namespace quill::test
