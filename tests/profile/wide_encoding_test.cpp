// Text in UTF-32, told by its byte-order mark, is no text the engine keeps:
// every command that writes refuses it and leaves the file byte for byte,
// and the reads find nothing in it. (UTF-16 is read and kept: see the
// tests of UTF-16 profiles.)
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/replace/file_replacement.h"
#include "profile/read/reader.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using namespace profile;  // the write modes

// Builds UTF-32 files by hand and runs the write, clean-up, batch edit, replacement and read calls
// against them. encoded() turns a sample text into bytes in the parameter's byte order, a test
// puts those bytes in a fresh temporary directory, and the results are compared with what the
// calls return and with the file on disk. The suite is parameterized, so each test body runs once
// per entry of encodings, under a name made at the end.
struct Encoding {
  const char* name;
  int width;  // bytes a character
  bool big_endian;
};

const Encoding encodings[] = {
    {"UTF-32 LE", 4, false},
    {"UTF-32 BE", 4, true},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Encoding& encoding, std::ostream* os) { *os << encoding.name; }

// text (code points below 0x10000) in encoding, behind its byte-order mark.
std::string encoded(const Encoding& encoding, std::u16string_view text) {
  std::string bytes;
  auto put = [&](char16_t c) {
    unsigned long code = c;
    for (int i = 0; i < encoding.width; ++i) {
      // The shift picks which byte goes out next. For U+FEFF little-endian shifts 0, 8, 16, 24
      // give FF FE 00 00, and big-endian shifts 24, 16, 8, 0 give 00 00 FE FF.
      int shift = encoding.big_endian ? 8 * (encoding.width - 1 - i) : 8 * i;
      bytes.push_back(static_cast<char>((code >> shift) & 0xFF));
    }
  };
  put(u'\uFEFF');
  for (char16_t c : text) put(c);
  return bytes;
}

// A profile as such an editor saves it, and one whose characters hold the
// bytes of a line end and a "[" (U+0A00, U+5B00), so read byte by byte a
// header seems to begin.
const std::u16string texts[] = {
    u"; settings\r\n[S]\r\nk=v\r\n;c=1\r\n  x=2\r\n\r\n[T]\r\nk=w\r\n",
    u"\u0A00\u5B00[S]\r\nk=v\r\n\u0A00[S]\r\nk=v\r\n",
};

class WideEncodings : public testing::TestWithParam<Encoding> {};

TEST_P(WideEncodings, EveryWritingCommandRefusesAndLeavesTheFileAsItWas) {
  platform::FileSystem& fs = platform::host_file_system();
  for (const std::u16string& text : texts) {
    const std::string before = encoded(GetParam(), text);
    TempDir dir;
    std::string path = dir.file("wide.ini");
    for (Mode mode : all_modes) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)));
      // Written afresh for each mode, so a mode that did change the file could not spoil the
      // checks of the modes after it.
      write_file(path, before);
      for (NameRules rules : {NameRules::exact(), NameRules::trim()}) {
        // Section, key and value are all given, so a count of 0 can't be put down to an absent
        // argument.
        EXPECT_EQ(write_profile(fs, mode, "S", "k", "v", path.c_str(), rules,
                                quill::profile::file_replacer())
                      .count,
                  0);
        // Compared inside EXPECT_TRUE, so a mismatch reports false and doesn't print two binary
        // strings.
        EXPECT_TRUE(read_file(path) == before);
      }
    }
    EXPECT_EQ(clean_up_profile(fs, path.c_str(), quill::profile::NameRules::exact(),
                               quill::profile::file_replacer())
                  .count,
              0);
    EXPECT_TRUE(read_file(path) == before);
    // One edit aims at a key the sample text spells out, the other at a section no sample has, so
    // both changing and adding are refused.
    std::vector<Edit> edits{{mode_plain, "S", std::string("k"), std::string("new")},
                            {mode_plain, "N", std::string("a"), std::string("b")}};
    quill::profile::Outcome outcome =
        apply_edits(fs, path.c_str(), edits, quill::profile::NameRules::exact(),
                    quill::profile::file_replacer());
    EXPECT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.failed_edit) << "the file's refusal, not an edit's";
    EXPECT_TRUE(read_file(path) == before);
    // The profile must stand alone in its directory: a refused write may leave no second file
    // beside it.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"wide.ini"});
  }
}

TEST_P(WideEncodings, TheReplacementNamesTheEncodingAsItsReason) {
  TempDir dir;
  std::string path = dir.file("wide.ini");
  write_file(path, encoded(GetParam(), texts[0]));
  // Set only if replace_file calls back for the new text, so false at the end shows the refusal
  // came before that step.
  bool wrote = false;
  Outcome outcome = replace_file(platform::host_file_system(), path, WhenMissing::create,
                                        [&](ByteSource*, platform::TextOutput&) {
                                          wrote = true;
                                          return true;
                                        });
  EXPECT_EQ(outcome.reason, Reason::unsupported_encoding);
  // The name carries no byte order: both parameters expect the same string.
  EXPECT_EQ(outcome.encoding, "UTF-32");
  EXPECT_FALSE(wrote);
}

// Serves as the sink of both streaming reads and gathers names and values in one string, so an
// empty seen shows that neither read delivered anything.
struct Collect final : TextSink, SectionSink {
  void put(std::string_view text) override { seen.append(text); }
  void begin_entry(std::string_view name) override { seen.append(name); }
  void put_value(std::string_view text) override { seen.append(text); }
  void end_entry() override {}
  std::string seen;
};

TEST_P(WideEncodings, ReadsFindNothing) {
  platform::FileSystem& fs = platform::host_file_system();
  for (const std::u16string& text : texts) {
    TempDir dir;
    std::string path = dir.file("wide.ini");
    write_file(path, encoded(GetParam(), text));
    for (NameRules rules : {NameRules::exact(), NameRules::trim()}) {
      Collect sink;
      EXPECT_FALSE(stream_value(fs, path.c_str(), "S", "k", sink, rules));
      EXPECT_FALSE(stream_section(fs, path.c_str(), "S", sink, rules));
      EXPECT_EQ(sink.seen, "");
      char buffer[256];
      // The result is the length of the default copied into the buffer, 4 for "none", without its
      // terminator.
      EXPECT_EQ(get_string(fs, "S", "k", "none", buffer, sizeof buffer, path.c_str(), rules), 4u);
      EXPECT_STREQ(buffer, "none");
      EXPECT_EQ(list_keys(fs, "S", buffer, sizeof buffer, path.c_str(), rules), 0u);
      EXPECT_EQ(list_sections(fs, buffer, sizeof buffer, path.c_str(), rules), 0u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, WideEncodings, testing::ValuesIn(encodings),
                         [](const testing::TestParamInfo<Encoding>& param) {
                           std::string name;
                           // GoogleTest takes no spaces or hyphens in a test name, so they are
                           // dropped: "UTF-32 LE" becomes UTF32LE. The names must also stay
                           // distinct within the suite.
                           for (const char* c = param.param.name; *c; ++c)
                             if (*c != ' ' && *c != '-') name += *c;
                           return name;
                         });

}  // namespace
}  // namespace quill::test
