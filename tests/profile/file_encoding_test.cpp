// The encoding a profile is read and written in, from its first bytes and,
// on a host with a code page for text, from its text: a mark tells; without
// one, valid UTF-8 holding a character beyond ASCII is UTF-8, anything else
// the code page's, read through its decoder only where it holds more than
// ASCII. The text source hands the engine that text, from a file or a pipe.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/unicode_text.h"
#include "profile/text/byte_source.h"
#include "profile/text/file_encoding.h"
#include "profile/read/reader.h"
#include "profile/text/text_source.h"
#include "profile/edits/writer.h"
#include "support/forwarding_file_system.h"
#include "support/run_program.h"

namespace quill::profile {
namespace {

using namespace std::string_literals;

// A code page of the test's own, Latin-1: each byte its own character.
class Latin1 final : public platform::TextCodec {
 public:
  std::string name() const override { return "code page 28591"; }
  bool keeps_ascii() const override { return true; }
  std::unique_ptr<platform::TextDecoder> decoder() const override {
    struct Decoder final : platform::TextDecoder {
      void decode(std::string_view bytes, std::string& text) override {
        for (char b : bytes) platform::append_utf8(std::u16string(1, static_cast<unsigned char>(b)), text);
      }
      void finish(std::string&) override {}
    };
    return std::make_unique<Decoder>();
  }
  std::unique_ptr<platform::TextEncoder> encoder() const override {
    struct Encoder final : platform::TextEncoder {
      bool encode(std::string_view text, std::string& bytes) override {
        std::u16string units;
        bool whole = utf16.add(text, units);
        for (char16_t u : units) {
          if (u > 0xFF) return false;
          bytes += static_cast<char>(u);
        }
        return whole;
      }
      bool finish() override { return utf16.finish(); }
      platform::Utf8ToUtf16 utf16;
    };
    return std::make_unique<Encoder>();
  }
};
const Latin1 latin1;

// Bytes in memory, as a file (read again by offset) or as a pipe (once).
class MemoryBytes final : public ByteSource {
 public:
  MemoryBytes(std::string bytes, bool file) : bytes_(std::move(bytes)), file_(file) {}
  long read(char* buffer, std::size_t size) override {
    // A pipe hands on a few bytes at a time.
    std::size_t n = std::min({size, bytes_.size() - at_, file_ ? size : std::size_t{3}});
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }
  bool rereadable() override { return file_; }
  long read_at(long long offset, char* buffer, std::size_t size) override {
    if (!file_) return -1;
    std::size_t from = static_cast<std::size_t>(offset);
    std::size_t n = from < bytes_.size() ? std::min(size, bytes_.size() - from) : 0;
    std::memcpy(buffer, bytes_.data() + from, n);
    return static_cast<long>(n);
  }
  long long size() override { return static_cast<long long>(bytes_.size()); }
  long copy_to(platform::TextOutput&, long long, std::size_t) override {
    return platform::FileSystem::copy_unsupported;
  }

 private:
  std::string bytes_;
  bool file_;
  std::size_t at_ = 0;
};

std::string all_of(ByteSource& source) {
  std::string text;
  char buffer[7];
  for (long n; (n = source.read(buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

TEST(FileEncoding, TheMarkTellsFirst) {
  struct Case {
    std::string bytes;
    FileEncoding::Kind kind;
    std::string name;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF[S]", FileEncoding::Kind::utf8, "UTF-8"},
      {"\xFF\xFE[\0"s, FileEncoding::Kind::utf16, "UTF-16 LE"},
      {"\xFE\xFF\0["s, FileEncoding::Kind::utf16, "UTF-16 BE"},
      {"\xFF\xFE\0\0"s, FileEncoding::Kind::utf32, "UTF-32"},  // not UTF-16 LE with a NUL
      {"\0\0\xFE\xFF"s, FileEncoding::Kind::utf32, "UTF-32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileEncoding encoding;
    ASSERT_TRUE(encoding_by_mark(c.bytes, encoding));
    EXPECT_EQ(encoding.kind, c.kind);
    EXPECT_EQ(encoding.name(), c.name);
    EXPECT_EQ(encoding.supported(), c.kind != FileEncoding::Kind::utf32);
  }
  FileEncoding none;
  EXPECT_FALSE(encoding_by_mark("[S]", none));
  EXPECT_FALSE(encoding_by_mark("\xFF", none));
  EXPECT_FALSE(encoding_by_mark("\xEF\xBB", none));
}

TEST(FileEncoding, WithoutAMarkTheHostsCodePageUnlessTheTextIsUtf8) {
  struct Case {
    const char* what;
    std::string bytes;
    const platform::TextCodec* page;
    FileEncoding::Kind kind;
    bool decoded;
  };
  const Case cases[] = {
      {"no code page: UTF-8 as it lies", "caf\xE9", nullptr, FileEncoding::Kind::utf8, false},
      {"ASCII alone: the page's, read as it lies", "[S]\r\nk=v\r\n", &latin1,
       FileEncoding::Kind::code_page, false},
      {"a byte beyond ASCII that is no UTF-8", "k=caf\xE9", &latin1, FileEncoding::Kind::code_page,
       true},
      {"valid UTF-8 beyond ASCII", "k=caf\xC3\xA9", &latin1, FileEncoding::Kind::utf8, false},
      {"UTF-8 first, then a byte that is none", "k=caf\xC3\xA9\xE9", &latin1,
       FileEncoding::Kind::code_page, true},
      {"a surrogate's three bytes are no UTF-8", "k=\xED\xA0\x80", &latin1,
       FileEncoding::Kind::code_page, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MarklessCheck check;
    check.add(c.bytes);
    FileEncoding encoding = check.encoding(c.page);
    EXPECT_EQ(encoding.kind, c.kind);
    EXPECT_EQ(encoding.decoded, c.decoded);
    EXPECT_EQ(new_file_encoding(c.page).kind,
              c.page ? FileEncoding::Kind::code_page : FileEncoding::Kind::utf8);
  }
}

TEST(TextSource, HandsTheEngineTheTextFromAFileOrAPipe) {
  struct Case {
    const char* what;
    std::string bytes;
    MarklessRule rule;
    std::string text;
    std::string name;
  };
  const Case cases[] = {
      {"UTF-16 LE", "\xFF\xFE[\0S\0]\0\n\0k\0=\0\xE9\0"s, {}, "\xEF\xBB\xBF[S]\nk=\xC3\xA9", "UTF-16 LE"},
      {"UTF-8 as it lies", "[S]\nk=caf\xE9", {}, "[S]\nk=caf\xE9", "UTF-8"},
      {"the page's, by the text", "[S]\nk=caf\xE9", {&latin1, true}, "[S]\nk=caf\xC3\xA9",
       "code page 28591"},
      {"UTF-8 by the text", "[S]\nk=caf\xC3\xA9", {&latin1, true}, "[S]\nk=caf\xC3\xA9", "UTF-8"},
      // Console text: the page's unless a mark tells.
      {"the page's whatever the text", "k=caf\xC3\xA9", {&latin1, false}, "k=caf\xC3\x83\xC2\xA9",
       "code page 28591"},
      {"UTF-8 by its mark", "\xEF\xBB\xBFk=\xC3\xA9", {&latin1, false}, "\xEF\xBB\xBFk=\xC3\xA9", "UTF-8"},
      {"UTF-32: nothing", "\xFF\xFE\0\0k\0\0\0"s, {}, "", "UTF-32"},
  };
  for (const Case& c : cases) {
    for (bool file : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (file ? ", a file" : ", a pipe"));
      MemoryBytes bytes(c.bytes, file);
      TextSource source(bytes, c.rule);
      EXPECT_EQ(source.encoding().name(), c.name);
      EXPECT_EQ(all_of(source.text()), c.text);
      EXPECT_FALSE(source.text().failed());
      EXPECT_FALSE(source.broken());
    }
  }
}

TEST(TextSource, BrokenUtf16IsReadAndSaidToBeBroken) {
  MemoryBytes bytes("\xFF\xFEk\0=\0v\0x"s, true);
  TextSource source(bytes, {});
  EXPECT_EQ(all_of(source.text()), "\xEF\xBB\xBFk=v\xEF\xBF\xBD");
  EXPECT_TRUE(source.broken());
}

// The host's file services as on a host whose text files are in Latin-1.
class Latin1Host final : public test::ForwardingFileSystem {
 public:
  const platform::TextCodec* text_code_page() override { return &latin1; }
  const platform::TextCodec* new_text_code_page() override { return &latin1; }
};

// The rules of a host with a code page, end to end through the engine: the
// profile read and changed in its bytes, a character the page lacks
// refused, UTF-8 text kept UTF-8, a new file made in the page.
TEST(CodePageProfile, ReadAndWrittenInTheHostsCodePage) {
  Latin1Host fs;
  test::TempDir dir;
  const std::string file = dir.file("p.ini");
  test::write_file(file, "[S]\r\ncaf\xE9=cr\xE8me\r\n");
  char value[64];
  EXPECT_EQ(get_string(fs, "S", "caf\xC3\xA9", "", value, sizeof value, file.c_str(),
                       quill::profile::NameRules::exact()),
            6u);
  EXPECT_STREQ(value, "cr\xC3\xA8me");
  EXPECT_GT(write_profile(fs, Mode::mode_plain, "S", "new", "\xC3\xA9t\xC3\xA9", file.c_str(),
                          quill::profile::NameRules::exact(), quill::profile::file_replacer())
                .count,
            0);
  EXPECT_EQ(test::read_file(file), "[S]\r\ncaf\xE9=cr\xE8me\r\nnew=\xE9t\xE9\r\n");

  quill::profile::Outcome refused =
      write_profile(fs, Mode::mode_plain, "S", "ru", "\xD0\x9F", file.c_str(),
                    quill::profile::NameRules::exact(), quill::profile::file_replacer());
  EXPECT_EQ(refused.count, 0);
  EXPECT_EQ(refused.reason, Reason::not_encodable);
  EXPECT_EQ(refused.encoding, "code page 28591");
  EXPECT_EQ(test::read_file(file), "[S]\r\ncaf\xE9=cr\xE8me\r\nnew=\xE9t\xE9\r\n");

  const std::string utf8 = dir.file("u.ini");
  test::write_file(utf8, "[S]\r\nk=\xC3\xA9\r\n");
  EXPECT_GT(write_profile(fs, Mode::mode_plain, "S", "ru", "\xD0\x9F", utf8.c_str(),
                          quill::profile::NameRules::exact(), quill::profile::file_replacer())
                .count,
            0);
  EXPECT_EQ(test::read_file(utf8), "[S]\r\nk=\xC3\xA9\r\nru=\xD0\x9F\r\n");

  const std::string fresh = dir.file("new.ini");
  EXPECT_GT(write_profile(fs, Mode::mode_plain, "\xC3\x89", "k", "\xC3\xBC", fresh.c_str(),
                          quill::profile::NameRules::exact(), quill::profile::file_replacer())
                .count,
            0);
  EXPECT_EQ(test::read_file(fresh), "[\xC9]\r\nk=\xFC\r\n");
  EXPECT_EQ(test::names_in(dir.path()), (std::vector<std::string>{"new.ini", "p.ini", "u.ini"}));
}

}  // namespace
}  // namespace quill::profile
