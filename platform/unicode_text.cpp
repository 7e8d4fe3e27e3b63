/*
 * Converts between UTF-16 bytes and UTF-8 text in both directions, and tests whether bytes are
 * strict UTF-8. Decoding joins bytes into units, pairs surrogates and writes each code point as
 * UTF-8; encoding runs the text through Utf8ToUtf16 and splits the units into bytes in the chosen
 * order. A run may end at any byte, so the converters carry the unfinished part over to the next
 * run, and finish must follow the last one to deal with what is left. One object therefore serves
 * one text, its runs given in order.
 */
#include "platform/unicode_text.h"

namespace quill::platform {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Any code point up to U+10FFFF, surrogates included, in its UTF-8 form.
void put_utf8(char32_t c, std::string& text) {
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

// Turns UTF-16 units into UTF-8 one at a time, pairing surrogates where
// they pair.
class UnitsToUtf8 {
 public:
  // A high surrogate is held back until the next unit shows whether it pairs. D83D D83D DE00 gives
  // the first unit alone as ED A0 BD, then the other two together as U+1F600.
  void put(char32_t unit, std::string& text) {
    if (high_ != 0) {
      if (is_low_surrogate(unit)) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        put_utf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), text);
        high_ = 0;
        return;
      }
      put_utf8(high_, text);  // unpaired
      high_ = 0;
    }
    if (is_high_surrogate(unit))
      high_ = unit;
    else
      put_utf8(unit, text);
  }
  // Without this call a high surrogate that ends the text would be lost.
  void finish(std::string& text) {
    if (high_ != 0) put_utf8(high_, text);
    high_ = 0;
  }

 private:
  char32_t high_ = 0;  // a high surrogate waiting for its low one
};

void put_units(char32_t c, std::u16string& units) {
  if (c < 0x10000) {
    units += static_cast<char16_t>(c);
  } else {
    // Taking off 0x10000 leaves twenty bits to split: 0x1F600 leaves 0xF600, so 0x3D goes into
    // D83D and 0x200 into DE00.
    units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

enum class Step { done, more, bad };

// Reads the UTF-8 sequence at the start of bytes into c and its length,
// three-byte surrogates included: more when bytes end inside it, bad when
// it is none.
Step first_sequence(std::string_view bytes, char32_t& c, std::size_t& length) {
  // The first byte is read untested, so callers pass at least one.
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  // Narrowed bounds hold for the second byte only. E0 needs A0 or more and F0 needs 90 or more, or
  // the sequence would be overlong; F4 stops at 8F, where U+10FFFF ends. ED is not narrowed, which
  // is what lets surrogates through.
  unsigned char low = 0x80, high = 0xBF;
  if (lead < 0x80) {
    c = lead;
    length = 1;
    return Step::done;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Step::bad;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // The bytes at hand are judged first, so E0 alone asks for more while E0 80 is already bad.
    if (i >= bytes.size()) return Step::more;
    unsigned char next = static_cast<unsigned char>(bytes[i]);
    if (next < low || next > high) return Step::bad;
    low = 0x80;
    high = 0xBF;
    c = (c << 6) | (next & 0x3F);
  }
  return Step::done;
}

class Utf16Decoder final : public TextDecoder {
 public:
  explicit Utf16Decoder(ByteOrder order) : order_(order) {}

  void decode(std::string_view bytes, std::string& text) override {
    std::size_t at = 0;
    if (odd_ >= 0 && !bytes.empty()) {
      put_unit(static_cast<unsigned char>(odd_), static_cast<unsigned char>(bytes[0]), text);
      odd_ = -1;
      at = 1;
    }
    for (; at + 1 < bytes.size(); at += 2)
      put_unit(static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]),
               text);
    if (at < bytes.size()) odd_ = static_cast<unsigned char>(bytes[at]);
  }

  void finish(std::string& text) override {
    // The waiting surrogate came before the odd byte, so it goes out first.
    units_.finish(text);
    if (odd_ >= 0) {
      note_broken();
      put_utf8(replacement_character, text);
      odd_ = -1;
    }
  }

 private:
  void put_unit(unsigned char first, unsigned char second, std::string& text) {
    char32_t unit = order_ == ByteOrder::little_endian ? first | (second << 8)
                                                       : (first << 8) | second;
    units_.put(unit, text);
  }

  ByteOrder order_;
  int odd_ = -1;  // the first byte of a unit cut at the end of a run
  UnitsToUtf8 units_;
};

class Utf16Encoder final : public TextEncoder {
 public:
  explicit Utf16Encoder(ByteOrder order) : order_(order) {}

  bool encode(std::string_view text, std::string& bytes) override {
    units_.clear();
    // On a fault the units before it are still written out below, and the false result reports it.
    bool whole = converter_.add(text, units_);
    bytes.reserve(bytes.size() + 2 * units_.size());
    for (char16_t unit : units_) {
      char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += order_ == ByteOrder::little_endian ? low : high;
      bytes += order_ == ByteOrder::little_endian ? high : low;
    }
    return whole;
  }

  bool finish() override { return converter_.finish(); }

 private:
  ByteOrder order_;
  Utf8ToUtf16 converter_;
  std::u16string units_;  // reused for each run
};

}  // namespace

std::string Utf16Codec::name() const {
  return order_ == ByteOrder::little_endian ? "UTF-16 LE" : "UTF-16 BE";
}

std::unique_ptr<TextDecoder> Utf16Codec::decoder() const {
  return std::make_unique<Utf16Decoder>(order_);
}

std::unique_ptr<TextEncoder> Utf16Codec::encoder() const {
  return std::make_unique<Utf16Encoder>(order_);
}

void append_utf8(std::u16string_view units, std::string& text) {
  // The converter lives for one call, so a pair split between two calls is not joined.
  UnitsToUtf8 converter;
  for (char16_t unit : units) converter.put(unit, text);
  converter.finish(text);
}

bool append_utf16(std::string_view text, std::u16string& units) {
  Utf8ToUtf16 converter;
  return converter.add(text, units) && converter.finish();
}

bool Utf8ToUtf16::add(std::string_view text, std::u16string& units) {
  // A sequence cut at the end of the last run is completed first.
  while (!pending_.empty()) {
    if (text.empty()) return true;
    pending_ += text[0];
    text.remove_prefix(1);
    char32_t c;
    std::size_t length;
    Step step = first_sequence(pending_, c, length);
    // pending_ keeps its bytes, so finish gives false as well.
    if (step == Step::bad) return false;
    if (step == Step::done) {
      put_units(c, units);
      pending_.clear();
    }
  }
  while (!text.empty()) {
    // Runs of ASCII, the most of any profile, go by without a sequence test.
    std::size_t ascii = 0;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    units.append(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(ascii));
    text.remove_prefix(ascii);
    if (text.empty()) break;
    char32_t c;
    std::size_t length;
    switch (first_sequence(text, c, length)) {
      case Step::bad:
        // Nothing is kept of this fault, so finish alone would not show it; the caller must heed
        // the false returned here.
        return false;
      case Step::more:
        // The view's bytes belong to the caller, so the cut start, three bytes at most, is copied.
        pending_.assign(text);
        return true;
      case Step::done:
        put_units(c, units);
        text.remove_prefix(length);
        break;
    }
  }
  return true;
}

void Utf8Check::add(std::string_view bytes) {
  for (char byte : bytes) {
    if (!valid_) return;
    unsigned char b = static_cast<unsigned char>(byte);
    if (needed_ > 0) {
      if (b < low_ || b > high_) {
        valid_ = false;
        return;
      }
      --needed_;
      low_ = 0x80;
      high_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    // Set before the lead byte is judged, so it can be true of invalid text too; is_utf8_text asks
    // for both.
    beyond_ascii_ = true;
    if (b >= 0xC2 && b <= 0xDF) {
      needed_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed_ = 2;
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed_ = 3;
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    } else {
      valid_ = false;
    }
  }
}

// A text ending in E2 82 still needs one byte, so it is refused here.
void Utf8Check::finish() {
  if (needed_ > 0) valid_ = false;
}

}  // namespace quill::platform
