#include "profile/text/decoded_bytes.h"

#include <cstring>

namespace quill::profile {

DecodedBytes::DecodedBytes(ByteSource& bytes, const platform::TextCodec& codec)
    : bytes_(bytes), decoder_(codec.decoder()), block_(block_size) {}

long DecodedBytes::read(char* buffer, std::size_t size) {
  while (at_ == text_.size() && !ended_) {
    text_.clear();
    at_ = 0;
    long n = bytes_.read(block_.get(), block_size);
    // A failure beneath, here or before this layer was set, is this one's.
    if (n < 0 || bytes_.failed()) note_failure();
    if (n < 0) return -1;
    if (n == 0) {
      decoder_->finish(text_);
      ended_ = true;
      break;
    }
    std::string_view run(block_.get(), static_cast<std::size_t>(n));
    if (decoder_->most_text(run.size()) <= size) {
      // A run that makes no text (half a unit) leaves the loop going.
      if (std::size_t made = decoder_->decode_into(run, buffer); made > 0)
        return static_cast<long>(made);
      continue;
    }
    decoder_->decode(run, text_);
  }
  std::size_t n = text_.size() - at_ < size ? text_.size() - at_ : size;
  std::memcpy(buffer, text_.data() + at_, n);
  at_ += n;
  return static_cast<long>(n);
}

}  // namespace quill::profile
