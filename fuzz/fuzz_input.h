// Reading a fuzzer's bytes as structured input: small numbers, short names and
// a body in which long runs of one byte can be written in four bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quill::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return bytes_.empty(); }

  // The next byte, or 0 once the input is used up.
  std::uint8_t take_byte();
  // The next two bytes as a big-endian number; missing bytes read as 0.
  std::uint16_t take_word();
  // A length byte, then up to that many bytes (fewer when the input ends).
  std::string take_counted();
  // The same, as a C string sees it: up to its first NUL.
  std::string take_text();
  // Everything not yet taken.
  std::string_view take_rest();

 private:
  std::string_view bytes_;
};

// The marker byte of a run in an encoded body.
inline constexpr char run_marker = static_cast<char>(0xFE);
// Each unit of a run's count stands for this many bytes, so that four input
// bytes reach a line of a megabyte.
inline constexpr std::size_t run_unit = 16;

// Decodes a body: bytes stand for themselves, except that the marker, a byte
// b and a big-endian count n stand for 16 * n copies of b (the marker itself
// when n is 0, and when fewer than three bytes follow it). The result stops
// growing at limit bytes.
std::string expand_runs(std::string_view encoded, std::size_t limit);

// The reverse, for writing seeds: runs of more than 64 equal bytes become
// run records where that saves room.
std::string encode_runs(std::string_view text);

// Text in double quotes, with C escapes for quotes, backslashes and the
// bytes that are no printable ASCII: for the messages of a finding.
std::string escaped(std::string_view text);

}  // namespace quill::fuzz
