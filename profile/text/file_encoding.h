// The encoding a profile's bytes are in, chosen from its first bytes as the
// Windows profile functions choose: a byte-order mark tells UTF-8, UTF-16
// LE or BE (kept and changed in their encoding) or UTF-32 (refused). A file
// without one is UTF-8, taken as it lies, on a host without a code page of
// its own for text; on a host with one (Windows' ANSI code page) it is in
// that code page unless it is valid UTF-8 holding a character beyond ASCII.
// The engine works on UTF-8 text throughout: a file in another encoding is
// read through its decoder and written through its encoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_codec.h"
#include "platform/unicode_text.h"

namespace quill::profile {

struct FileEncoding {
  enum class Kind { utf8, utf16, code_page, utf32 };
  Kind kind = Kind::utf8;
  // The conversion between the file's bytes and the engine's text; null
  // where they are the same (UTF-8), and for UTF-32, which is not kept.
  const platform::TextCodec* codec = nullptr;
  // Whether the text is read through codec's decoder. A code page that
  // keeps ASCII as it is needs none for a file of ASCII alone; the encoder
  // still makes the bytes of what a change adds.
  bool decoded = false;

  bool supported() const { return kind != Kind::utf32; }
  // "UTF-8", "UTF-16 LE", "code page 1252", "UTF-32".
  std::string name() const;
};

// The first bytes that can tell a byte-order mark (all of a shorter file).
inline constexpr std::size_t mark_bytes = 4;

// Follows a file's text without a mark (all of it where it can be had, or
// its first block) to tell its encoding.
class MarklessCheck {
 public:
  void add(std::string_view bytes) { check_.add(bytes); }
  // The encoding on a host whose text files without a mark are in
  // host_page (null: UTF-8), once all that will be added is: the whole
  // text, or (whole false) its first block, which may end inside a
  // character.
  FileEncoding encoding(const platform::TextCodec* host_page, bool whole = true);

 private:
  platform::Utf8Check check_;
};

// The encoding a file's first bytes tell by their mark: UTF-16 LE or BE,
// UTF-32 LE or BE (which begins as UTF-16 LE does, and wins), or UTF-8
// with its mark; false without a mark.
bool encoding_by_mark(std::string_view first_bytes, FileEncoding& encoding);

// The encoding a new file is written in: the host's code page for text
// without a mark (null: UTF-8).
FileEncoding new_file_encoding(const platform::TextCodec* host_page);

}  // namespace quill::profile
