// A profile's text in UTF-8, for a file in another encoding: a byte source
// set between the file's bytes and the line reader that decodes them as
// they are read, in blocks, so memory stays the same whatever the file's
// size. A block decodes straight into the reader's buffer where its text
// surely fits there. What it hands on cannot be had again by its offset (the reader
// keeps what it must see twice), nor copied inside the host.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/text_codec.h"
#include "profile/text/byte_source.h"
#include "profile/text/page_buffer.h"

namespace quill::profile {

class DecodedBytes final : public StreamedBytes {
 public:
  // Reads bytes (which must outlast this) from where they stand.
  DecodedBytes(ByteSource& bytes, const platform::TextCodec& codec);

  long read(char* buffer, std::size_t size) override;
  // True once bytes were read that are no text in the encoding: the text
  // handed on for them would not give the same bytes back.
  bool broken() const { return decoder_->broken(); }

 private:
  static constexpr std::size_t block_size = 128 * 1024;
  ByteSource& bytes_;
  std::unique_ptr<platform::TextDecoder> decoder_;
  PageBuffer block_;  // the encoded bytes, read a whole block at a time
  std::string text_;  // decoded and not yet handed on, from at_
  std::size_t at_ = 0;
  bool ended_ = false;
};

}  // namespace quill::profile
