// A set of bytes, tested by a table look-up: how the rule sets name the
// bytes they treat alike (white space, indentation, quotes).
#pragma once

#include <array>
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

 private:
  std::array<bool, 256> has_{};
  bool empty_ = true;
};

}  // namespace quill::profile
