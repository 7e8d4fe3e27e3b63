/*
 * Takes input apart from the front: each take shortens the same view, so the order of calls
 * decides what a byte means, and input that runs out gives zeros and empty text, not an error. The
 * run functions are a pair: expand_runs decodes what encode_runs writes, up to its limit.
 */
#include "fuzz/fuzz_input.h"

#include <cstdio>

#include <algorithm>

namespace quill::fuzz {

std::uint8_t FuzzInput::take_byte() {
  if (bytes_.empty()) return 0;
  auto b = static_cast<std::uint8_t>(bytes_.front());
  bytes_.remove_prefix(1);
  return b;
}

std::uint16_t FuzzInput::take_word() {
  // Read in its own statement, since the operands of | have no fixed order.
  std::uint16_t high = take_byte();
  return static_cast<std::uint16_t>(high << 8 | take_byte());
}

std::string FuzzInput::take_counted() {
  // The count is taken first: the bytes left are those behind it.
  const std::size_t count = take_byte();
  std::size_t length = std::min(count, bytes_.size());
  std::string text(bytes_.substr(0, length));
  bytes_.remove_prefix(length);
  return text;
}

// Bytes behind the first NUL are dropped but still consumed.
std::string FuzzInput::take_text() { return std::string(take_counted().c_str()); }

std::string_view FuzzInput::take_rest() {
  // The view points into the caller's data and owns nothing.
  std::string_view rest = bytes_;
  bytes_ = {};
  return rest;
}

std::string expand_runs(std::string_view encoded, std::size_t limit) {
  std::string text;
  std::size_t i = 0;
  while (i < encoded.size() && text.size() < limit) {
    char c = encoded[i];
    if (c != run_marker || encoded.size() - i < 4) {
      text.push_back(c);
      ++i;
      continue;
    }
    // Marker, 'a', 1, 0 gives 256 units, so 4096 bytes.
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(encoded[i + 2]) << 8 |
                                                static_cast<unsigned char>(encoded[i + 3]));
    if (count == 0)
      text.push_back(run_marker);
    else
      text.append(std::min(count * run_unit, limit - text.size()), encoded[i + 1]);
    i += 4;
  }
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string encode_runs(std::string_view text) {
  std::string encoded;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    std::size_t run = 1;
    while (i + run < text.size() && text[i + run] == c) ++run;
    // Whole units only: 100 equal bytes give 6 units, and the last 4 are encoded by later rounds.
    std::size_t units = std::min<std::size_t>(run / run_unit, 0xFFFF);
    if (run > 64 && units > 0) {
      encoded += run_marker;
      encoded += c;
      encoded += static_cast<char>(units >> 8);
      encoded += static_cast<char>(units & 0xFF);
      i += units * run_unit;
    } else if (c == run_marker) {
      // A lone marker could swallow the three bytes behind it as a record.
      encoded += std::string{run_marker, run_marker, '\0', '\0'};
      ++i;
    } else {
      encoded += c;
      ++i;
    }
  }
  return encoded;
}

std::string escaped(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that 0x80 and above print as two hex digits.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out + '"';
}

}  // namespace quill::fuzz
