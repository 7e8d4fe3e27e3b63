// UTF-16 and UTF-8, converted by the program itself the same way on every
// host. The UTF-8 side is generalized so that every UTF-16 text survives a
// round trip byte for byte: an unpaired surrogate (a UTF-16 unit that
// holds half a character) becomes the three-byte sequence its number would
// have (ED A0 80 to ED BF BF), and that sequence becomes the unit again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/text_codec.h"

namespace quill::platform {

enum class ByteOrder { little_endian, big_endian };

// UTF-16 in one byte order. Decoding: each pair of bytes is a unit; an odd
// byte at the end is broken text and gives U+FFFD. Encoding: UTF-8 and the
// three-byte form of a surrogate; anything else (a byte that begins no
// sequence, a cut or overlong sequence, a number beyond U+10FFFF) is
// refused.
class Utf16Codec final : public TextCodec {
 public:
  explicit Utf16Codec(ByteOrder order) : order_(order) {}
  std::string name() const override;
  bool keeps_ascii() const override { return false; }
  std::unique_ptr<TextDecoder> decoder() const override;
  std::unique_ptr<TextEncoder> encoder() const override;
  ByteOrder order() const { return order_; }

 private:
  ByteOrder order_;
};

// The byte-order marks that tell a text's encoding.
inline constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
inline constexpr std::string_view utf16_le_mark = "\xFF\xFE";
inline constexpr std::string_view utf16_be_mark = "\xFE\xFF";

// Appends the UTF-8 form of the UTF-16 units, each unpaired surrogate in
// its three-byte form.
void append_utf8(std::u16string_view units, std::string& text);
// Appends the UTF-16 units of UTF-8 text (surrogates in their three-byte
// form taken as units); false, with the units before the fault appended,
// at the first byte that is no part of such text.
bool append_utf16(std::string_view text, std::u16string& units);

// The same for text given in runs, a run ending anywhere.
class Utf8ToUtf16 {
 public:
  bool add(std::string_view text, std::u16string& units);
  // The text has ended: false when it ended inside a sequence.
  bool finish() const { return pending_.empty(); }

 private:
  std::string pending_;  // the start of a sequence cut at the end of a run
};

// Follows text in runs to tell whether it is UTF-8 as a profile written in
// it would be (every sequence well formed, no surrogate, nothing beyond
// U+10FFFF) and whether it holds at least one character beyond ASCII.
class Utf8Check {
 public:
  void add(std::string_view bytes);
  // The text has ended: a sequence cut at its end makes it no UTF-8.
  void finish();
  bool valid() const { return valid_; }
  bool beyond_ascii() const { return beyond_ascii_; }
  // Valid UTF-8 with a character beyond ASCII: text no code page made.
  bool is_utf8_text() const { return valid_ && beyond_ascii_; }

 private:
  bool valid_ = true;
  bool beyond_ascii_ = false;
  int needed_ = 0;              // continuation bytes still to come
  unsigned char low_ = 0x80;    // the next continuation byte's bounds
  unsigned char high_ = 0xBF;
};

}  // namespace quill::platform
