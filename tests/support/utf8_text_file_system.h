// The host's file services with text files taken as UTF-8, as they lie,
// on every host, as a POSIX host takes them: for tests of the engine's
// rules on bytes, whatever code page the host keeps text in.
#pragma once

#include "support/forwarding_file_system.h"

namespace quill::test {

class Utf8TextFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  const platform::TextCodec* text_code_page() override { return nullptr; }
  const platform::TextCodec* new_text_code_page() override { return nullptr; }
};

}  // namespace quill::test
