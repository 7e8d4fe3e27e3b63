#include "profile/pass/current_line.h"

namespace quill::profile {

void CurrentLine::take_whole() {
  taken_.clear();
  in_.take_content(taken_);
  taken_whole_ = true;
  head_.bytes = taken_;
  head_.complete = true;
  set_text();
}

void CurrentLine::set_text() {
  std::string_view raw = head_.bytes;
  if (raw.find('\r') != std::string_view::npos) {
    stripped_.clear();
    for (char c : raw)
      if (c != '\r') stripped_ += c;
    raw = stripped_;
  }
  has_nul_ = raw.find('\0') != std::string_view::npos;
  text_ = raw.substr(0, raw.find('\0'));
  view_ = detail_ == Detail::all ? rules_.view(text_, whole()) : rules_.class_view(text_, whole());
}

std::size_t CurrentLine::raw_index(std::size_t text_offset) const {
  std::size_t i = 0;
  for (;; ++i) {
    while (i < head_.bytes.size() && head_.bytes[i] == '\r') ++i;
    if (text_offset == 0 || i >= head_.bytes.size()) return i;
    --text_offset;
  }
}

}  // namespace quill::profile
