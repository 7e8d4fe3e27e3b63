// UTF-16 to UTF-8 and back as every host converts profile text: each
// UTF-16 text, unpaired surrogates included, comes back byte for byte;
// runs may end anywhere; an odd byte is broken text; UTF-8 that is none is
// refused. And the test that tells UTF-8 text from text of a code page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/unicode_text.h"

namespace quill::platform {
namespace {

using namespace std::string_literals;

// units in the byte order given.
std::string utf16_bytes(std::u16string_view units, ByteOrder order) {
  std::string bytes;
  for (char16_t u : units) {
    char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += order == ByteOrder::little_endian ? low : high;
    bytes += order == ByteOrder::little_endian ? high : low;
  }
  return bytes;
}

std::string decoded(const TextCodec& codec, std::string_view bytes, std::size_t split,
                    bool* broken = nullptr) {
  auto decoder = codec.decoder();
  std::string text;
  decoder->decode(bytes.substr(0, split), text);
  decoder->decode(bytes.substr(split), text);
  decoder->finish(text);
  if (broken) *broken = decoder->broken();
  return text;
}

// The bytes, or "refused" when the encoder refuses the text.
std::string encoded(const TextCodec& codec, std::string_view text, std::size_t split) {
  auto encoder = codec.encoder();
  std::string bytes;
  if (!encoder->encode(text.substr(0, split), bytes) || !encoder->encode(text.substr(split), bytes) ||
      !encoder->finish())
    return "refused";
  return bytes;
}

struct RoundTrip {
  const char* what;
  std::u16string units;
  std::string text;  // the UTF-8 side
};

const RoundTrip round_trips[] = {
    {"ascii with line ends", u"[S]\r\nk=v\r\n", "[S]\r\nk=v\r\n"},
    {"latin and cyrillic", u"Gr\u00FC\u00DFe \u041F\u0440\u0438", "Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F\xD1\x80\xD0\xB8"},
    {"a mark and a NUL", u"\uFEFF[S]\u0000x"s, "\xEF\xBB\xBF[S]\0x"s},
    {"a pair", u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
    {"a high surrogate alone", u"a\xD83D" "b", "a\xED\xA0\xBD" "b"},
    {"a low surrogate alone", u"a\xDE00" "b", "a\xED\xB8\x80" "b"},
    {"a high surrogate at the end", u"a\xD83D", "a\xED\xA0\xBD"},
    {"two high surrogates, then a pair", u"\xD83D\xD83D\xDE00", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
    {"units whose bytes look like a line end and a bracket", u"\u0A00\u5B00\u000A", "\xE0\xA8\x80\xE5\xAC\x80\n"},
};

TEST(Utf16Codec, EveryTextSurvivesTheRoundTripInRunsSplitAnywhere) {
  for (ByteOrder order : {ByteOrder::little_endian, ByteOrder::big_endian}) {
    Utf16Codec codec(order);
    for (const RoundTrip& c : round_trips) {
      SCOPED_TRACE(std::string(c.what) + ", " + codec.name());
      const std::string bytes = utf16_bytes(c.units, order);
      for (std::size_t split = 0; split <= bytes.size(); ++split) {
        bool broken = true;
        EXPECT_EQ(decoded(codec, bytes, split, &broken), c.text) << "split " << split;
        EXPECT_FALSE(broken);
      }
      for (std::size_t split = 0; split <= c.text.size(); ++split)
        EXPECT_TRUE(encoded(codec, c.text, split) == bytes) << "split " << split;
    }
  }
}

// Each text again behind ASCII runs of every length up to 40 and with
// more ASCII between, so that runs converted a block at a time end before,
// at and after each of these characters, and the text is cut anywhere.
TEST(Utf16Codec, TextsAmongLongRunsOfAsciiSurviveTheRoundTrip) {
  for (ByteOrder order : {ByteOrder::little_endian, ByteOrder::big_endian}) {
    Utf16Codec codec(order);
    for (const RoundTrip& c : round_trips) {
      for (std::size_t lead = 0; lead <= 40; ++lead) {
        SCOPED_TRACE(std::string(c.what) + ", " + codec.name() + ", behind " +
                     std::to_string(lead) + " ASCII");
        const std::string ascii = "k=value of a section]\r\n[Section 12345";
        const std::u16string ascii_units(ascii.begin(), ascii.end());
        const std::u16string units = ascii_units.substr(0, lead) + c.units + ascii_units.substr(0, 35) +
                                     c.units + u"end";
        const std::string text = ascii.substr(0, lead) + c.text + ascii.substr(0, 35) + c.text + "end";
        const std::string bytes = utf16_bytes(units, order);
        for (std::size_t split = 0; split <= bytes.size(); split += 3)
          EXPECT_EQ(decoded(codec, bytes, split), text) << "split " << split;
        for (std::size_t split = 0; split <= text.size(); split += 3)
          EXPECT_TRUE(encoded(codec, text, split) == bytes) << "split " << split;
        // Decoded in one run into just the room the decoder asks for.
        auto decoder = codec.decoder();
        const std::size_t room = decoder->most_text(bytes.size());
        std::unique_ptr<char[]> out(new char[room]);
        std::size_t made = decoder->decode_into(bytes, out.get());
        std::string all(out.get(), made);
        decoder->finish(all);
        EXPECT_EQ(all, text);
      }
    }
  }
}

// A high surrogate left waiting at the end of one run takes the most
// room of the next: it and each unit there become three bytes.
TEST(Utf16Codec, TheRoomADecoderAsksForHoldsItsMostText) {
  Utf16Codec codec(ByteOrder::little_endian);
  auto decoder = codec.decoder();
  std::string text;
  decoder->decode("\x3D\xD8"s, text);
  EXPECT_EQ(text, "");
  const std::string wide = utf16_bytes(u"\u0800\u0800\u0800", ByteOrder::little_endian);
  const std::size_t room = decoder->most_text(wide.size());
  std::unique_ptr<char[]> out(new char[room]);
  std::size_t made = decoder->decode_into(wide, out.get());
  EXPECT_EQ(made, room);
  EXPECT_EQ(std::string(out.get(), made), "\xED\xA0\xBD" "\xE0\xA0\x80\xE0\xA0\x80\xE0\xA0\x80");
}

TEST(Utf16Codec, AnOddByteAtTheEndIsBrokenText) {
  Utf16Codec codec(ByteOrder::little_endian);
  bool broken = false;
  EXPECT_EQ(decoded(codec, "a\0b\0c"s, 1, &broken), "ab\xEF\xBF\xBD");
  EXPECT_TRUE(broken);
  // A high surrogate before the odd byte is kept as it is.
  EXPECT_EQ(decoded(codec, "\x3D\xD8x"s, 3, &broken), "\xED\xA0\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(broken);
}

TEST(Utf16Codec, BytesThatAreNoUtf8AreRefused) {
  Utf16Codec codec(ByteOrder::big_endian);
  const std::string refused[] = {
      "caf\xE9",            // a code page's byte
      "\x80",               // a continuation byte alone
      "\xC0\x80",           // overlong
      "\xE0\x80\x80",       // overlong
      "\xF4\x90\x80\x80",   // beyond U+10FFFF
      "\xF5\x80\x80\x80",   // no lead byte
      "a\xE2\x82",          // cut at the end
      "\xE2\x82z",          // cut in the middle
  };
  for (const std::string& text : refused) {
    for (std::size_t split = 0; split <= text.size(); ++split)
      EXPECT_EQ(encoded(codec, text, split), "refused") << testing::PrintToString(text) << " split " << split;
  }
  EXPECT_EQ(codec.name(), "UTF-16 BE");
  EXPECT_EQ(Utf16Codec(ByteOrder::little_endian).name(), "UTF-16 LE");
}

TEST(Utf16Text, WholeTextsConvertAsTheCodecDoes) {
  std::string text;
  append_utf8(u"x\xDC00\U00010000", text);
  EXPECT_EQ(text, "x\xED\xB0\x80\xF0\x90\x80\x80");
  std::u16string units;
  EXPECT_TRUE(append_utf16(text, units));
  EXPECT_EQ(units, u"x\xDC00\U00010000");
  units.clear();
  EXPECT_FALSE(append_utf16("ok\xFF", units));
  EXPECT_EQ(units, u"ok");
}

TEST(Utf8Check, TellsUtf8TextFromTextOfACodePage) {
  struct Case {
    std::string bytes;
    bool valid;
    bool beyond_ascii;
  };
  const Case cases[] = {
      {"[S]\r\nk=v\r\n", true, false},
      {"", true, false},
      {"caf\xC3\xA9", true, true},
      {"\xF0\x9F\x98\x80", true, true},
      {"caf\xE9", false, true},                // code page 1252
      {"\xED\xA0\x80", false, true},           // a surrogate is no UTF-8 of a profile
      {"\xC1\xBF", false, true},               // overlong
      {"\xE0\x9F\xBF", false, true},           // overlong
      {"\xF4\x90\x80\x80", false, true},       // beyond U+10FFFF
      {"ok \xC3", false, true},                // cut at the end
      {"\xC3\xA9\xE9", false, true},           // valid first, then not
  };
  for (const Case& c : cases) {
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + " split " + std::to_string(split));
      Utf8Check check;
      check.add(std::string_view(c.bytes).substr(0, split));
      check.add(std::string_view(c.bytes).substr(split));
      check.finish();
      EXPECT_EQ(check.valid(), c.valid);
      EXPECT_EQ(check.beyond_ascii(), c.beyond_ascii);
      EXPECT_EQ(check.is_utf8_text(), c.valid && c.beyond_ascii);
    }
  }
}

}  // namespace
}  // namespace quill::platform
