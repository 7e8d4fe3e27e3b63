#include "profile/text_lines.h"

namespace quill::profile {

namespace {

const char* find(const char* from, const char* to, char byte) {
  return static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from)));
}

// The start of the run of CR bytes that ends at to (to itself when none).
const char* skip_back_crs(const char* from, const char* to) {
  while (to > from && to[-1] == '\r') --to;
  return to;
}

}  // namespace

bool TextLines::open(const char* path, ByteOrderMark mark) {
  line_start_ = true;
  return reader_.open(path, mark);
}

bool TextLines::next_header() {
  for (;;) {
    if (reader_.at_end()) return false;
    const char* from = reader_.next();
    const char* to = reader_.limit();
    const char* bracket = find(from, to, '[');
    if (!bracket) {
      const char* text_end = skip_back_crs(from, to);
      if (text_end > from) line_start_ = text_end[-1] == '\n';
      reader_.consume_to(to);
      continue;
    }
    // A '[' opens a line when only CRs stand between it and an LF.
    const char* before = skip_back_crs(from, bracket);
    bool opens_line = before > from ? before[-1] == '\n' : line_start_;
    if (opens_line) {
      reader_.consume_to(bracket + 1);
      line_start_ = false;
      return true;
    }
    // No later byte of this line can open one: go on behind its LF.
    if (const char* lf = find(bracket, to, '\n')) {
      reader_.consume_to(lf + 1);
      line_start_ = true;
    } else {
      reader_.consume_to(to);
      line_start_ = false;
    }
  }
}

int TextLines::first_byte() {
  for (;;) {
    if (reader_.at_end()) return -1;
    const char* p = reader_.next();
    const char* to = reader_.limit();
    while (p < to && *p == '\r') ++p;
    reader_.consume_to(p);
    if (p < to) return static_cast<unsigned char>(*p);
  }
}

int TextLines::skip_blanks() {
  for (;;) {
    if (reader_.at_end()) return -1;
    const char* p = reader_.next();
    const char* to = reader_.limit();
    while (p < to && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f' || *p == '\r')) ++p;
    if (p > reader_.next()) line_start_ = false;
    reader_.consume_to(p);
    if (p < to) return static_cast<unsigned char>(*p);
  }
}

void TextLines::skip_line() {
  for (;;) {
    if (reader_.at_end()) {
      line_start_ = true;
      return;
    }
    const char* from = reader_.next();
    const char* to = reader_.limit();
    if (const char* lf = find(from, to, '\n')) {
      reader_.consume_to(lf + 1);
      line_start_ = true;
      return;
    }
    reader_.consume_to(to);
  }
}

}  // namespace quill::profile
