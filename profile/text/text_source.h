// The text of a file as the engine reads it, in UTF-8: the file's bytes as
// they lie, or those bytes decoded, behind one byte source, the layers
// chosen from the file's first bytes (file_encoding.h). A file in UTF-32
// holds no text the engine reads: its source is empty.
#pragma once

#include <optional>
#include <string>

#include "platform/text_codec.h"
#include "profile/text/byte_source.h"
#include "profile/text/decoded_bytes.h"
#include "profile/text/file_encoding.h"

namespace quill::profile {

// Which encoding text without a byte-order mark is in: a code page (null:
// UTF-8), and whether text that is valid UTF-8 holding a character beyond
// ASCII is UTF-8 all the same (as for profiles) or is the code page's.
struct MarklessRule {
  const platform::TextCodec* page = nullptr;
  bool utf8_by_its_text = true;

  // Profiles: in the host's code page for text files, unless UTF-8 by
  // their text.
  static MarklessRule for_profiles(platform::FileSystem& fs) { return {fs.text_code_page(), true}; }
};

class TextSource {
 public:
  // Looks at bytes (which must outlast this) from where they stand: where
  // they can be read again, all of them if their encoding needs it, else
  // their first block, which is then handed on again before the rest.
  TextSource(ByteSource& bytes, MarklessRule markless);
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  const FileEncoding& encoding() const { return encoding_; }
  // What the engine reads.
  ByteSource& text() { return *text_; }
  // True once the bytes read so far held some that are no text in the
  // encoding, which a rewrite would not give back.
  bool broken() const { return decoded_ && decoded_->broken(); }

 private:
  // Bytes read to look at them, then the rest.
  class Replay final : public StreamedBytes {
   public:
    Replay(ByteSource& rest, std::string head) : rest_(rest), head_(std::move(head)) {}
    long read(char* buffer, std::size_t size) override;

   private:
    ByteSource& rest_;
    std::string head_;
    std::size_t at_ = 0;
  };
  // No bytes at all.
  class Nothing final : public ByteSource {
   public:
    long read(char*, std::size_t) override { return 0; }
    bool rereadable() override { return false; }
    long read_at(long long, char*, std::size_t) override { return 0; }
    long long size() override { return 0; }
    long copy_to(platform::TextOutput&, long long, std::size_t) override {
      return platform::FileSystem::copy_unsupported;
    }
  };

  FileEncoding encoding_;
  std::optional<Replay> replay_;
  std::optional<DecodedBytes> decoded_;
  Nothing nothing_;
  ByteSource* text_ = nullptr;
};

}  // namespace quill::profile
