// The Windows profile functions as the oracle for files in their own
// encodings: a UTF-16 LE or BE profile and an ANSI one read alike by both,
// and what quill writes reads back through GetPrivateProfileStringW as
// written, the file still in its encoding; a new UTF-8 profile, which they
// take for ANSI.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/wide_text_win32.h"
#include "profile/read/reader.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace {

using namespace quill::profile;  // the write modes
using quill::platform::to_utf8;
using quill::platform::to_wide;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

// Looks the same names up through quill and through the Windows API and requires equal answers,
// then writes through one side and reads through the other. Each side has a value helper and a
// section-list helper with matching parameters and wide results, so the answers compare directly.
// The tests whose bytes belong to one ANSI code page skip themselves on a machine set to another.
// Exact bytes are checked as well, since two readers could agree on a file whose encoding had
// changed.
enum class Order { le, be };

// Splits each 16-bit wchar_t into two bytes: U+00E9 becomes E9 00 in le and 00 E9 in be.
// Characters beyond U+FFFF are already two units in the wide string and need no special case. No
// byte-order mark is added, so the text passed in must begin with U+FEFF if the file is to have
// one.
std::string utf16(std::wstring_view text, Order order) {
  std::string bytes;
  for (wchar_t c : text) {
    char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    bytes += order == Order::le ? low : high;
    bytes += order == Order::le ? high : low;
  }
  return bytes;
}

// A missing section or key comes back as "(none)", the same default quill_value uses, so absent
// entries compare equal too. The size 4096 counts wide characters here.
std::wstring windows_value(const std::wstring& section, const std::wstring& key,
                           const std::string& file) {
  wchar_t value[4096];
  GetPrivateProfileStringW(section.c_str(), key.c_str(), L"(none)", value, 4096,
                           to_wide(file).c_str());
  return value;
}

// Names go in as UTF-8 and the value comes back from UTF-8, so a comparison also covers both
// conversions. The buffer size counts bytes here, not characters.
std::wstring quill_value(const std::wstring& section, const std::wstring& key,
                         const std::string& file) {
  char value[4096];
  get_string(quill::platform::host_file_system(), to_utf8(section).c_str(), to_utf8(key).c_str(),
             "(none)", value, sizeof value, file.c_str(), quill::profile::NameRules::exact());
  return to_wide(value);
}

// The section list, one name after another.
std::vector<std::wstring> windows_sections(const std::string& file) {
  wchar_t list[4096];
  DWORD n = GetPrivateProfileSectionNamesW(list, 4096, to_wide(file).c_str());
  std::vector<std::wstring> names;
  // The names lie end to end, each with its own null, and an empty one closes the list. For the
  // names A and BC the pointer goes from index 0 to 2 to 5 and stops. Testing against n first
  // keeps an empty result from being read.
  for (const wchar_t* p = list; p < list + n && *p; p += wcslen(p) + 1) names.emplace_back(p);
  return names;
}

std::vector<std::wstring> quill_sections(const std::string& file) {
  char list[4096];
  list_sections(quill::platform::host_file_system(), list, sizeof list, file.c_str(),
                quill::profile::NameRules::exact());
  std::vector<std::wstring> names;
  // Goes by the terminators alone and ignores the returned count, so the list must end in an empty
  // string even when it holds no names.
  for (const char* p = list; *p; p += strlen(p) + 1) names.push_back(to_wide(p));
  return names;
}

// Starts with U+FEFF, so utf16() writes the mark in the right byte order along with the rest. The
// samples include a key and a section name beyond ASCII, and a value, U+1F600, that takes two
// UTF-16 units.
const std::wstring text =
    L"\uFEFF; r\u00E9glages\r\n"
    L"[Main]\r\n"
    L"Title=Caf\u00E9 cr\u00E8me\r\n"
    L"Name=\u041F\u0440\u0438\u0432\u0435\u0442\r\n"
    L"\u00C9t\u00E9=\u263A\r\n"
    L"Smile=\U0001F600\r\n"
    L"\r\n"
    L"[\u6570\u636E]\r\n"
    L"k=v\r\n";

// Besides exact names there is a pair in different case, an absent key and an absent section, so
// the two sides must also agree on how names match and on what is not there.
const std::vector<std::pair<std::wstring, std::wstring>> lookups = {
    {L"Main", L"Title"}, {L"main", L"NAME"}, {L"Main", L"\u00C9t\u00E9"},  {L"Main", L"Smile"},
    {L"\u6570\u636E", L"k"}, {L"Main", L"nope"}, {L"Nope", L"k"},
};

TEST(WindowsOracle, Utf16ProfilesReadAlikeAndQuillsWritesReadBack) {
  for (Order order : {Order::le, Order::be}) {
    SCOPED_TRACE(order == Order::le ? "UTF-16 LE" : "UTF-16 BE");
    TempDir dir;
    const std::string file = dir.file("wide.ini");
    write_file(file, utf16(text, order));
    for (const auto& [section, key] : lookups)
      EXPECT_EQ(quill_value(section, key, file), windows_value(section, key, file))
          << to_utf8(section) << " " << to_utf8(key);
    EXPECT_EQ(quill_sections(file), windows_sections(file));

    quill::platform::FileSystem& fs = quill::platform::host_file_system();
    const std::wstring changed = L"\u0394\u03B5\u03BB\u03C4\u03B1 \U0001F600";
    // The count is in UTF-8 bytes, not in the units stored in the file: five Greek letters of 2
    // bytes, a space and a 4-byte character make 15.
    EXPECT_EQ(write_profile(fs, mode_plain, "Main", "Title", to_utf8(changed).c_str(), file.c_str(),
                            quill::profile::NameRules::exact(), quill::profile::file_replacer())
                  .count,
              static_cast<std::int16_t>(to_utf8(changed).size()));
    // Adds a new key, itself beyond ASCII, to a section whose header must be matched in the UTF-16
    // text.
    EXPECT_GT(write_profile(fs, mode_plain, to_utf8(L"\u6570\u636E").c_str(),
                            to_utf8(L"\u65B0").c_str(), "1", file.c_str(),
                            quill::profile::NameRules::exact(), quill::profile::file_replacer())
                  .count,
              0);
    EXPECT_EQ(windows_value(L"Main", L"Title", file), changed);
    EXPECT_EQ(windows_value(L"\u6570\u636E", L"\u65B0", file), L"1");
    // A value no write has touched must still read the same after the file was rewritten twice.
    EXPECT_EQ(windows_value(L"Main", L"Name", file), L"\u041F\u0440\u0438\u0432\u0435\u0442");
    std::string bytes = read_file(file);
    EXPECT_EQ(bytes.substr(0, 2), order == Order::le ? "\xFF\xFE" : "\xFE\xFF");
    // UTF-16 units are two bytes each, so an odd size would mean that something was written in
    // single bytes.
    EXPECT_EQ(bytes.size() % 2, 0u);

    // And the other way round: what the Windows functions write, quill reads.
    ASSERT_TRUE(WritePrivateProfileStringW(L"Main", L"Name", L"\u00D8l", to_wide(file).c_str()));
    EXPECT_EQ(quill_value(L"Main", L"Name", file), L"\u00D8l");
  }
}

TEST(WindowsOracle, AnAnsiProfileReadsAlikeAndQuillsWritesReadBack) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  TempDir dir;
  const std::string file = dir.file("ansi.ini");
  // The literal is split before the e because a hex escape takes in every hex digit that follows:
  // without the split, DF and e would be read as one escape.
  write_file(file, "[S]\r\ncaf\xE9=cr\xE8me\r\nGr\xFC\xDF" "e=\xA9 1\r\n");
  // "cafe" is not in the file and differs from a key there by the accent alone, so the two sides
  // must agree on that near miss as well.
  for (const auto& [section, key] : std::vector<std::pair<std::wstring, std::wstring>>{
           {L"S", L"caf\u00E9"}, {L"S", L"Gr\u00FC\u00DFe"}, {L"S", L"cafe"}})
    EXPECT_EQ(quill_value(section, key, file), windows_value(section, key, file)) << to_utf8(key);

  quill::platform::FileSystem& fs = quill::platform::host_file_system();
  EXPECT_GT(write_profile(fs, mode_plain, "S", "new", "\xC3\xA9t\xC3\xA9 \xC3\xBC", file.c_str(),
                          quill::profile::NameRules::exact(), quill::profile::file_replacer())
                .count,
            0);
  EXPECT_EQ(windows_value(L"S", L"new", file), L"\u00E9t\u00E9 \u00FC");
  // The value was passed in as UTF-8, where é is C3 A9, and must land as the single byte E9 like
  // the text around it. The older lines keep their bytes and the new one follows the section's
  // last line.
  EXPECT_EQ(read_file(file), "[S]\r\ncaf\xE9=cr\xE8me\r\nGr\xFC\xDF" "e=\xA9 1\r\nnew=\xE9t\xE9 \xFC\r\n");
}

// A new profile made in UTF-8 carries no byte-order mark, and a file without
// one is ANSI to the profile functions: they read each byte of a character
// beyond ASCII as a character of its own, where quill reads it as UTF-8.
TEST(WindowsOracle, ANewUtf8ProfileIsAnsiToTheProfileFunctions) {
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  TempDir dir;
  const std::string file = dir.file("new.ini");
  quill::test::RunOptions in_utf8;
  // Set for the child process that run_quill starts, which is why this write goes through the
  // program and not through write_profile.
  in_utf8.environment = {"QUILL_ENCODING=utf-8"};
  ASSERT_EQ(quill::test::run_quill({"write", file, "S", "k", "caf\xC3\xA9"}, in_utf8).status, 1);
  EXPECT_EQ(read_file(file), "[S]\r\nk=caf\xC3\xA9\r\n");
  EXPECT_EQ(quill_value(L"S", L"k", file), L"caf\u00E9");
  // The UTF-8 bytes C3 A9 are two characters in code page 1252, U+00C3 and U+00A9.
  EXPECT_EQ(windows_value(L"S", L"k", file), L"caf\u00C3\u00A9");
}

// Shift-JIS, where the second byte of a character may read as '[' or ']'.
TEST(WindowsOracle, ADoubleByteProfileReadsAlikeAndKeepsItsBytes) {
  if (GetACP() != 932) GTEST_SKIP() << "the ANSI code page is " << GetACP();
  TempDir dir;
  const std::string file = dir.file("sjis.ini");
  // In code page 932 the byte 83 leads a two-byte character. The section name is 83 5D 83 8D, and
  // 5D alone is ']', so a scan by single bytes would end the header after one byte of the name.
  // The value's 5B is '[' in the same way.
  const std::string before = "[\x83\x5D\x83\x8D]\r\nk=\x83\x5B\r\n\x83\x5D=1\r\n";
  write_file(file, before);
  const std::wstring section = L"\u30BE\u30ED";
  EXPECT_EQ(quill_sections(file), windows_sections(file));
  // Agreement alone would also hold for two empty lists, so the expected name is pinned here.
  EXPECT_EQ(quill_sections(file), std::vector<std::wstring>{section});
  for (const std::wstring& key : {std::wstring(L"k"), std::wstring(L"\u30BE")})
    EXPECT_EQ(quill_value(section, key, file), windows_value(section, key, file)) << to_utf8(key);
  EXPECT_GT(write_profile(quill::platform::host_file_system(), mode_plain, to_utf8(section).c_str(),
                          "new", to_utf8(L"\u30BE").c_str(), file.c_str(),
                          quill::profile::NameRules::exact(), quill::profile::file_replacer())
                .count,
            0);
  // U+30BE must be written as 83 5D, the form it already has in the file, with the earlier bytes
  // unchanged in front of it.
  EXPECT_EQ(read_file(file), before + "new=\x83\x5D\r\n");
}

}  // namespace
