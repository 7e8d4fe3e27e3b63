// A set of bytes, tested by a table look-up: how the rule sets name the
// bytes they treat alike (white space, indentation, quotes).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quill::profile {

class ByteSet {
 public:
  constexpr ByteSet() = default;
  explicit constexpr ByteSet(std::string_view bytes) : empty_(bytes.empty()) {
    for (char c : bytes) has_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool has(char c) const { return has_[static_cast<unsigned char>(c)]; }
  constexpr bool empty() const { return empty_; }
  // The first offset from from on whose byte is none of the set (the
  // text's size when there is none).
  constexpr std::size_t skip(std::string_view text, std::size_t from) const {
    while (from < text.size() && has(text[from])) ++from;
    return from;
  }
  // The end of text[from, to) without the bytes of the set at its end.
  constexpr std::size_t trim_end(std::string_view text, std::size_t from, std::size_t to) const {
    while (to > from && has(text[to - 1])) --to;
    return to;
  }

 private:
  std::array<bool, 256> has_{};
  bool empty_ = true;
};

}  // namespace quill::profile
