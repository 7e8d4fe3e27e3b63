// Windows code pages as the host converts them: ANSI text without a mark
// read and written back byte for byte, a character the page lacks refused
// (never a '?' or a best fit), and console output in UTF-16 on a console.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/console.h"

namespace quill::platform {
namespace {

std::string decoded(const TextCodec& codec, std::string_view bytes, std::size_t split,
                    bool* broken) {
  auto decoder = codec.decoder();
  std::string text;
  decoder->decode(bytes.substr(0, split), text);
  decoder->decode(bytes.substr(split), text);
  decoder->finish(text);
  *broken = decoder->broken();
  return text;
}

// The bytes, or "refused".
std::string encoded(const TextCodec& codec, std::string_view text, std::size_t split) {
  auto encoder = codec.encoder();
  std::string bytes;
  if (!encoder->encode(text.substr(0, split), bytes) || !encoder->encode(text.substr(split), bytes) ||
      !encoder->finish())
    return "refused";
  return bytes;
}

TEST(AnsiCodePage, Windows1252TextComesBackByteForByte) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  const TextCodec* page = file_code_page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->name(), "code page 1252");
  EXPECT_TRUE(page->keeps_ascii());
  bool broken = true;
  EXPECT_EQ(decoded(*page, "caf\xE9=cr\xE8me", 4, &broken), "caf\xC3\xA9=cr\xC3\xA8me");
  EXPECT_FALSE(broken);
  // Every byte, the five the page leaves undefined among them.
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  std::string text = decoded(*page, every, 200, &broken);
  EXPECT_FALSE(broken);
  for (std::size_t split : {std::size_t{0}, std::size_t{129}, text.size()})
    EXPECT_TRUE(encoded(*page, text, split) == every) << "split " << split;
  EXPECT_EQ(encoded(*page, "\xC3\xA9t\xC3\xA9 \xC3\xBC", 1), "\xE9t\xE9 \xFC");
}

TEST(AnsiCodePage, ACharacterThePageLacksIsRefusedNeverReplaced) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  const TextCodec& page = *file_code_page();
  const std::string refused[] = {
      "\xD0\x9F\xD1\x80\xD0\xB8",  // Cyrillic
      "\xE2\x88\x9E",              // infinity, whose best fit is '8'
      "\xC4\x81",                  // a with macron, best fit 'a'
      "\xED\xA0\x80",              // an unpaired surrogate
      "caf\xE9",                   // no UTF-8
  };
  for (const std::string& text : refused)
    EXPECT_EQ(encoded(page, "ok " + text, 2), "refused") << testing::PrintToString(text);
}

// Shift-JIS: the second byte of a character may be '[' or ']' (ZO is
// 83 5D), which decoded text no longer holds; a first byte cut from its
// second between two runs waits for it.
TEST(AnsiCodePage, DoubleByteTextIsDecodedWholeCharacterByCharacter) {
  if (GetACP() != 932) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  const TextCodec& page = *file_code_page();
  const std::string bytes = "[\x83\x5D\x83\x8D]\r\nk=\x83\x5B\r\n";
  const std::string text = "[\xE3\x82\xBE\xE3\x83\xAD]\r\nk=\xE3\x82\xBC\r\n";
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    bool broken = true;
    EXPECT_EQ(decoded(page, bytes, split, &broken), text) << "split " << split;
    EXPECT_FALSE(broken);
  }
  for (std::size_t split = 0; split <= text.size(); ++split)
    EXPECT_EQ(encoded(page, text, split), bytes) << "split " << split;
  bool broken = false;
  decoded(page, "ok\x83", 1, &broken);  // a first byte without its second
  EXPECT_TRUE(broken);
}

TEST(ConsoleCodePage, IsTheConsolesOutputPageOrTheOemPage) {
  UINT expected = GetConsoleOutputCP();
  if (expected == 0) expected = GetOEMCP();
  const TextCodec* page = console_code_page();
  if (expected == CP_UTF8) {
    EXPECT_EQ(page, nullptr);
  } else {
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name(), "code page " + std::to_string(expected));
  }
}

// What a console shows of output written to it, read back from a screen
// buffer of its own.
TEST(ConsoleOutput, AConsoleShowsEveryCharacterWhateverItsCodePage) {
  // A process without a console has no console code page.
  if (GetConsoleCP() == 0 && !AllocConsole()) GTEST_SKIP() << "no console";
  HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (buffer == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console screen buffer";
  HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, buffer);
  write_output("Gr\xC3\xBC\xC3\x9F" "e \xD0\x9F\xD1\x80\xD0");  // a sequence cut between two writes
  write_output("\xB8\xD0\xB2\xD0\xB5\xD1\x82\n");
  bool flushed = flush_output();
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  EXPECT_TRUE(flushed);
  wchar_t shown[13] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(buffer, shown, 12, COORD{0, 0}, &read));
  CloseHandle(buffer);
  EXPECT_EQ(std::wstring(shown, read), L"Gr\u00FC\u00DFe \u041F\u0440\u0438\u0432\u0435\u0442");
}

}  // namespace
}  // namespace quill::platform
