// The profile reader on real files: values, integers, key lists and section
// lists, the DOS text rules (CR dropped, a final Ctrl-Z ignored, a leading
// byte-order mark skipped, a line one line however long), the bounds of the
// caller's buffer, pipes, and a randomised check of the block-buffered
// reader against a plain in-memory reader.
#include "profile/read/reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "profile/read/text_lines.h"
#include "profile/profile.h"
#include "profile/text/text_conventions.h"
#include "support/faulty_file_system.h"
#include "support/pipe_feeder.h"
#include "support/run_program.h"
#include "support/utf8_text_file_system.h"

namespace {

using quill::platform::host_file_system;
using quill::test::PipeFeeder;
using quill::test::TempDir;
using quill::test::write_file;

// Checks the profile reader against fixed tables and against a second, simple reader. A table row
// is written to a ProfileFile and read into a GuardedBuffer, whose canary bytes show exactly what
// was stored; stored and printable turn both sides into comparable text. For random input,
// RandomProfile places awkward text on read block boundaries and ReferenceProfile works out the
// expected answer from the whole text in memory. Similar questions are then asked through pipes,
// through short reads and through a file system whose calls are recorded or made to fail.
constexpr char canary = '\xA5';
// Behind a GuardedBuffer this many bytes are watched. NoSizeWritesNoByte takes it twice over, with
// the buffer pointer in the middle, to watch both sides.
constexpr std::size_t margin = 64;

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// prefix followed by the decimal digits of n.
std::string numbered(const char* prefix, std::size_t n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

// A profile file with the given bytes in a fresh directory.
class ProfileFile {
 public:
  explicit ProfileFile(const std::string& bytes) : path_(dir_.file("test.ini")) {
    write_file(path_, bytes);
  }
  const char* path() const { return path_.c_str(); }
  const TempDir& dir() const { return dir_; }

 private:
  // Declared in front of path_, as members are initialised in the order of their declaration and
  // the constructor builds path_ from dir_.
  TempDir dir_;
  std::string path_;
};

// A caller's buffer of size bytes followed by a guard area; every byte starts
// as the canary, so a test can tell which bytes the reader wrote.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(std::size_t size) : size_(size), bytes_(size + margin, canary) {}
  char* data() { return bytes_.data(); }
  // The C functions take the size in 16 bits. A size above 32767 would come out negative here, so
  // buffers that go through this stay below that.
  std::int16_t size16() const { return static_cast<std::int16_t>(size_); }
  // The bytes inside the size, as stored (canary where untouched).
  std::string inside() const { return std::string(bytes_.data(), size_); }
  // The text up to the first NUL inside the size.
  std::string text() const { return std::string(bytes_.data(), strnlen(bytes_.data(), size_)); }
  // Looks at the margin behind size alone. A changed byte there means that a read wrote past the
  // size it was given.
  bool guard_intact() const {
    for (std::size_t i = size_; i < bytes_.size(); ++i)
      if (bytes_[i] != canary) return false;
    return true;
  }

 private:
  std::size_t size_;
  std::vector<char> bytes_;
};

// Expected contents of a buffer: the written bytes, then canaries up to size.
std::string stored(const std::string& written, std::size_t size) {
  // written must not be longer than size: the subtraction is unsigned and would wrap to a huge
  // count. With "ab\0" and a size of 5 the result is those three bytes and two canaries.
  std::string s = written;
  s.append(size - written.size(), canary);
  return s;
}

// Makes failure messages readable. A backslash is escaped as well, so a text that spells out an
// escape cannot look like the byte that escape stands for. Texts that differ only past the first
// 200 characters give results that look alike if both are longer, which is why tests with long
// values compare the lengths too.
std::string printable(const std::string& bytes) {
  std::string out;
  // unsigned char keeps bytes from 0x80 positive; as a negative char, 0xC4 would widen to a
  // negative int and print with more than two hex digits.
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

// text with a CR put in front of every step-th byte.
std::string with_crs(const std::string& text, std::size_t step) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Byte 0 counts as a step as well: with_crs("abcd", 2) gives "\rab\rcd".
    if (i % step == 0) out += '\r';
    out += text[i];
  }
  return out;
}

// --- Values -----------------------------------------------------------------

struct ValueCase {
  const char* what;
  // A std::string and no C string, since some files hold NUL bytes; those rows give a length with
  // the literal, which would otherwise end at its first NUL.
  std::string file;
  std::string section;
  std::string key;
  std::string value;  // what the buffer holds afterwards; its length is the result
};

// "dflt" is the default of every case: the text dflt means "not found".
std::vector<ValueCase> value_cases() {
  // Counting from 0, text behind x8190 stands at byte 8190 of its line and text behind x8191 at
  // byte 8191, so the rows below try both sides of that position.
  const std::string x8190 = repeat('x', 8190);
  const std::string x8191 = repeat('x', 8191);
  // Literals such as "1\x1A" "2" are split because a hex escape takes in all hex digits that
  // follow it; unsplit, the 2 would become part of the escape.
  return {
      {"letter case is folded for ASCII", "[MaIn]\r\nSIZE=1\r\n", "main", "size", "1"},
      {"bytes from 0x80 compare exactly", "[m\xC4in]\r\nsize=1\r\n", "m\xE4in", "size", "dflt"},
      {"bytes from 0x80 equal themselves", "[m\xC4in]\r\nsize=1\r\n", "m\xC4in", "size", "1"},
      {"@ and ` are not letters", "[@]\r\nsize=1\r\n", "`", "size", "dflt"},
      {"spaces inside the brackets belong to the name", "[ main ]\r\nsize=1\r\n", "main", "size",
       "dflt"},
      {"spaced section name found as written", "[ main ]\r\nsize=1\r\n", " main ", "size", "1"},
      {"spaces before = belong to the key", "[main]\r\nsize = 4\r\n", "main", "size", "dflt"},
      {"key with its trailing space", "[main]\r\nsize = 4\r\n", "main", "size ", "4"},
      {"text after ] is ignored", "[main] more]\r\nsize=2\r\n", "main", "size", "2"},
      {"header without ]", "[main\r\nsize=3\r\n", "main", "size", "3"},
      {"a name holding ] is never found", "[a]b]\r\nsize=1\r\n", "a]b", "size", "dflt"},
      {"indented key lines hold no key", "[main]\r\n size=1\r\n\tsize=2\r\nsize=3\r\n", "main",
       "size", "3"},
      {"an indented header does not end the section", "[main]\r\n [other]\r\nsize=5\r\n", "main",
       "size", "5"},
      {"an indented header does not open a section", " [main]\r\nsize=1\r\n", "main", "size",
       "dflt"},
      {"VT and FF indent too", "[main]\r\n\vsize=1\r\n\fsize=2\r\nsize=3\r\n", "main", "size", "3"},
      {"0xA0 is no white space", "[main]\r\n\xA0size=1\r\nsize=2\r\n", "main", "\xA0size", "1"},
      {"comment lines are ignored", "[main]\r\n;size=4\r\nsize=6\r\n", "main", "size", "6"},
      {"a commented header opens nothing", ";[main]\r\nsize=1\r\n", "main", "size", "dflt"},
      {"the next header ends the section", "[main]\r\na=1\r\n[other]\r\nsize=1\r\n", "main", "size",
       "dflt"},
      {"a lone [ ends the section", "[main]\r\n[\r\nsize=1\r\n", "main", "size", "dflt"},
      {"only the first occurrence of a section is searched",
       "[main]\r\na=1\r\n[x]\r\n[main]\r\nsize=2\r\n", "main", "size", "dflt"},
      {"the first of two keys settles it", "[main]\r\nsize=1\r\nsize=2\r\n", "main", "size", "1"},
      {"an empty first occurrence gives the default", "[main]\r\nsize=\r\nsize=7\r\n", "main",
       "size", "dflt"},
      {"blanks only is no value", "[main]\r\nsize=  \t \r\nsize=7\r\n", "main", "size", "dflt"},
      {"a bare key ends the search", "[main]\r\nsize\r\nsize=3\r\n", "main", "size", "dflt"},
      {"leading white space dropped, the rest kept", "[main]\r\nsize=  4 ;x\t \r\n", "main", "size",
       "4 ;x\t "},
      {"every white-space byte leads", "[main]\r\nsize=\t\v\f 9\r\n", "main", "size", "9"},
      {"0xA0 leads a value", "[main]\r\nsize=\xA0x\r\n", "main", "size", "\xA0x"},
      {"quotes and = stay in the value", "[main]\r\nsize=\"a=b\"\r\n", "main", "size", "\"a=b\""},
      {"a key holding = is never found", "[main]\r\na=b=1\r\n", "main", "a=b", "dflt"},
      {"empty lines do not end the section", "[main]\r\n\r\n\r\nsize=1\r\n", "main", "size", "1"},
      {"LF line ends", "[main]\nsize=1\n", "main", "size", "1"},
      {"a last line without a line end", "[main]\r\nsize=8", "main", "size", "8"},
      {"CR bytes inside lines are dropped", "\r\n[ma\rin]\r\nsi\rze=4\r\r2\r\n", "main", "size", "42"},
      {"a CR alone behind the first line end ends no line", "[x]\n[main]\rsize=1\r\n", "main",
       "size", "dflt"},
      {"a first line end of a lone CR makes CR the line end", "[main]\rsize=1\r\n", "main", "size",
       "1"},
      {"lines ending in CR, LFs no text", "[main]\rx=0\rsi\nze=4\n2\r", "main", "size", "42"},
      {"CRs before the LF", "[main]\r\r\r\nsize=1\r\r\n", "main", "size", "1"},
      {"a final Ctrl-Z is not text", "[main]\r\nsize=1\x1A", "main", "size", "1"},
      {"a Ctrl-Z after the last line end", "[main]\r\nsize=1\r\n\x1A", "main", "size", "1"},
      {"an inner Ctrl-Z is an ordinary byte", "[main]\r\nsize=1\x1A" "2\r\n", "main", "size",
       "1\x1A" "2"},
      {"a Ctrl-Z before the line end", "[main]\r\nsize=1\x1A\r\n", "main", "size", "1\x1A"},
      {"of two final Ctrl-Zs one is text", "[main]\r\nsize=1\x1A\x1A", "main", "size", "1\x1A"},
      {"a Ctrl-Z followed by a CR is not the last byte", "[main]\r\nsize=1\x1A\r", "main", "size",
       "1\x1A"},
      {"a Ctrl-Z leading a line makes it plain", "\x1A[main]\r\nsize=1\r\n", "main", "size", "dflt"},
      {"a NUL ends the value", std::string("[main]\r\nsize=1\0junk\r\n", 20), "main", "size", "1"},
      {"a NUL before = leaves a bare key", std::string("[main]\r\nsize\0=1\r\nsize=2\r\n", 24),
       "main", "size", "dflt"},
      {"a NUL ends the section name", std::string("[ma\0in]\r\nsize=1\r\n", 17), "ma", "size", "1"},
      {"a line led by NUL is empty", std::string("[main]\r\n\0size=1\r\nsize=3\r\n", 25), "main",
       "size", "3"},
      // A line is one line however long: nothing past byte 8191 starts a new one.
      {"a key past byte 8191 of a line is text of that line",
       "[main]\r\n" + x8191 + "size=v\r\n", "main", "size", "dflt"},
      {"that line's key is all of its text before =", "[main]\r\n" + x8191 + "size=v\r\n",
       "main", x8191 + "size", "v"},
      {"a [ at byte 8191 opens no section", x8191 + "[main]\r\nsize=1\r\n", "main", "size",
       "dflt"},
      {"a [ at byte 8192 opens no section", x8191 + "x[main]\r\nsize=1\r\n", "main", "size",
       "dflt"},
      {"a [ at byte 8191 does not end the section",
       "[main]\r\n" + x8191 + "[other]zz\r\nsize=1\r\n", "main", "size", "1"},
      {"a [ at byte 8190 stays inside the line", "[main]\r\n" + x8190 + "[other]\r\nsize=1\r\n",
       "main", "size", "1"},
      {"the rest of a long header line is not in the section",
       "[main]" + repeat('x', 8185) + "size=1\r\n", "main", "size", "dflt"},
      {"a header behind a line longer than a read block",
       repeat('x', 600000) + "\r\n[main]\r\nsize=1\r\n", "main", "size", "1"},
      {"CRs all along a line longer than a read block",
       with_crs(repeat('x', 600000), 1000) + "\r\n[main]\r\nsize=1\r\n", "main", "size", "1"},
      {"a line of brackets longer than a read block is one header",
       repeat('[', 600000) + "\r\nsize=1\r\n[main]\r\nsize=2\r\n", "main", "size", "2"},
      {"a value of 8191 bytes fills the buffer", "[main]\r\nk=" + repeat('v', 8191) + "\r\n", "main",
       "k", repeat('v', 8191)},
      {"a value of 20000 bytes is cut to the buffer", "[main]\r\nsize=" + repeat('v', 20000) + "\r\n",
       "main", "size", repeat('v', 8191)},
      // Line ends and the byte-order mark.
      {"mixed line ends", "[main]\nA=1\r\nsize=2\n[b]\r\n", "main", "size", "2"},
      {"a byte-order mark before the first header", "\xEF\xBB\xBF[main]\r\nsize=1\r\n", "main",
       "size", "1"},
      {"a byte-order mark with LF line ends", "\xEF\xBB\xBF[main]\nsize=1\n", "main", "size", "1"},
      {"only the first three bytes are a mark", "\xEF\xBB\xBF\xEF\xBB\xBF[main]\r\nsize=1\r\n",
       "main", "size", "dflt"},
      {"a mark later in the file is text", "[x]\r\n\xEF\xBB\xBF[main]\r\nsize=1\r\n", "main",
       "size", "dflt"},
      {"a mark before a key line", "\xEF\xBB\xBFsize=0\r\n[main]\r\nsize=1\r\n", "main", "size",
       "1"},
      {"half a mark is text", "\xEF\xBB[main]\r\nsize=1\r\n", "main", "size", "dflt"},
  };
}

TEST(ReaderValue, TableOfLookups) {
  // The rules on bytes, with text taken as it lies on every host.
  quill::test::Utf8TextFileSystem fs;
  for (const ValueCase& c : value_cases()) {
    SCOPED_TRACE(c.what);
    ProfileFile file(c.file);
    // One byte more than the longest value expected here, so the rows of 8191 bytes fill it up to
    // the closing NUL.
    GuardedBuffer buffer(8192);
    std::int16_t result = quill::profile::saturated_count(
        quill::profile::get_string(fs, c.section.c_str(), c.key.c_str(), "dflt", buffer.data(),
                                   8192, file.path(), quill::profile::NameRules::exact()));
    EXPECT_EQ(printable(buffer.text()), printable(c.value));
    // The comparison above shows no more than 200 characters of a text, so this is what tells a
    // long value of the right length from a shorter one.
    EXPECT_EQ(result, static_cast<std::int16_t>(c.value.size()));
    EXPECT_TRUE(buffer.guard_intact());
  }
}

TEST(ReaderValue, FailuresLeaveAnEmptyBufferAndZero) {
  ProfileFile file("[main]\r\nsize=1\r\n");
  struct Case {
    const char* what;
    const char* section;
    const char* default_value;
    const char* file;
  };
  const std::string missing = file.dir().file("missing.ini");
  // The first three rows fail at the file. In the others the file does hold the section and the
  // key, and the arguments alone make the call fail; a section of "" is treated like an absent
  // one.
  const Case cases[] = {
      {"missing file, even with a default", "main", "dflt", missing.c_str()},
      {"empty file name", "main", "dflt", ""},
      {"a directory", "main", "dflt", file.dir().path().c_str()},
      {"absent default, though the key exists", "main", nullptr, file.path()},
      {"absent section", nullptr, "dflt", file.path()},
      {"empty section", "", "dflt", file.path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failure must leave the other 15 bytes as they were, unlike a read that finds a value,
    // which fills the rest of the buffer with NULs.
    GuardedBuffer buffer(16);
    EXPECT_EQ(profile_get_string(c.section, "size", c.default_value, buffer.data(), 16, c.file), 0);
    // Only the first byte is written.
    EXPECT_EQ(buffer.inside(), stored(std::string(1, '\0'), 16));
    EXPECT_TRUE(buffer.guard_intact());
  }
}

TEST(ReaderValue, BufferBoundsOfValuesAndDefaults) {
  ProfileFile file("[main]\r\nlong=abcdefgh\r\nshort=ab\r\n");
  struct Case {
    const char* what;
    const char* key;
    const char* default_value;
    std::size_t size;
    std::string written;  // all size bytes, as copy_bounded leaves them
    // Counts the stored bytes of a value, but the full length of a default even when it is cut:
    // "defaultvalue" in 4 bytes leaves "def" and returns 12. A result of size or more thus tells a
    // caller that a default was cut, while a cut value gives size - 1, the same as one that just
    // fits.
    int result;
  };
  const Case cases[] = {
      {"a value cut to size - 1", "long", "", 5, std::string("abcd\0", 5), 4},
      {"a value that just fits", "long", "", 9, std::string("abcdefgh\0", 9), 8},
      {"the rest of the buffer is NUL-filled", "short", "", 6, std::string("ab\0\0\0\0", 6), 2},
      {"a default cut, its full length returned", "none", "defaultvalue", 4,
       std::string("def\0", 4), 12},
      {"size 1: an empty text and the default's length", "long", "dflt", 1, std::string(1, '\0'),
       4},
      {"size 2 takes one byte of the value", "long", "", 2, std::string("a\0", 2), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GuardedBuffer buffer(c.size);
    EXPECT_EQ(profile_get_string("main", c.key, c.default_value, buffer.data(), buffer.size16(),
                                 file.path()),
              c.result);
    EXPECT_EQ(printable(buffer.inside()), printable(c.written));
    EXPECT_TRUE(buffer.guard_intact());
  }
}

TEST(ReaderValue, NoSizeWritesNoByte) {
  // Sizes below 1 are outside what a caller may pass for a value; still no
  // byte around the buffer is written, whatever the outcome.
  ProfileFile file("[main]\r\nsize=1\r\n");
  const std::string missing = file.dir().file("missing.ini");
  for (std::int16_t size : {std::int16_t{0}, std::int16_t{-1}}) {
    for (const char* name : {file.path(), missing.c_str()}) {
      // The cast gives all three elements the type const char*; a bare nullptr has a type of its
      // own, and the list's type could not be deduced. A null key asks for the key list, so the
      // listing code gets these sizes too.
      for (const char* key : {"size", "none", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(std::string(name) + " " + (key ? key : "(list)") + " " + std::to_string(size));
        // The buffer handed over starts in the middle, with 64 canaries on each side, so a write
        // in front of it shows as well as one behind it.
        std::vector<char> bytes(2 * margin, canary);
        char* buffer = bytes.data() + margin;
        profile_get_string("main", key, "dflt", buffer, size, name);
        EXPECT_EQ(std::string(bytes.data(), bytes.size()), std::string(bytes.size(), canary));
      }
    }
  }
  std::vector<char> bytes(2 * margin, canary);
  // A count of 0 has no room even for the NUL that closes a copy, yet the destination is returned
  // as usual.
  EXPECT_EQ(profile_copy_bounded(bytes.data() + margin, "abc", 0), bytes.data() + margin);
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), std::string(bytes.size(), canary));
}

TEST(ReaderValue, EmptyOrAbsentKeyGivesTheKeyList) {
  ProfileFile file("[main]\r\na=1\r\nbb=2\r\n");
  for (const char* key : {static_cast<const char*>(nullptr), ""}) {
    GuardedBuffer buffer(16);
    // The 5 bytes are "a\0" and "bb\0". The NUL behind them closes the list and is not counted,
    // and the default plays no part.
    EXPECT_EQ(profile_get_string("main", key, "dflt", buffer.data(), 16, file.path()), 5);
    EXPECT_EQ(buffer.inside(), stored(std::string("a\0bb\0\0", 6), 16));
  }
}

// --- Integers ---------------------------------------------------------------

TEST(ReaderInt, ConvertsTheValueIn16Bits) {
  ProfileFile file(
      "[main]\r\nneg=-12abc\r\npos=+7\r\nword=abc\r\nwrap=65537\r\nempty=\r\nbare\r\n"
      "spaced=   42\r\nmin=-32768\r\nover=32768\r\nunder=-32769\r\nsign=-\r\nsigns=+-3\r\n"
      "[keys]\r\n12x=1\r\nb=2\r\n");
  struct Case {
    const char* section;
    const char* key;
    int expected;
  };
  // Digits are taken up to the first byte that does not fit, and the number is reduced to 16 bits:
  // 65537 is 65536 + 1 and gives 1, 32768 gives -32768, and -32769 gives 32767. A value that
  // starts with no number, like abc or +-3, gives 0, while an empty value, a bare key and a
  // missing key give the default 99. The empty key in keys reads the key list, whose first name
  // 12x converts to 12.
  const Case cases[] = {
      {"main", "neg", -12},    {"main", "pos", 7},       {"main", "word", 0},
      {"main", "wrap", 1},     {"main", "empty", 99},    {"main", "bare", 99},
      {"main", "missing", 99}, {"main", "spaced", 42},   {"main", "min", -32768},
      {"main", "over", -32768}, {"main", "under", 32767}, {"main", "sign", 0},
      {"main", "signs", 0},    {"none", "neg", 99},      {"keys", "", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(profile_get_int(c.section, c.key, 99, file.path()), c.expected);
  }
  const std::string missing = file.dir().file("missing.ini");
  // A file that cannot be opened gives the default, unlike a string read, which then leaves an
  // empty text.
  EXPECT_EQ(profile_get_int("main", "neg", -5, missing.c_str()), -5);
}

// --- Key lists ----------------------------------------------------------------

struct KeyListCase {
  const char* what;
  std::string file;
  const char* section;
  std::size_t size;
  // Shorter than the buffer where the list leaves bytes alone; an empty string means that not even
  // a closing NUL is stored.
  std::string written;  // bytes stored from the start of the buffer
  // Counts the names with their NULs, without the closing NUL. When it equals size, the list
  // filled the buffer and has no closing NUL, so a caller has to walk the list by this count and
  // not up to an empty name.
  int result;
};

std::vector<KeyListCase> key_list_cases() {
  // main lists as "a\0bb\0", 5 bytes, and takes 6 with its closing NUL. The sizes in the rows step
  // around that: at 6 the list is whole, at 5 the closing NUL is left out, and at 4 bb is cut to
  // b.
  const std::string ab = "[main]\r\na=1\r\nbb=2\r\n[next]\r\nc=3\r\n";
  return {
      {"names, NULs and the closing NUL", ab, "main", 10, std::string("a\0bb\0\0", 6), 5},
      {"the last name cut on the last byte", ab, "main", 4, std::string("a\0b\0", 4), 4},
      {"a name ending on the last byte: no closing NUL", ab, "main", 5, std::string("a\0bb\0", 5),
       5},
      {"one byte left: the closing NUL, then stop", ab, "main", 6, std::string("a\0bb\0\0", 6), 5},
      {"a first name that exactly fills", ab, "main", 2, std::string("a\0", 2), 2},
      {"a first name cut", "[main]\r\nabc=1\r\n", "main", 3, std::string("ab\0", 3), 3},
      {"size 1 stores nothing", ab, "main", 1, "", 0},
      {"size 0 stores nothing", ab, "main", 0, "", 0},
      {"a section without key lines", "[main]\r\nnokey\r\n;c=1\r\n x=1\r\n[b]\r\nk=1\r\n", "main",
       16, "", 0},
      {"a missing section", ab, "none", 16, "", 0},
      {"an empty key adds an empty name", "[main]\r\n=x\r\na=1\r\n", "main", 16,
       std::string("\0a\0\0", 4), 3},
      {"duplicates listed, the second section not", "[main]\r\nk=1\r\nk=2\r\n[main]\r\nz=1\r\n",
       "main", 16, std::string("k\0k\0\0", 5), 4},
      {"names are the bytes before =", "[main]\r\nsize = 4\r\n x=1\r\n;y=1\r\nA=\r\n", "main", 16,
       std::string("size \0A\0\0", 9), 8},
      {"the list ends at the next header", ab, "next", 16, std::string("c\0\0", 3), 2},
  };
}

TEST(ReaderKeyList, TableOfListsInBoundedBuffers) {
  for (const KeyListCase& c : key_list_cases()) {
    SCOPED_TRACE(c.what);
    ProfileFile file(c.file);
    GuardedBuffer buffer(c.size);
    EXPECT_EQ(profile_list_keys(c.section, buffer.data(), buffer.size16(), file.path()), c.result);
    // stored fills up with canaries, so this checks as well that the bytes behind the list were
    // left alone.
    EXPECT_EQ(printable(buffer.inside()), printable(stored(c.written, c.size)));
    EXPECT_TRUE(buffer.guard_intact());
  }
}

TEST(ReaderKeyList, AFileThatCannotBeOpenedStoresOneNul) {
  TempDir dir;
  GuardedBuffer buffer(8);
  const std::string missing = dir.file("missing.ini");
  // A section that is not in the file leaves the buffer untouched, but a file that cannot be
  // opened puts a NUL into the first byte. The result is 0 both times.
  EXPECT_EQ(profile_list_keys("main", buffer.data(), 8, missing.c_str()), 0);
  EXPECT_EQ(buffer.inside(), stored(std::string(1, '\0'), 8));
}

TEST(ReaderKeyList, LookingUpAListedNameFindsItsValue) {
  ProfileFile file("[main]\r\nsize = 4\r\n");
  char list[32];
  // Five bytes of name and its NUL: the blank in front of = belongs to the key and is listed with
  // it.
  ASSERT_EQ(profile_list_keys("main", list, sizeof list, file.path()), 6);
  char value[32];
  // list serves as the key here. Read as a C string it ends at its first NUL, so it is the first
  // name, "size " with the blank.
  EXPECT_EQ(profile_get_string("main", list, "", value, sizeof value, file.path()), 1);
  EXPECT_STREQ(value, "4");
}

// --- Section lists ----------------------------------------------------------

struct SectionListCase {
  const char* what;
  std::string file;
  std::size_t size;
  std::string written;
  // The number of header lines in the file, those included whose names found no room; a key list
  // returns bytes instead. It does not tell how many bytes were stored.
  int result;
};

std::vector<SectionListCase> section_list_cases() {
  // Names and NULs take 7 bytes and the closing NUL one more, whose place is kept free from the
  // start. At size 7, abc and its NUL leave 2 of 6 bytes, enough for d and a NUL; at size 5
  // nothing is left and de is dropped.
  const std::string two = "[abc]\r\nk=1\r\n[de]\r\n";
  return {
      {"no header lines: the closing NUL alone", "k=1\r\n;[x]\r\n", 16, std::string(1, '\0'), 0},
      {"duplicates and an empty name", "[a]\r\n[a]\r\n[\r\n", 16, std::string("a\0a\0\0\0", 6), 3},
      {"room to spare", two, 10, std::string("abc\0de\0\0", 8), 2},
      {"names and NULs fill size - 1 bytes", two, 8, std::string("abc\0de\0\0", 8), 2},
      {"the second name cut", two, 7, std::string("abc\0d\0\0", 7), 2},
      {"the second name left out, still counted", two, 5, std::string("abc\0\0", 5), 2},
      {"the first name cut", two, 4, std::string("ab\0\0", 4), 2},
      {"size 2", two, 2, std::string("\0\0", 2), 2},
      {"size 1: the closing NUL alone", two, 1, std::string(1, '\0'), 2},
      {"size 0 stores nothing", two, 0, "", 0},
      {"every header is counted", "[abc]\r\n[de]\r\n[f]\r\n[g]\r\n", 5, std::string("abc\0\0", 5), 4},
      {"only the first byte decides", " [x]\r\n;[y]\r\n[z\r\n[q]rest\r\n\t[w]\r\n", 16,
       std::string("z\0q\0\0", 5), 2},
      {"a NUL ends a name", std::string("[a\0b]\r\n[c]\r\n", 12), 16, std::string("a\0c\0\0", 5), 2},
      {"a CR inside a header is dropped", "\r\n[a\rb]\r\n", 16, std::string("ab\0\0", 4), 1},
      {"a [ at byte 8191 of a line is no header", repeat('x', 8191) + "[long]\r\n", 16,
       std::string(1, '\0'), 0},
      {"a byte-order mark before the first header", "\xEF\xBB\xBF[a]\r\n[b]", 16,
       std::string("a\0b\0\0", 5), 2},
      {"a long header name is cut by the room left", std::string(1, '[') + repeat('n', 9000) + "]\r\n[b]\r\n", 16,
       repeat('n', 14) + std::string(2, '\0'), 2},
      {"a final Ctrl-Z is not text", "[a]\r\n[b\x1A", 16, std::string("a\0b\0\0", 5), 2},
      {"an inner Ctrl-Z is an ordinary byte", "[a\x1A]\r\n[b]", 16,
       std::string("a\x1A\0b\0\0", 6), 2},
  };
}

TEST(ReaderSectionList, TableOfListsInBoundedBuffers) {
  for (const SectionListCase& c : section_list_cases()) {
    SCOPED_TRACE(c.what);
    ProfileFile file(c.file);
    GuardedBuffer buffer(c.size);
    EXPECT_EQ(profile_list_sections(buffer.data(), buffer.size16(), file.path()), c.result);
    EXPECT_EQ(printable(buffer.inside()), printable(stored(c.written, c.size)));
    EXPECT_TRUE(buffer.guard_intact());
  }
}

TEST(ReaderSectionList, NothingStoredWithoutABufferOrAFile) {
  ProfileFile file("[a]\r\n");
  const std::string missing = file.dir().file("missing.ini");
  // The file has one header, yet the result is 0: without a buffer the headers are not counted.
  EXPECT_EQ(profile_list_sections(nullptr, 16, file.path()), 0);
  for (const char* name : {static_cast<const char*>(nullptr), "", missing.c_str()}) {
    GuardedBuffer buffer(16);
    EXPECT_EQ(profile_list_sections(buffer.data(), 16, name), 0);
    // Here not even a first NUL is stored, unlike in a key list of a file that cannot be opened,
    // so a caller cannot rely on the first byte being set.
    EXPECT_EQ(buffer.inside(), stored("", 16));
  }
}

TEST(ReaderSectionList, LastByteWrittenOnlyWhenTheListFills) {
  // Ten names of 2 bytes: 30 bytes of names and NULs, then the closing NUL.
  std::string file_bytes;
  for (int i = 0; i < 10; ++i) file_bytes += numbered("[s", static_cast<std::size_t>(i)) + "]\r\n";
  ProfileFile file(file_bytes);
  // The whole list takes 31 bytes, so these sizes cut it at each place it can be cut and then
  // leave some room to spare.
  for (std::size_t size = 1; size <= 40; ++size) {
    SCOPED_TRACE(size);
    GuardedBuffer buffer(size);
    EXPECT_EQ(profile_list_sections(buffer.data(), buffer.size16(), file.path()), 10);
    const std::string inside = buffer.inside();
    // The names hold no canary byte, so the first one found marks the end of what was written;
    // none found means that the buffer is full.
    std::size_t written = inside.find(canary);
    if (written == std::string::npos) written = size;
    // The list is written from the start and closed inside the buffer.
    ASSERT_GT(written, 0u);
    EXPECT_EQ(inside[written - 1], '\0');
    // One NUL ends the last name, even one cut to nothing, and the other closes the list. At size
    // 5, s0 and its NUL take 3 bytes, then come the NUL of an empty name and the closing one.
    if (written >= 2) {
      EXPECT_EQ(inside[written - 2], '\0');
    }
    // Up to 31 the buffer is filled to its last byte, as a name is cut to the room left; from 32
    // on, the bytes behind the list stay as they were.
    EXPECT_EQ(written == size, size <= 31);
    if (size > 31) {
      EXPECT_EQ(inside.substr(0, 31), std::string("s0\0s1\0s2\0s3\0s4\0s5\0s6\0s7\0s8\0s9\0\0", 31));
    }
    EXPECT_TRUE(buffer.guard_intact());
  }
}

// --- Shared routines --------------------------------------------------------

TEST(ReaderMatchName, SpanBeforeTheDelimiterIgnoringAsciiCase) {
  struct Case {
    const char* text;
    const char* name;
    char delimiter;
    // The length of the name plus one, which is the offset just behind the delimiter, or 0 for no
    // match. The plus one keeps a match of an empty name, which gives 1, apart from no match.
    int result;
  };
  // The end of the text serves as a delimiter too, so a bare size matches with 5. The span ends at
  // the first delimiter: in a=b=c it is a, so the name a=b does not match. The pairs @ and `, [
  // and {, and 0xC4 and 0xE4 lie 32 apart, as the two cases of a letter do, but the fold is for
  // ASCII letters alone.
  const Case cases[] = {
      {"main]", "MAIN", ']', 5},     {"MaIn", "mAiN", ']', 5},     {"mai]", "main", ']', 0},
      {"mains]", "main", ']', 0},    {" main]", "main", ']', 0},  {"]x", "", ']', 1},
      {"", "", ']', 1},              {"x", "", ']', 0},           {"size=4", "size", '=', 5},
      {"size = 4", "size", '=', 0},  {"size", "size", '=', 5},    {"\xC4", "\xE4", ']', 0},
      {"@[", "`{", ']', 0},          {"a=b=c", "a=b", '=', 0},    {"K=", "k", '=', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(printable(c.text) + " / " + printable(c.name));
    EXPECT_EQ(profile_match_name(c.text, c.name, c.delimiter), c.result);
  }
}

TEST(ReaderCopyBounded, WritesExactlyNBytesAlwaysTerminated) {
  struct Case {
    const char* source;
    std::size_t n;
    std::string written;
  };
  // A source longer than n - 1 bytes is cut to make room for the NUL, and a shorter one is
  // followed by NULs up to n: abcdefgh in 6 leaves abcde and a NUL, ab leaves ab and four NULs.
  const Case cases[] = {
      {"abcdefgh", 6, std::string("abcde\0", 6)},
      {"ab", 6, std::string("ab\0\0\0\0", 6)},
      {"abc", 4, std::string("abc\0", 4)},
      {"abc", 1, std::string(1, '\0')},
      {"", 3, std::string(3, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + " n=" + std::to_string(c.n));
    GuardedBuffer buffer(c.n);
    EXPECT_EQ(profile_copy_bounded(buffer.data(), c.source, static_cast<std::int16_t>(c.n)),
              buffer.data());
    EXPECT_EQ(buffer.inside(), c.written);
    EXPECT_TRUE(buffer.guard_intact());
  }
}

TEST(ReaderFileExists, FilesAndDirectoriesExist) {
  ProfileFile file("");
  chmod(file.path(), 0);  // existence needs no right to read
  EXPECT_EQ(profile_file_exists(file.path()), 1);
  // A directory exists, though a value read that names one fails like one that names no file.
  EXPECT_EQ(profile_file_exists(file.dir().path().c_str()), 1);
  const std::string missing = file.dir().file("missing.ini");
  EXPECT_EQ(profile_file_exists(missing.c_str()), 0);
  EXPECT_EQ(profile_file_exists(""), 0);
}

TEST(ReaderDefaultFile, VariantsReadWinIniInTheCurrentDirectory) {
  TempDir dir;
  write_file(dir.file("win.ini"), "[main]\r\nsize=12\r\n[other]\r\n");
  // The functions ending in _winini take no path and look in the current directory, which belongs
  // to the whole process. It is saved here and put back at the end, or later tests would run in
  // this test's directory. The checks in between are EXPECTs, which do not leave the function, so
  // the way back is reached when one of them fails.
  std::vector<char> saved(4096);
  ASSERT_NE(getcwd(saved.data(), saved.size()), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  char buffer[32];
  EXPECT_EQ(profile_get_string_winini("main", "size", "", buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "12");
  EXPECT_EQ(profile_get_int_winini("main", "size", 0), 12);
  EXPECT_EQ(profile_list_keys_winini("main", buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 6), std::string("size\0\0", 6));
  EXPECT_EQ(profile_list_sections_winini(buffer, sizeof buffer), 2);
  // Five bytes for main and six for other, each with its NUL, and the closing NUL make 12.
  EXPECT_EQ(std::string(buffer, 12), std::string("main\0other\0\0", 12));
  ASSERT_EQ(chdir(saved.data()), 0);
}

TEST(ReaderFiles, ReadingChangesNothing) {
  const std::string bytes = "[main]\r\nsize=1\r\n";
  ProfileFile file(bytes);
  char buffer[64];
  profile_get_string("main", "size", "", buffer, sizeof buffer, file.path());
  profile_list_keys("main", buffer, sizeof buffer, file.path());
  profile_list_sections(buffer, sizeof buffer, file.path());
  EXPECT_EQ(quill::test::read_file(file.path()), bytes);
  // No temporary or other file appears beside it.
  std::size_t entries = 0;
  // A directory_iterator leaves out "." and "..", so the one entry expected is the profile itself.
  for (auto it = std::filesystem::directory_iterator(file.dir().path());
       it != std::filesystem::directory_iterator(); ++it)
    ++entries;
  EXPECT_EQ(entries, 1u);
}

// --- A plain reader over the whole file in memory ---------------------------
// The same rules as the engine, written the obvious way: drop a leading
// byte-order mark and a final 0x1A, drop every CR, cut the text into lines at
// LF (a final LF adds no empty line), and cut each line at a NUL.

class ReferenceProfile {
 public:
  // Takes the bytes as they lie in the file. The order of the steps counts: the final Ctrl-Z is
  // judged before the CRs go, so in "1\x1A\r" it is not the last byte and stays text, and the mark
  // goes before lines are cut, so a header behind it starts its line. A single Ctrl-Z is removed;
  // of two at the end the first stays.
  explicit ReferenceProfile(std::string raw) {
    if (!raw.empty() && raw.back() == '\x1A') raw.pop_back();
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    // A first line end of a lone CR (behind a run of CRs, with no LF
    // before it) makes CR the line end and LF no text.
    std::size_t cr = raw.find('\r');
    // Without an LF, find gives npos, which is larger than any position, so a file that has CRs
    // alone passes this test too.
    if (cr != std::string::npos && raw.find('\n') > cr) {
      // A run of CRs that leads to an LF is an ordinary line end. Any other first run makes CR the
      // line end, and the two bytes are exchanged, so that the old LFs are dropped as CRs below.
      // Thus "[main]\rx=0\rsi\nze=4\n2\r" turns into the lines [main], x=0 and size=42.
      std::size_t run_end = raw.find_first_not_of('\r', cr);
      if (run_end == std::string::npos || raw[run_end] != '\n')
        for (char& c : raw) c = c == '\r' ? '\n' : c == '\n' ? '\r' : c;
    }
    std::string text;
    text.reserve(raw.size());
    for (char c : raw)
      if (c != '\r') text += c;
    std::size_t i = 0;
    // Text that ends in an LF leaves i at its end after the last line, so the loop stops without
    // adding an empty one.
    while (i < text.size()) {
      std::size_t lf = text.find('\n', i);
      if (lf == std::string::npos) lf = text.size();
      std::string line = text.substr(i, lf - i);
      raw_lines_.push_back(line);
      lines_.push_back(line.substr(0, line.find('\0')));
      i = lf + 1;
    }
  }

  // The lines, NULs included.
  const std::vector<std::string>& raw_lines() const { return raw_lines_; }

  // Gives nothing where the reader falls back to the default. found is set by the first header of
  // the name and stays set, so the next header, whatever its name, ends the search and a second
  // part of the section is not looked at.
  std::optional<std::string> value(const std::string& section, const std::string& key) const {
    bool found = false;
    for (const std::string& p : lines_) {
      // An empty line gets a NUL here, which is neither a comment nor a blank; a key that is not
      // empty fails to match such a line further down.
      char first = p.empty() ? '\0' : p[0];
      if (first == ';' || is_space(first)) continue;
      if (!found) {
        found = first == '[' && matches(p.substr(1), section, ']');
        continue;
      }
      if (first == '[') return std::nullopt;
      if (!matches(p, key, '=')) continue;
      std::size_t equals = p.find('=');
      // matches takes the end of the line for a delimiter, so a bare key gets this far, and it
      // settles the search: for size followed by size=3 the result is nothing, and not 3.
      if (equals == std::string::npos) return std::nullopt;
      std::size_t start = equals + 1;
      while (start < p.size() && is_space(p[start])) ++start;
      // A value of blanks alone ends the search as well; a later line with the same key is not
      // tried.
      if (start == p.size()) return std::nullopt;
      return p.substr(start);
    }
    return std::nullopt;
  }

  std::vector<std::string> keys(const std::string& section) const {
    std::vector<std::string> names;
    bool found = false;
    for (const std::string& p : lines_) {
      char first = p.empty() ? '\0' : p[0];
      if (first == ';' || is_space(first)) continue;
      if (!found) {
        found = first == '[' && matches(p.substr(1), section, ']');
        continue;
      }
      if (first == '[') break;
      std::size_t equals = p.find('=');
      // A line that starts with = adds an empty name, as the reader's own key lists do: "=x" and
      // "a=1" list as "\0a\0".
      if (equals != std::string::npos) names.push_back(p.substr(0, equals));
    }
    return names;
  }

  // The key lines of the first section of the name, each as "name=value"
  // with its own value (leading white space passed).
  std::vector<std::string> entries(const std::string& section) const {
    std::vector<std::string> found_entries;
    bool found = false;
    for (const std::string& p : lines_) {
      char first = p.empty() ? '\0' : p[0];
      if (first == ';' || is_space(first)) continue;
      if (!found) {
        found = first == '[' && matches(p.substr(1), section, ']');
        continue;
      }
      if (first == '[') break;
      std::size_t equals = p.find('=');
      // Passes over a line with an empty name too, since stream_section gives no entry for one.
      if (equals == std::string::npos || equals == 0) continue;
      std::size_t start = equals + 1;
      while (start < p.size() && is_space(p[start])) ++start;
      // For "k=  4" equals is 1 and start is 4, which gives "k=4".
      found_entries.push_back(p.substr(0, equals + 1) + p.substr(start));
    }
    return found_entries;
  }

  // With a ] at position n the name is the n - 1 bytes behind the [. Without one, npos - 1 is
  // longer than the line, so the name runs to the line's end: [q]rest gives q and [z gives z.
  std::vector<std::string> sections() const {
    std::vector<std::string> names;
    for (const std::string& p : lines_)
      if (!p.empty() && p[0] == '[') names.push_back(p.substr(1, p.find(']', 1) - 1));
    return names;
  }

 private:
  // 0xA0 is left out, so a key or a value may start with it.
  static bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  }
  // Folds A to Z alone, by their distance of 32 from the small letters; std::tolower would depend
  // on the locale.
  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
  static bool matches(const std::string& text, const std::string& name, char delimiter) {
    // find gives npos when the delimiter is not there, and the span is then the whole text. That
    // is how a header without ] and a bare key come to match.
    std::string span = text.substr(0, text.find(delimiter));
    if (span.size() != name.size()) return false;
    for (std::size_t i = 0; i < span.size(); ++i)
      if (lower(span[i]) != lower(name[i])) return false;
    return true;
  }

  // A line led by a NUL is empty in lines_, but the line view still shows that NUL as its first
  // byte, so expect_same_lines needs the uncut text.
  std::vector<std::string> raw_lines_;
  std::vector<std::string> lines_;  // each cut at its first NUL
};

// Splits a list (names each followed by NUL) of count bytes into its names.
std::vector<std::string> split_list(const char* list, std::size_t count) {
  std::vector<std::string> names;
  std::size_t at = 0;
  // count takes in the NUL of each name but not the list's closing one. Going by it, and not up to
  // the first empty name, keeps names that are empty.
  while (at < count) {
    std::string name(list + at);
    names.push_back(name);
    at += name.size() + 1;
  }
  return names;
}

// The key list of names in a buffer of size bytes, as the engine stores it.
std::string bounded_key_list(const std::vector<std::string>& names, std::size_t size,
                             int& result) {
  std::string list;
  result = 0;
  for (const std::string& name : names) {
    // One byte left takes no further name, not even an empty one; it is kept for the closing NUL.
    if (size - list.size() <= 1) break;
    if (name.size() + 1 <= size - list.size()) {
      list += name;
      list += '\0';
    } else {
      // For a and bb in 4 bytes: a and its NUL leave 2, bb needs 3, so b and a NUL are stored and
      // the result is the full size, 4.
      list += name.substr(0, size - list.size() - 1);
      list += '\0';
      result = static_cast<int>(size);
      return list;
    }
  }
  result = static_cast<int>(list.size());
  // The closing NUL is stored behind at least one name and where a byte is left. result was taken
  // before it and does not count it.
  if (!list.empty() && list.size() < size) list += '\0';
  return list;
}

// Builds a random profile of about target bytes, with an awkward construct
// on every multiple of 32 KiB: so on every boundary of the stream's read
// blocks (their size is a multiple of 32 KiB), and on the
// chunk ends a test feeds into a pipe.
class RandomProfile {
 public:
  RandomProfile(unsigned seed, std::size_t target) : rng_(seed) {
    std::size_t boundary = spacing;
    while (text_.size() < target) {
      std::string line = random_line();
      // A line goes in directly while more than 9000 bytes would still be left up to the boundary.
      // They are room for the longest constructs, which put some 8200 bytes in front of it. When a
      // construct is placed, the line follows behind it.
      if (text_.size() + line.size() + 9000 >= boundary) {
        place_on_boundary(boundary);
        boundary += spacing;
      }
      text_ += line;
    }
  }
  const std::string& text() const { return text_; }
  // The text cut at every multiple of spacing.
  std::vector<std::string> chunks() const {
    std::vector<std::string> out;
    // Joined again, the chunks give the whole text; the last one may be shorter than the others.
    for (std::size_t at = 0; at < text_.size(); at += spacing) out.push_back(text_.substr(at, spacing));
    return out;
  }
  // Section names worth querying: every edge section and a sample of others.
  const std::vector<std::string>& edge_sections() const { return edge_sections_; }

 private:
  static constexpr std::size_t spacing = 32 * 1024;

  // Gives 0 to n - 1. n must not be 0, as the unsigned n - 1 would wrap.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance(int percent) { return pick(100) < static_cast<std::size_t>(percent); }

  // Two ends in three are CR LF. A lone CR is not among them; sprinkle and the long lines put
  // those inside lines.
  std::string line_end() {
    switch (pick(6)) {
      case 0: return "\n";
      case 1: return "\r\r\n";
      default: return "\r\n";
    }
  }

  std::string word(std::size_t max) {
    // The letters hold no =, [, ] or ;, so a word adds no delimiter or header of its own to a
    // line.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789 ";
    std::string w;
    std::size_t n = 1 + pick(max);
    // sizeof counts the literal's closing NUL, which the - 1 leaves out.
    for (std::size_t i = 0; i < n; ++i) w += letters[pick(sizeof letters - 1)];
    return w;
  }

  // Occasionally puts a CR, a NUL or a Ctrl-Z somewhere inside text.
  std::string sprinkle(std::string text) {
    // The place is 1 to size - 1, so the first byte, which decides what kind of line this is,
    // stays first. Texts of one byte are passed over, as pick must not be given 0.
    if (text.size() > 1 && chance(10)) text.insert(1 + pick(text.size() - 1), "\r");
    if (text.size() > 1 && chance(2)) text.insert(1 + pick(text.size() - 1), std::string(1, '\0'));
    if (text.size() > 1 && chance(2)) text.insert(1 + pick(text.size() - 1), "\x1A");
    return text;
  }

  std::string section_name() {
    // Mostly fresh names; some repeat an earlier one in another case.
    if (!sections_.empty() && chance(15)) {
      // ASCII case does not count when section names are compared, so this opens a second section
      // of an earlier name, which lookups must not reach.
      std::string name = sections_[pick(sections_.size())];
      for (char& c : name)
        if (chance(50) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      return name;
    }
    std::string name = numbered("s", sections_.size());
    sections_.push_back(name);
    return name;
  }

  // Forty names for all sections make a key that repeats within its section likely.
  std::string key_name() { return numbered("k", pick(40)); }

  std::string random_line() {
    // Of twenty draws two give a header and thirteen a key line; a comment, an indented key, an
    // empty line, a bare key and a long line get one each.
    switch (pick(20)) {
      case 0:
      case 1:
        return sprinkle("[" + section_name() + "]" + (chance(20) ? word(5) : "")) + line_end();
      case 2: return ";" + word(40) + line_end();
      case 3: return (chance(50) ? " " : "\t") + key_name() + "=" + word(10) + line_end();
      case 4: return line_end();
      case 5: return key_name() + line_end();  // a bare key
      case 6: {
        // A long line with a header or a key where an 8191-byte piece would end:
        // text of the same line.
        std::size_t pieces = 1 + pick(3);
        // From 2 bytes short of a multiple of 8191 to 2 past it, so that the tail starts just
        // before that position, on it or just behind it.
        std::size_t length = pieces * 8191 + pick(5) - 2;
        std::string line(length, 'x');
        for (std::size_t i = 0; i < line.size(); i += 97)
          if (chance(3)) line[i] = '\r';
        std::string tail = chance(50) ? "[" + section_name() + "]" : key_name() + "=" + word(8);
        return line + tail + line_end();
      }
      default:
        // A NUL that sprinkle drops into the key part cuts the line in front of its =, which
        // leaves a bare key.
        return sprinkle(key_name() + (chance(10) ? " " : "") + "=" + (chance(10) ? "  " : "") +
                        (chance(5) ? "" : word(30))) +
               line_end();
    }
  }

  // Pads with a comment so that a construct straddles boundary at a chosen
  // byte: a header, a CR LF, a run of CRs, or the 8191st byte of a long line.
  void place_on_boundary(std::size_t boundary) {
    std::string name = numbered("edge", edge_sections_.size());
    std::string construct;
    // The offset inside construct of the byte that is to come first behind the boundary; at 0 the
    // whole construct stands behind it.
    std::size_t split = 0;
    switch (pick(5)) {
      case 0:  // the header itself split
        construct = "[" + name + "]\r\nk1=one\r\nk2=two\r\n";
        // The header with its CR LF has name.size() + 4 bytes, and the split may fall on any of
        // them.
        split = pick(name.size() + 4);
        break;
      case 1:  // a CR LF split: the CR ends one block, the LF begins the next
        construct = "[" + name + "]\r\nk1=one\r\nk2=two\r\n";
        // Taking 0 off puts the LF first behind the boundary and the CR last in front of it;
        // taking 1 off puts both behind it.
        split = construct.find('\n', construct.find("one")) - pick(2);
        break;
      case 2:  // CRs just before the block end
        construct = "[" + name + "]\r\r\r\r\nk1=o\r\r\rne\r\r\r\r\nk2=two\r\n";
        // The byte in front of k1 is the LF; going back up to 3 more lands among the four CRs
        // before it.
        split = construct.find("k1") - 1 - pick(4);
        break;
      case 3: {  // a [ at byte 8191 of a line, on the block boundary
        construct = repeat('y', 8191) + "[" + name + "]\r\nk1=one\r\n";
        // The [ has offset 8191, so the boundary falls in front of the last y, of the [ or of the
        // name's first byte. The line starts with y, so the name opens no section, and a query for
        // it has to come back empty.
        split = 8191 - 1 + pick(3);
        break;
      }
      default: {  // a key at byte 8191 of a line, CRs inside the long line
        std::string longline = repeat('y', 8191);
        longline.insert(4000, "\r\r");
        construct = "[" + name + "]\r\n" + longline + "k1=one\r\nk2=two\r\n";
        // The two CRs put k1 at offset 8193 of the long line in the file, but at byte 8191 of its
        // text. The section therefore has no key k1, while k2 is found.
        split = construct.find("k1") - pick(3);
        break;
      }
    }
    std::size_t start = boundary - split;
    // The padding takes at least 3 bytes, a ; and a CR LF. Where the text already reaches too far,
    // as it may behind a long construct and a long line, nothing is placed and the name is not
    // recorded.
    if (start < text_.size() + 3) return;
    edge_sections_.push_back(name);
    std::size_t pad = start - text_.size();
    text_ += ';';
    // With the ; and the CR LF the comment takes exactly pad bytes, which brings construct to
    // start.
    text_.append(pad - 3, 'p');
    text_ += "\r\n";
    text_ += construct;
  }

  std::mt19937 rng_;
  std::string text_;
  std::vector<std::string> sections_;
  std::vector<std::string> edge_sections_;
};

// Asks the reader and the reference the same questions about one file. It has to return void, as a
// failed ASSERT leaves it by a plain return; the caller then goes on with its next seed.
void compare_with_reference(const std::string& path, const std::string& bytes,
                            const std::vector<std::string>& query_sections, unsigned seed) {
  ReferenceProfile reference(bytes);
  std::mt19937 rng(seed);

  std::vector<std::string> sections = reference.sections();
  // A header's name and its NUL take no more bytes than the header line, so the file's size plus a
  // few bytes holds the whole list and its closing NUL.
  std::vector<char> big(bytes.size() + 16);
  std::size_t count = quill::profile::list_sections(
      host_file_system(), big.data(), big.size(), path.c_str(), quill::profile::NameRules::exact());
  ASSERT_EQ(count, sections.size());
  std::size_t list_bytes = 0;
  // list_sections returns a number of names, so the length of the list in bytes, which split_list
  // needs, has to be worked out here.
  for (const std::string& s : sections) list_bytes += s.size() + 1;
  ASSERT_EQ(split_list(big.data(), list_bytes), sections);
  ASSERT_EQ(big[list_bytes], '\0');

  std::vector<std::string> queries = query_sections;
  for (int i = 0; i < 40 && !sections.empty(); ++i)
    queries.push_back(sections[std::uniform_int_distribution<std::size_t>(0, sections.size() - 1)(rng)]);
  queries.push_back("no such section");

  std::size_t values_checked = 0;
  for (const std::string& section : queries) {
    SCOPED_TRACE("section " + printable(section));
    // An empty section name is refused by the reader, so it cannot be compared with the reference,
    // which would match a header without a name.
    if (section.empty()) continue;
    std::vector<std::string> keys = reference.keys(section);
    std::size_t key_bytes = 0;
    for (const std::string& k : keys) key_bytes += k.size() + 1;
    std::vector<char> list(key_bytes + 16, canary);
    std::size_t got =
        quill::profile::list_keys(host_file_system(), section.c_str(), list.data(), list.size(),
                                  path.c_str(), quill::profile::NameRules::exact());
    ASSERT_EQ(got, key_bytes);
    // An empty name ends a walk, so compare the bytes themselves.
    std::string expected_list;
    for (const std::string& k : keys) {
      expected_list += k;
      expected_list += '\0';
    }
    ASSERT_EQ(printable(std::string(list.data(), key_bytes)), printable(expected_list));

    // A bounded list in a buffer of a random size.
    std::size_t size = 1 + std::uniform_int_distribution<std::size_t>(0, key_bytes + 4)(rng);
    int bounded_result = 0;
    std::string bounded = bounded_key_list(keys, size, bounded_result);
    GuardedBuffer small(size);
    EXPECT_EQ(static_cast<int>(quill::profile::list_keys(host_file_system(), section.c_str(),
                                                         small.data(), size, path.c_str(),
                                                         quill::profile::NameRules::exact())),
              bounded_result)
        << "size " << size;
    EXPECT_EQ(printable(small.inside()), printable(stored(bounded, size))) << "size " << size;
    EXPECT_TRUE(small.guard_intact());

    std::vector<std::string> lookups = keys;
    // Lines are built from k0 to k39, so about a third of these numbers lie beyond them and mostly
    // test a key that is not there.
    lookups.push_back(numbered("k", rng() % 60));
    // A common key name in the other letter case, which has to find the same line as k1.
    lookups.push_back("K1");
    for (const std::string& key : lookups) {
      // An empty key would ask for the key list instead of a value.
      if (key.empty() || key.find('\0') != std::string::npos) continue;
      SCOPED_TRACE("key " + printable(key));
      std::optional<std::string> expected = reference.value(section, key);
      char buffer[8192];
      std::size_t length = quill::profile::get_string(
          host_file_system(), section.c_str(), key.c_str(), "?dflt", buffer, sizeof buffer,
          path.c_str(), quill::profile::NameRules::exact());
      // No generated value holds a ?, so this default cannot be mistaken for one.
      std::string want = expected ? *expected : "?dflt";
      ASSERT_EQ(printable(std::string(buffer)), printable(want));
      ASSERT_EQ(length, want.size());
      ++values_checked;
    }
  }
  // Keeps the test from passing because next to nothing was looked up.
  EXPECT_GT(values_checked, 100u);
}

TEST(ReaderLargeFiles, AgreeWithAPlainReaderAcrossReadBlocks) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(numbered("seed ", seed));
    RandomProfile profile(seed, 3 * 1024 * 1024);
    // Shows that constructs were really placed, since place_on_boundary gives up silently where it
    // lacks room.
    ASSERT_GT(profile.edge_sections().size(), 8u);
    TempDir dir;
    const std::string path = dir.file("large.ini");
    write_file(path, profile.text());
    compare_with_reference(path, profile.text(), profile.edge_sections(), seed);
  }
}

TEST(ReaderLargeFiles, CtrlZAroundTheEndOfAReadBlock) {
  // A Ctrl-Z on the last byte of the first read block, or just
  // before or after it: as the file's last byte it is dropped, followed by
  // more text it is kept.
  constexpr std::size_t block_end = quill::profile::TextLines::block_size - 1;
  struct Case {
    const char* line;  // the key line; its Ctrl-Z is placed on the byte
    const char* rest;  // what follows the Ctrl-Z
    const char* value;
  };
  // In the first row the Ctrl-Z ends the file and is dropped. In the second, 34 follows it and it
  // stays, which makes a value of 5 bytes.
  const Case cases[] = {{"size=1234\x1A", "", "1234"}, {"size=12\x1A", "34\r\n", "12\x1A" "34"}};
  for (const Case& c : cases) {
    // On the block's last byte the reader cannot tell from that block alone whether text follows
    // the Ctrl-Z; one byte further on it is the first of the next block.
    for (std::size_t at : {block_end - 1, block_end, block_end + 1}) {
      SCOPED_TRACE(std::string(c.value) + " at " + std::to_string(at));
      const std::string head = "[main]\r\n;";
      const std::string line = c.line;
      // Fills up a comment so that the Ctrl-Z, the last byte of line, gets the offset at: of at +
      // 1 bytes, the head, the CR LF behind the padding and the key line are taken off, and the
      // rest is p.
      std::string bytes = head + repeat('p', at + 1 - head.size() - 2 - line.size()) + "\r\n" + line;
      ASSERT_EQ(bytes.size(), at + 1);
      bytes += c.rest;
      TempDir dir;
      const std::string path = dir.file("z.ini");
      write_file(path, bytes);
      char buffer[64];
      EXPECT_EQ(profile_get_string("main", "size", "", buffer, sizeof buffer, path.c_str()),
                static_cast<std::int16_t>(std::strlen(c.value)));
      EXPECT_EQ(printable(buffer), printable(c.value));
    }
  }
}

// The section list of names in a buffer of size bytes: names and their NULs
// within size - 1 bytes, each name cut to the room left, then the closing NUL.
std::string bounded_section_list(const std::vector<std::string>& names, std::size_t size) {
  std::string list;
  if (size == 0) return list;
  for (const std::string& name : names) {
    // Two bytes must be free, for the name's NUL and the closing one. This also keeps the
    // subtraction below from wrapping.
    if (list.size() + 1 >= size) break;
    // For abc and de in 7 bytes: behind abc and its NUL the room is 7 - 2 - 4 = 1, so d and a NUL
    // follow, and the closing NUL is byte 7.
    list += name.substr(0, size - 2 - list.size());
    list += '\0';
  }
  list += '\0';
  return list;
}

TEST(ReaderSmallFiles, DenseOddBytesAgreeWithAPlainReader) {
  // Many small files drawn from the bytes that matter, now and then with a
  // run past byte 8191 of a line. About 90,000 reads of a real file: under
  // a second natively, some 15 s under wine, where every open is slow.
  static const char alphabet[] = "[]=; \t\r\n\x1A\0aAbB";
  // The seed is fixed, so a round that fails comes back in the next run.
  std::mt19937 rng(2024);
  TempDir dir;
  const std::string path = dir.file("small.ini");
  // The names with a blank at one end can match a section, whose name is taken as written. As a
  // key " a" matches nothing, since an indented line holds no key.
  const char* names[] = {"a", "A", "b", "ab", " a", "a "};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    std::size_t length = rng() % 60;
    for (std::size_t i = 0; i < length; ++i) {
      // The - 1 leaves out the literal's closing NUL; the NUL inside the alphabet stays among the
      // bytes drawn.
      bytes += alphabet[rng() % (sizeof alphabet - 1)];
      // 8189 to 8192 bytes of x bring the bytes drawn next close to position 8191 of their line.
      if (rng() % 400 == 0) bytes.append(8189 + rng() % 4, 'x');
    }
    if (rng() % 8 == 0) bytes.insert(0, "\xEF\xBB\xBF");  // now and then a byte-order mark
    write_file(path, bytes);
    SCOPED_TRACE(printable(bytes));
    ReferenceProfile reference(bytes);

    const std::vector<std::string> sections = reference.sections();
    std::size_t size = 1 + rng() % 12;
    GuardedBuffer section_list(size);
    ASSERT_EQ(static_cast<std::size_t>(profile_list_sections(section_list.data(),
                                                             section_list.size16(), path.c_str())),
              sections.size());
    ASSERT_EQ(printable(section_list.inside()),
              printable(stored(bounded_section_list(sections, size), size)))
        << "size " << size;
    ASSERT_TRUE(section_list.guard_intact());

    for (const char* section : names) {
      const std::vector<std::string> keys = reference.keys(section);
      std::size_t key_size = 1 + rng() % 10;
      int expected_result = 0;
      std::string expected_list = bounded_key_list(keys, key_size, expected_result);
      GuardedBuffer key_list(key_size);
      ASSERT_EQ(profile_list_keys(section, key_list.data(), key_list.size16(), path.c_str()),
                expected_result)
          << section << " size " << key_size;
      ASSERT_EQ(printable(key_list.inside()), printable(stored(expected_list, key_size)))
          << section << " size " << key_size;
      for (const char* key : names) {
        std::optional<std::string> value = reference.value(section, key);
        // A buffer of 8 holds 7 bytes of a value and a NUL. dflt has letters that the files never
        // get, so it can only mean that no value was found.
        std::string want = value ? value->substr(0, 7) : std::string("dflt");
        GuardedBuffer buffer(8);
        std::int16_t got = profile_get_string(section, key, "dflt", buffer.data(), 8, path.c_str());
        ASSERT_EQ(printable(buffer.text()), printable(want)) << section << "/" << key;
        ASSERT_EQ(got, static_cast<std::int16_t>(want.size()));
        ASSERT_TRUE(buffer.guard_intact());
      }
    }
  }
}

// --- Pipes ------------------------------------------------------------------

TEST(ReaderPipes, ValuesAndListsArriveInShortReads) {
  // Chunk ends fall after a Ctrl-Z, between CR and LF, and inside a header;
  // the last chunk is a final Ctrl-Z alone.
  const std::vector<std::string> chunks = {
      "[main]\r\nk1=a\x1A", "b\r\nk2=c\r", "\n[ot", "her]\r\nz=1", "\x1A"};
  // These lambdas read once each, as what a pipe has given out cannot be read a second time.
  auto check = [](const std::string& path) {
    char buffer[64];
    EXPECT_EQ(profile_list_sections(buffer, sizeof buffer, path.c_str()), 2);
    EXPECT_EQ(std::string(buffer, 12), std::string("main\0other\0\0", 12));
  };
  // The last Ctrl-Z comes in a chunk of its own behind z=1 and must still be dropped, though the
  // reader learns that it is the last byte only when nothing follows.
  auto check_value = [](const std::string& path) {
    char buffer[64];
    EXPECT_EQ(profile_get_string("other", "z", "", buffer, sizeof buffer, path.c_str()), 1);
    EXPECT_STREQ(buffer, "1");
  };
  // Here a chunk ends in the Ctrl-Z but more text follows, so it belongs to the value, whose third
  // byte comes with the next chunk.
  auto check_inner = [](const std::string& path) {
    char buffer[64];
    EXPECT_EQ(profile_get_string("main", "k1", "", buffer, sizeof buffer, path.c_str()), 3);
    EXPECT_STREQ(buffer, "a\x1A" "b");
  };
  PipeFeeder feeder(chunks);
  feeder.through_dev_fd(check);
  feeder.through_dev_fd(check_value);
  feeder.through_fifo(check_inner);
  feeder.through_fifo(check_value);
}

TEST(ReaderPipes, LargeRandomProfileThroughAPipe) {
  // Each read from the pipe ends on one of the awkward constructs.
  RandomProfile profile(7, 1024 * 1024);
  const std::string& bytes = profile.text();
  ReferenceProfile reference(bytes);
  const std::vector<std::string> sections = reference.sections();
  PipeFeeder feeder(profile.chunks());
  feeder.through_dev_fd([&](const std::string& path) {
    std::vector<char> big(bytes.size() + 16);
    std::size_t count =
        quill::profile::list_sections(host_file_system(), big.data(), big.size(), path.c_str(),
                                      quill::profile::NameRules::exact());
    ASSERT_EQ(count, sections.size());
    std::size_t list_bytes = 0;
    for (const std::string& s : sections) list_bytes += s.size() + 1;
    EXPECT_EQ(split_list(big.data(), list_bytes), sections);
  });
  // This section must hold a key k1 for the check below, which the two constructs with a long line
  // of y do not give. Another seed or size may make one of them the last.
  const std::string last_edge = profile.edge_sections().back();
  feeder.through_fifo([&](const std::string& path) {
    char buffer[8192];
    std::optional<std::string> expected = reference.value(last_edge, "k1");
    ASSERT_TRUE(expected.has_value());
    quill::profile::get_string(host_file_system(), last_edge.c_str(), "k1", "", buffer,
                               sizeof buffer, path.c_str(), quill::profile::NameRules::exact());
    EXPECT_EQ(std::string(buffer), *expected);
  });
}

// --- The text lines themselves -----------------------------------------------
// The lines the text view shows, and the headers its search lands on, against
// the plain reader's, through whole read blocks, through reads that come
// back a few bytes at a time, and through a pipe.

// Hands back at most a few bytes per read, as a slow pipe would.
class ShortReads : public quill::test::FaultyFileSystem {
 public:
  // most must be at least 1, as a read that returns 0 bytes means the end of the input.
  explicit ShortReads(std::size_t most) : most_(most) {}
  long read(const quill::platform::FileHandle& file, char* buffer, std::size_t size) override {
    // Positioned reads are not shortened here, as read alone is overridden.
    return FaultyFileSystem::read(file, buffer, size < most_ ? size : most_);
  }

 private:
  std::size_t most_;
};

void expect_same_lines(quill::profile::TextLines& in, const ReferenceProfile& reference,
                       unsigned seed) {
  const std::vector<std::string>& lines = reference.raw_lines();
  std::mt19937 rng(seed);
  std::size_t next = 0;  // the reference line the view should show next
  std::size_t skips = 0;
  for (;;) {
    // One step in four goes to the next header by a search and the others read the current line in
    // pieces, so that each way of moving has to leave the reader where the other can go on.
    if (rng() % 4 == 0) {
      // Search for the next header line, and take its text.
      while (next < lines.size() && (lines[next].empty() || lines[next][0] != '[')) ++next;
      // The search takes in the line the reader stands on, of which nothing has been read yet, so
      // a header that comes next is found and not passed over.
      bool found = in.next_line_starting('[');
      ASSERT_EQ(found, next < lines.size()) << "search before line " << next;
      if (!found) break;
      std::string text;
      // No line holds an LF, so this takes the text up to the line's end or to a NUL inside it.
      in.take_until('\n', [&](std::string_view run) { text.append(run); });
      ASSERT_EQ(printable(text), printable(lines[next].substr(0, lines[next].find('\0'))))
          << "header " << next;
      // Goes on to the next line from wherever the text stopped; behind a NUL, part of this one is
      // still unread.
      in.skip_line();
      ++next;
      ++skips;
      continue;
    }
    int first = in.first_byte();
    ASSERT_EQ(first >= 0, next < lines.size()) << "line " << next;
    if (first < 0) break;
    const std::string& line = lines[next];
    // An empty line shows as an LF, and the end of the input as a negative number. The cast keeps
    // bytes from 0x80 positive, so they cannot look like that end.
    ASSERT_EQ(first, line.empty() ? '\n' : static_cast<unsigned char>(line[0])) << "line " << next;
    // The line up to its first "=", then the rest.
    std::string before;
    // Gives false when the line's end or a NUL comes before an =, and before then holds the whole
    // text of the line.
    bool stopped = in.take_until('=', [&](std::string_view run) { before.append(run); });
    std::string text = line.substr(0, line.find('\0'));
    std::size_t equals = text.find('=');
    ASSERT_EQ(stopped, equals != std::string::npos) << "line " << next;
    ASSERT_EQ(printable(before), printable(text.substr(0, equals))) << "line " << next;
    if (stopped) {
      std::string after;
      in.take_until('\n', [&](std::string_view run) { after.append(run); });
      ASSERT_EQ(printable(after), printable(text.substr(equals + 1))) << "line " << next;
    }
    in.skip_line();
    ++next;
  }
  // Whichever way the loop ends, the reader has to have come through all the lines.
  EXPECT_EQ(next, lines.size());
  // Makes sure that headers were really found by searching, and not just read in passing.
  EXPECT_GT(skips, 50u);
}

TEST(ReaderScanner, LinesAgreeWithAPlainReader) {
  for (unsigned seed : {11u, 12u}) {
    SCOPED_TRACE(numbered("seed ", seed));
    RandomProfile profile(seed, 2 * 1024 * 1024);
    // One file opens with a byte-order mark.
    const std::string bytes = seed == 12u ? "\xEF\xBB\xBF" + profile.text() : profile.text();
    ReferenceProfile reference(bytes);
    TempDir dir;
    const std::string path = dir.file("large.ini");
    write_file(path, bytes);
    {
      SCOPED_TRACE("through whole blocks");
      quill::profile::TextLines in(host_file_system());
      ASSERT_TRUE(in.open(path.c_str()));
      expect_same_lines(in, reference, seed);
    }
    {
      SCOPED_TRACE("through short reads");
      // The seeds 11 and 12 give reads of at most 5 and 6 bytes.
      ShortReads short_reads(1 + seed % 7);
      quill::profile::TextLines in(short_reads);
      ASSERT_TRUE(in.open(path.c_str()));
      expect_same_lines(in, reference, seed);
    }
    // The chunks are cut from the profile's own text, without the mark put in front for seed 12,
    // so they fit the reference of seed 11 alone.
    if (seed == 11u) {
      SCOPED_TRACE("through a pipe");
      PipeFeeder feeder(profile.chunks());
      feeder.through_dev_fd([&](const std::string& pipe_path) {
        quill::profile::TextLines in(host_file_system());
        ASSERT_TRUE(in.open(pipe_path.c_str()));
        expect_same_lines(in, reference, seed);
      });
    }
  }
}

TEST(ReaderScanner, AReadErrorEndsTheInputAndIsReported) {
  ProfileFile file("[a]\r\nk=1\r\n");
  // A run without failures shows the calls: the first positioned read
  // takes the bytes that tell the encoding, then the reads follow.
  quill::test::FaultyFileSystem counting;
  {
    quill::profile::TextLines in(counting);
    ASSERT_TRUE(in.open(file.path()));
    EXPECT_TRUE(in.next_line_starting('['));
  }
  const std::vector<std::string>& calls = counting.calls();
  for (const char* call : {"read_at", "read"}) {
    auto first = std::find(calls.begin(), calls.end(), call);
    ASSERT_NE(first, calls.end()) << call;
    // The constructor counts calls from 1, so the call at index 0 is number 1.
    quill::test::FaultyFileSystem failing(static_cast<int>(first - calls.begin()) + 1);
    quill::profile::TextLines in(failing);
    // A failed look at the encoding does not make open fail. The search then finds nothing, as at
    // the end of the input, and failed() alone tells the two apart.
    ASSERT_TRUE(in.open(file.path()));
    EXPECT_FALSE(in.next_line_starting('['));
    EXPECT_TRUE(in.failed());
    // Makes sure that the planned call is the one that failed, as the number taken from the first
    // run holds only while both runs make the same calls up to it.
    EXPECT_EQ(failing.failed_call(), call);
  }
}

TEST(ReaderScanner, ReadsGoThroughTheFileSystemHandedIn) {
  ProfileFile file("[a]\r\nk=1\r\n");
  quill::test::FaultyFileSystem recording;
  char buffer[8];
  EXPECT_EQ(quill::profile::get_string(recording, "a", "k", "", buffer, sizeof buffer, file.path(),
                                       quill::profile::NameRules::exact()),
            1u);
  EXPECT_STREQ(buffer, "1");
  ASSERT_GE(recording.calls().size(), 3u);
  // The file is opened before any other call and closed again by the time get_string returns.
  EXPECT_EQ(recording.calls().front(), "open_read");
  EXPECT_EQ(recording.calls().back(), "close");
}

}  // namespace

namespace {

// --- Whole sections, streamed -----------------------------------------------

// Collects what stream_section gives as "name=value" lines.
class SectionText : public quill::profile::SectionSink {
 public:
  // A name opens an entry, its value may come in several runs, and end_entry closes it, so an
  // entry with an empty value still leaves "k=" on a line of its own.
  void begin_entry(std::string_view name) override {
    text.append(name);
    text += '=';
  }
  void put_value(std::string_view run) override { text.append(run); }
  void end_entry() override { text += '\n'; }
  std::string text;
};

struct SectionCase {
  const char* what;
  std::string file;
  const char* section;
  std::string entries;
  // True once the section has a line with =, even one whose empty name gives no entry; false for a
  // section of bare keys or one that is not there.
  bool result;
};

std::vector<SectionCase> section_cases() {
  // Comes to 20000 bytes: 8190 of v, 3 for [x] and 11807 of w. Behind "k=" the [ stands at byte
  // 8192 of its line.
  const std::string long_value = repeat('v', 8190) + "[x]" + repeat('w', 20000 - 8193);
  return {
      {"keys in file order", "[s]\r\na=1\r\nb=2\r\n[t]\r\nc=3\r\n", "S", "a=1\nb=2\n", true},
      {"a repeated key shows each line's value", "[s]\r\nk=1\r\nj=2\r\nk=3\r\n", "s",
       "k=1\nj=2\nk=3\n", true},
      {"names as each line has them", "[s]\r\nk=1\r\nK=2\r\nk=3\r\n", "s", "k=1\nK=2\nk=3\n", true},
      {"an empty value, then a value", "[s]\r\nk=\r\nk=5\r\n", "s", "k=\nk=5\n", true},
      {"a bare key gives no entry", "[s]\r\nsize\r\nsize=4\r\n", "s", "size=4\n", true},
      {"lines that end in a lone CR", "[s]\rk=1\rK=2\r\n[t]\rj=3\r", "s", "k=1\nK=2\n", true},
      {"leading blanks dropped, the rest kept", "[s]\r\nk= \t 4 ;x \r\n", "s", "k=4 ;x \n", true},
      {"comments and indented lines are no keys", "[s]\r\n;a=1\r\n b=2\r\n\r\nc=3\r\n", "s",
       "c=3\n", true},
      {"an empty name gives no entry but counts", "[s]\r\n=x\r\n", "s", "", true},
      {"a section without key lines", "[s]\r\nbare\r\n[t]\r\nk=1\r\n", "s", "", false},
      {"a missing section", "[s]\r\nk=1\r\n", "t", "", false},
      {"only the first section of the name", "[s]\r\nk=1\r\n[s]\r\nj=2\r\n", "s", "k=1\n", true},
      {"LF line ends", "[s]\na=1\nb=2\n", "s", "a=1\nb=2\n", true},
      {"mixed line ends", "[s]\r\na=1\nb=2\r\n", "s", "a=1\nb=2\n", true},
      {"a byte-order mark before the header", "\xEF\xBB\xBF[s]\r\na=1\r\n", "s", "a=1\n", true},
      {"a value of 20000 bytes with a [ past byte 8191, whole",
       "[s]\r\nk=" + long_value + "\r\nj=2\r\n", "s", "k=" + long_value + "\nj=2\n", true},
      {"a repeat of the key behind the long value", "[s]\r\nk=" + long_value + "\r\nk=\r\n", "s",
       "k=" + long_value + "\nk=\n", true},
      {"a key past byte 8191 of a line is part of its name",
       "[s]\r\n" + repeat('n', 8191) + "k=1\r\n", "s", repeat('n', 8191) + "k=1\n", true},
  };
}

TEST(ReaderSection, OnePassGivesEveryKeyLineWithItsOwnValue) {
  for (const SectionCase& c : section_cases()) {
    SCOPED_TRACE(c.what);
    ProfileFile file(c.file);
    SectionText out;
    EXPECT_EQ(quill::profile::stream_section(host_file_system(), file.path(), c.section, out,
                                             quill::profile::NameRules::exact()),
              c.result);
    EXPECT_EQ(printable(out.text), printable(c.entries));
    // printable stops after 200 characters, so the long values are told apart by their length
    // here.
    EXPECT_EQ(out.text.size(), c.entries.size());
  }
}

TEST(ReaderSection, AgreesWithAPlainReadingOfEveryKeyLine) {
  // On random profiles, the one pass gives every key line of the section
  // with its own value.
  RandomProfile profile(21, 512 * 1024);
  TempDir dir;
  const std::string path = dir.file("random.ini");
  write_file(path, profile.text());
  ReferenceProfile reference(profile.text());
  std::size_t entries = 0;
  // A name that occurs twice is asked for twice, and both times the first section of that name
  // answers, in the reference as in the reader.
  for (const std::string& section : reference.sections()) {
    // An empty name is refused by the reader, and a name with a NUL would be cut short when passed
    // as a C string.
    if (section.empty() || section.find('\0') != std::string::npos) continue;
    std::string expected;
    for (const std::string& entry : reference.entries(section)) {
      expected += entry + "\n";
      ++entries;
    }
    SectionText out;
    quill::profile::stream_section(host_file_system(), path.c_str(), section.c_str(), out,
                                   quill::profile::NameRules::exact());
    ASSERT_EQ(printable(out.text), printable(expected)) << "section " << printable(section);
  }
  // Keeps the test from passing on a profile whose sections came out empty.
  EXPECT_GT(entries, 100u);
}

TEST(ReaderSection, WorksOnAPipe) {
  // The first cut falls between a CR and its LF, the second between an = and its value.
  PipeFeeder feeder({"[s]\r\nk=1\r", "\nj=", "2\r\nk=3\r\n[t]\r\n"});
  feeder.through_dev_fd([](const std::string& path) {
    SectionText out;
    EXPECT_TRUE(quill::profile::stream_section(host_file_system(), path.c_str(), "s", out,
                                               quill::profile::NameRules::exact()));
    EXPECT_EQ(out.text, "k=1\nj=2\nk=3\n");
  });
}

// --- Counts in 16 bits ------------------------------------------------------

TEST(ReaderCounts, CountsBeyond16BitsSaturate) {
  std::string many;
  for (int i = 0; i < 40000; ++i) many += "[s]\n";
  ProfileFile file(many);
  char buffer[8];
  // The count stops at 32767 and does not wrap; 40000 taken as 16 bits would be -25536.
  EXPECT_EQ(profile_list_sections(buffer, sizeof buffer, file.path()), 32767);
  // A default longer than 32767 bytes: its length saturates too.
  ProfileFile empty("");
  const std::string long_default(40000, 'd');
  EXPECT_EQ(profile_get_string("s", "k", long_default.c_str(), buffer, sizeof buffer, empty.path()),
            32767);
  // The stored text is cut to 7 bytes and a NUL, while the result still goes by the length of the
  // default.
  EXPECT_STREQ(buffer, "ddddddd");
}

}  // namespace

namespace {

// Values still in the reader's block when their end is known are taken
// from there: a section of many keys costs no read of the file for each.
TEST(ReaderSection, ValuesStillInMemoryAreNotReadAgain) {
  std::string text = "[s]\r\n";
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    text += 'k';
    text += n;
    text += " = v";
    text += n;
    text += " \r\n";
    expected += 'k';
    expected += n;
    expected += "=v";
    expected += n;
    expected += '\n';
  }
  ProfileFile file(text);
  // Both rule sets drop the blanks around name and value, so "k7 = v7 " comes out as k7=v7. The
  // file has fewer than 30000 bytes, so a value is still in the block when the end of its line
  // shows where it stops.
  for (const quill::profile::NameRules rules :
       {quill::profile::NameRules::trim(), quill::profile::NameRules::config()}) {
    quill::test::FaultyFileSystem counting;
    counting.text_as_utf8 = true;
    SectionText section;
    ASSERT_TRUE(quill::profile::stream_section(counting, file.path(), "s", section, rules));
    EXPECT_EQ(section.text, expected);
    const std::vector<std::string>& calls = counting.calls();
    // The one positioned read is the look at the bytes that tell the encoding.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "read_at"), 1);
  }
}

TEST(ReaderSection, AValueThatCannotBeReadAgainEndsTheListing) {
  // Under the trim rules a value's end is known once its line is read: one
  // longer than the reader's block is then read again from the file.
  const std::string first_value(1200000, 'v');
  ProfileFile file("[s]\r\nk=" + first_value + " \r\nj=2\r\nk=3\r\nl=4\r\n");
  const quill::profile::NameRules trim = quill::profile::NameRules::trim();
  // A run without failures shows where the first value is read again: the
  // second positioned read (the first reads the bytes that tell the
  // encoding; text taken as it lies is not read again to tell it).
  quill::test::FaultyFileSystem counting;
  counting.text_as_utf8 = true;
  SectionText whole;
  ASSERT_TRUE(quill::profile::stream_section(counting, file.path(), "s", whole, trim));
  // The value comes back whole without its last blank, and the keys behind it follow, so reading
  // again must not disturb the place in the file where the listing goes on.
  EXPECT_EQ(whole.text, "k=" + first_value + "\nj=2\nk=3\nl=4\n");
  const std::vector<std::string>& calls = counting.calls();
  auto probe = std::find(calls.begin(), calls.end(), "read_at");
  ASSERT_NE(probe, calls.end());
  // Starts one behind the look at the encoding, or find would give that same call again.
  auto reread = std::find(probe + 1, calls.end(), "read_at");
  ASSERT_NE(reread, calls.end());
  quill::test::FaultyFileSystem failing(static_cast<int>(reread - calls.begin()) + 1);
  failing.text_as_utf8 = true;
  SectionText cut;
  // Still true, as the section has a key line: the result alone does not tell a caller that the
  // listing was cut short.
  EXPECT_TRUE(quill::profile::stream_section(failing, file.path(), "s", cut, trim));
  EXPECT_EQ(failing.failed_call(), "read_at");
  // The first entry was begun and is closed without its value, and the three keys behind it are
  // not listed.
  EXPECT_EQ(cut.text, "k=\n");
}

}  // namespace
