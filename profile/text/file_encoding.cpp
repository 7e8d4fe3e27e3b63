#include "profile/text/file_encoding.h"

namespace quill::profile {

namespace {

using platform::ByteOrder;
using platform::Utf16Codec;

const Utf16Codec& utf16(ByteOrder order) {
  static const Utf16Codec little(ByteOrder::little_endian);
  static const Utf16Codec big(ByteOrder::big_endian);
  return order == ByteOrder::little_endian ? little : big;
}

FileEncoding in_code_page(const platform::TextCodec* page, bool decoded) {
  if (!page) return {};
  return {FileEncoding::Kind::code_page, page, decoded};
}

}  // namespace

std::string FileEncoding::name() const {
  switch (kind) {
    case Kind::utf8:
      return "UTF-8";
    case Kind::utf32:
      return "UTF-32";
    case Kind::utf16:
    case Kind::code_page:
      break;
  }
  return codec->name();
}

bool encoding_by_mark(std::string_view first_bytes, FileEncoding& encoding) {
  using namespace std::string_view_literals;
  if (first_bytes.starts_with("\xFF\xFE\x00\x00"sv) || first_bytes.starts_with("\x00\x00\xFE\xFF"sv)) {
    encoding = {FileEncoding::Kind::utf32, nullptr, false};
  } else if (first_bytes.starts_with(platform::utf16_le_mark)) {
    encoding = {FileEncoding::Kind::utf16, &utf16(ByteOrder::little_endian), true};
  } else if (first_bytes.starts_with(platform::utf16_be_mark)) {
    encoding = {FileEncoding::Kind::utf16, &utf16(ByteOrder::big_endian), true};
  } else if (first_bytes.starts_with(platform::utf8_mark)) {
    encoding = {};
  } else {
    return false;
  }
  return true;
}

FileEncoding MarklessCheck::encoding(const platform::TextCodec* host_page, bool whole) {
  if (whole) check_.finish();
  if (check_.is_utf8_text()) return {};
  // ASCII alone reads the same in a code page that keeps it.
  bool decoded = check_.beyond_ascii() || (host_page && !host_page->keeps_ascii());
  return in_code_page(host_page, decoded);
}

FileEncoding new_file_encoding(const platform::TextCodec* host_page) {
  return in_code_page(host_page, false);
}

}  // namespace quill::profile
