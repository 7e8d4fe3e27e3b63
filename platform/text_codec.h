// A conversion between the program's text, UTF-8, and the bytes of a
// file or stream in another encoding, made in runs of any size: a run may
// end inside a character, whose rest then comes with the next run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quill::platform {

// The encoding's bytes to UTF-8.
class TextDecoder {
 public:
  virtual ~TextDecoder() = default;
  // Appends the text of bytes to text; a character cut at the end of bytes
  // waits for the next run.
  virtual void decode(std::string_view bytes, std::string& text) = 0;
  // The input has ended: appends what still waits, which is no whole
  // character when anything waits (the text is then broken).
  virtual void finish(std::string& text) = 0;
  // The most text decode_into makes of a run of size bytes, or npos for a
  // decoder that only appends to a string.
  virtual std::size_t most_text(std::size_t) const { return std::string::npos; }
  // As decode, with the text written to out, which has room for
  // most_text(bytes.size()): its size. Spares a copy of the text.
  virtual std::size_t decode_into(std::string_view bytes, char* out) {
    std::string text;
    decode(bytes, text);
    return text.copy(out, text.size());
  }
  // True once bytes were seen that no text in the encoding holds (an odd
  // byte at the end of UTF-16, a byte a code page does not define): the
  // text given for them is the host's stand-in, which would not give the
  // same bytes back.
  bool broken() const { return broken_; }

 protected:
  void note_broken() { broken_ = true; }

 private:
  bool broken_ = false;
};

// UTF-8 to the encoding's bytes.
class TextEncoder {
 public:
  virtual ~TextEncoder() = default;
  // Appends the bytes of text to bytes; false, with nothing of the failing
  // character appended, when text holds a character the encoding cannot
  // hold or bytes that are no UTF-8. Nothing is ever put in its place.
  virtual bool encode(std::string_view text, std::string& bytes) = 0;
  // The text has ended: false when it ended inside a character.
  virtual bool finish() = 0;
};

// An encoding by name, with a fresh decoder or encoder for each text.
class TextCodec {
 public:
  virtual ~TextCodec() = default;
  // How messages name it: "UTF-16 LE", "code page 1252".
  virtual std::string name() const = 0;
  // Whether a text of ASCII characters alone is its own encoding: each byte
  // 0x00 to 0x7F, where no other byte stands, is that character.
  virtual bool keeps_ascii() const = 0;
  virtual std::unique_ptr<TextDecoder> decoder() const = 0;
  virtual std::unique_ptr<TextEncoder> encoder() const = 0;
};

}  // namespace quill::platform
