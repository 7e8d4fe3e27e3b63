/*
 * Turns profile bytes into text and lines that the fuzz checks can compare. UTF-16 can be turned
 * into UTF-8 and back, plain_text brings line ends to LF, and lines_of splits such text into the
 * vector that find_header and next_header search. The name and value tests all cut the line with
 * line_text first, so nothing behind a NUL counts in them. No state is kept between calls, and a
 * returned string_view points into the argument, which must outlive it.
 */
#include "fuzz/profile_text.h"

#include <algorithm>

namespace quill::fuzz {

WideText wide_text_of(std::string_view bytes) {
  using namespace std::string_view_literals;
  // UTF-32 has to be tested first, since FF FE 00 00 also begins with the UTF-16 LE mark. The sv
  // suffix keeps the NULs, at which a plain C string would end.
  if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
    return WideText::utf32;
  if (bytes.starts_with("\xFF\xFE"sv)) return WideText::utf16_le;
  if (bytes.starts_with("\xFE\xFF"sv)) return WideText::utf16_be;
  return WideText::none;
}

namespace {

// Surrogates are not refused: 0xD800 takes the three-byte branch, on which utf8_of_utf16 relies
// for unpaired ones. As an example, 0x20AC gives E2 82 AC.
void put_utf8(unsigned c, std::string& text) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string utf8_of_utf16(std::string_view bytes, bool big_endian) {
  std::vector<unsigned> units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    units.push_back(big_endian ? (a << 8) | b : (b << 8) | a);
  }
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    unsigned u = units[i];
    bool high = u >= 0xD800 && u <= 0xDBFF;
    // Only a high unit with a low one right behind it forms a pair: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i steps over the low unit.
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      put_utf8(0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00), text);
      ++i;
    } else {
      put_utf8(u, text);
    }
  }
  return text;
}

// When this returns false, bytes still holds the units converted before the bad sequence.
// Three-byte surrogates are accepted, so an unpaired one from utf8_of_utf16 comes back as the same
// unit.
bool utf16_of_utf8(std::string_view text, bool big_endian, std::string& bytes) {
  bytes.clear();
  auto unit = [&](unsigned u) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  };
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // Length 0 marks a byte that starts no sequence: a continuation byte, C0 or C1 (overlong forms
    // only), or F5 and above (beyond U+10FFFF).
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    unsigned c = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and numbers beyond U+10FFFF are no such sequence.
    static constexpr unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF) return false;
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
    i += length;
  }
  return true;
}

bool cr_line_ends(std::string_view bytes) {
  std::size_t cr = bytes.find('\r');
  // Without any LF, find gives npos, which is not below cr, so the test goes on. "a\rb\n" counts
  // as CR-ended, "a\r\r\nb" does not.
  if (cr == std::string_view::npos || bytes.find('\n') < cr) return false;
  std::size_t run_end = bytes.find_first_not_of('\r', cr);
  return run_end == std::string_view::npos || bytes[run_end] != '\n';
}

std::string plain_text(std::string_view bytes) { return plain_text(bytes, bytes); }

// read_like only picks the byte to drop; the text itself comes from bytes. Read by their own line
// ends, "a\r\nb" becomes "a\nb" and "a\rb\r" becomes "a\nb\n".
std::string plain_text(std::string_view bytes, std::string_view read_like) {
  if (!bytes.empty() && bytes.back() == '\x1a') bytes.remove_suffix(1);
  // Lines that end in CR: the LFs are dropped and the CRs end lines.
  const char dropped = cr_line_ends(read_like) ? '\n' : '\r';
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    if (c == dropped) continue;
    text.push_back(c == '\r' ? '\n' : c);
  }
  return text;
}

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::size_t longest_line(std::string_view text) {
  std::size_t longest = 0;
  std::size_t start = 0;
  // start may equal the size, which measures an empty last line; end + 1 then passes the size and
  // ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    longest = std::max(longest, end - start);
    start = end + 1;
  }
  return longest;
}

std::string_view line_text(std::string_view line) { return line.substr(0, line.find('\0')); }

bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Folds ASCII letters only, so bytes from 0x80 up must match exactly. The size test comes first
// because std::equal takes b's length on trust.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// The "[" must be the line's first byte. Without a "]" the whole rest is the name, and text behind
// the "]" is ignored.
bool names_section(std::string_view line, std::string_view section) {
  std::string_view text = line_text(line);
  if (text.empty() || text[0] != '[') return false;
  std::string_view name = text.substr(1);
  return equal_ignoring_case(name.substr(0, name.find(']')), section);
}

// Blanks before the "=" belong to the key: "a =1" does not hold "a".
bool holds_key(std::string_view line, std::string_view key) {
  std::string_view text = line_text(line);
  return equal_ignoring_case(text.substr(0, text.find('=')), key);
}

// Trailing blanks and later "=" signs stay: "k=  a=b " gives "a=b ".
std::string_view value_of(std::string_view line) {
  std::string_view text = line_text(line);
  std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  std::size_t start = equals + 1;
  while (start < text.size() && is_white(text[start])) ++start;
  return text.substr(start);
}

std::size_t find_header(const std::vector<std::string>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (names_section(lines[i], section)) return i;
  return lines.size();
}

// Takes any line starting with "[", whatever its name, so a section's own lines run from its
// header + 1 up to this index.
std::size_t next_header(const std::vector<std::string>& lines, std::size_t from) {
  for (std::size_t i = from + 1; i < lines.size(); ++i)
    if (!lines[i].empty() && lines[i][0] == '[') return i;
  return lines.size();
}

}  // namespace quill::fuzz
