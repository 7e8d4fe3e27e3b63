#include "platform/unicode_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quill::platform {

namespace {

constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool is_low_surrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Any code point up to U+10FFFF, surrogates included, in its UTF-8 form at
// out: the end of what was written.
char* put_utf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

void put_utf8(char32_t c, std::string& text) {
  char bytes[4];
  text.append(bytes, static_cast<std::size_t>(put_utf8(c, bytes) - bytes));
}

// Turns UTF-16 units into UTF-8 one at a time, pairing surrogates where
// they pair: never more than 3 bytes a unit.
class UnitsToUtf8 {
 public:
  char* put(char32_t unit, char* out) {
    if (high_ != 0) {
      if (is_low_surrogate(unit)) {
        out = put_utf8(0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00), out);
        high_ = 0;
        return out;
      }
      out = put_utf8(high_, out);  // unpaired
      high_ = 0;
    }
    if (is_high_surrogate(unit))
      high_ = unit;
    else
      out = put_utf8(unit, out);
    return out;
  }
  void finish(std::string& text) {
    if (high_ != 0) put_utf8(high_, text);
    high_ = 0;
  }
  // A high surrogate waits for the unit after it.
  bool waiting() const { return high_ != 0; }

 private:
  char32_t high_ = 0;  // a high surrogate waiting for its low one
};

// Runs of ASCII, most of any profile, are converted a block of 16 at a
// time where the processor has vector registers, else one by one.

// Writes the leading UTF-16 units of in (units of them) that are ASCII to
// out, one byte each: their count.
std::size_t narrow_ascii(const unsigned char* in, std::size_t units, char* out, ByteOrder order) {
  const bool little = order == ByteOrder::little_endian;
  std::size_t done = 0;
#if defined(__SSE2__)
  const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; done + 16 <= units; done += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * done));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * done + 16));
    if (!little) {
      a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
      b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
    }
    __m128i high = _mm_and_si128(_mm_or_si128(a, b), beyond_ascii);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), _mm_packus_epi16(a, b));
  }
#endif
  for (; done < units; ++done) {
    unsigned char low = in[2 * done + (little ? 0 : 1)];
    unsigned char high = in[2 * done + (little ? 1 : 0)];
    if (high != 0 || low >= 0x80) break;
    out[done] = static_cast<char>(low);
  }
  return done;
}

// The number of leading bytes of text that are ASCII.
std::size_t ascii_run(std::string_view text) {
  std::size_t done = 0;
#if defined(__SSE2__)
  for (; done + 16 <= text.size(); done += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + done));
    if (_mm_movemask_epi8(v) != 0) break;
  }
#endif
  while (done < text.size() && static_cast<unsigned char>(text[done]) < 0x80) ++done;
  return done;
}

// Writes each byte of ascii as a UTF-16 unit to out (two bytes each).
void widen_ascii(std::string_view ascii, char* out, ByteOrder order) {
  const bool little = order == ByteOrder::little_endian;
  std::size_t done = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; done + 16 <= ascii.size(); done += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ascii.data() + done));
    __m128i first = little ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v);
    __m128i second = little ? _mm_unpackhi_epi8(v, zero) : _mm_unpackhi_epi8(zero, v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * done + 16), second);
  }
#endif
  for (; done < ascii.size(); ++done) {
    out[2 * done + (little ? 0 : 1)] = ascii[done];
    out[2 * done + (little ? 1 : 0)] = 0;
  }
}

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
    std::size_t old = text.size();
    text.resize(old + most_text(bytes.size()));
    text.resize(old + decode_into(bytes, text.data() + old));
  }

  // Each unit makes at most 3 bytes, and a high surrogate left waiting
  // before them 3 more.
  std::size_t most_text(std::size_t size) const override { return 3 * ((size + 1) / 2) + 3; }

  std::size_t decode_into(std::string_view bytes, char* const out) override {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    char* at_out = out;
    std::size_t at = 0;
    if (odd_ >= 0 && size > 0) {
      at_out = units_.put(unit(static_cast<unsigned char>(odd_), in[0]), at_out);
      odd_ = -1;
      at = 1;
    }
    while (at + 1 < size) {
      if (!units_.waiting()) {
        std::size_t ascii = narrow_ascii(in + at, (size - at) / 2, at_out, order_);
        at_out += ascii;
        at += 2 * ascii;
        if (at + 1 >= size) break;
      }
      at_out = units_.put(unit(in[at], in[at + 1]), at_out);
      at += 2;
    }
    if (at < size) odd_ = in[at];
    return static_cast<std::size_t>(at_out - out);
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
  char32_t unit(unsigned char first, unsigned char second) const {
    return order_ == ByteOrder::little_endian ? first | (second << 8) : (first << 8) | second;
  }

  ByteOrder order_;
  int odd_ = -1;  // the first byte of a unit cut at the end of a run
  UnitsToUtf8 units_;
};

class Utf16Encoder final : public TextEncoder {
 public:
  explicit Utf16Encoder(ByteOrder order) : order_(order) {}

  bool encode(std::string_view text, std::string& bytes) override {
    while (!text.empty()) {
      // ASCII goes across as it is, unless a sequence cut before waits.
      if (converter_.finish()) {
        std::size_t ascii = ascii_run(text);
        std::size_t old = bytes.size();
        bytes.resize(old + 2 * ascii);
        widen_ascii(text.substr(0, ascii), bytes.data() + old, order_);
        text.remove_prefix(ascii);
        if (text.empty()) break;
      }
      // The rest, up to the next ASCII byte, through the converter.
      std::size_t other = 1;
      while (other < text.size() && static_cast<unsigned char>(text[other]) >= 0x80) ++other;
      units_.clear();
      bool whole = converter_.add(text.substr(0, other), units_);
      put(units_, bytes);
      if (!whole) return false;
      text.remove_prefix(other);
    }
    return true;
  }

  bool finish() override { return converter_.finish(); }

 private:
  void put(std::u16string_view units, std::string& bytes) const {
    bytes.reserve(bytes.size() + 2 * units.size());
    for (char16_t unit : units) {
      char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
      bytes += order_ == ByteOrder::little_endian ? low : high;
      bytes += order_ == ByteOrder::little_endian ? high : low;
    }
  }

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
  UnitsToUtf8 converter;
  std::size_t old = text.size();
  text.resize(old + 3 * units.size());
  char* end = text.data() + old;
  for (char16_t unit : units) end = converter.put(unit, end);
  text.resize(static_cast<std::size_t>(end - text.data()));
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
