// Setting and reading variables of the located block through a DosMemory:
// what reaches memory, the upper-casing of names, and the read operation's
// output and buffer.
#include "env/parent_environment.h"

#include <gtest/gtest.h>

#include <string>

#include "env_test_support.h"

namespace quill::env::test {
namespace {

using I = Interpreter;

// Two fixtures drive the operations on a FakeMemory that counts stores: EnvSet compares the whole
// memory after a set, EnvGet checks the caller's buffer after a read. Both also capture the
// printed text, which shows how far a call got: a search prints a line even when it finds nothing,
// while a refused call prints nothing. A set needs a descriptor from locate_block first, whereas
// set_parent_variable and get_variable are given only the memory. The list here takes 48 of the
// block's 128 bytes, both closing NULs included.
constexpr const char* dos_list = "COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS|PROMPT=$P$G||";

// The interpreter's memory with dos_list in its environment.
class EnvSet : public testing::Test {
 protected:
  // memory_ is filled from original_, which works only while original_ is declared first;
  // original_ then stays as the untouched reference.
  EnvSet() : original_(I::image(dos_list).bytes()), memory_(original_) {}

  // original_ with text (given with '|' for NUL) at the block's first byte.
  std::string with_block(const char* text) const {
    std::string bytes = original_;
    // As many bytes are replaced as are put in, so the memory keeps its length and whatever lay
    // behind the new text stays.
    bytes.replace(I::environment_address, nuls(text).size(), nuls(text));
    return bytes;
  }

  // Hands out a copy in located_, because locate_block returns a shared descriptor that the next
  // locate clears. The reference stays valid for the whole test, but a second call overwrites what
  // it refers to. If nothing is located, the test fails and goes on with an empty descriptor
  // instead of reading through null.
  const EnvBlock& block() {
    const EnvBlock* found = locate_block(memory_);
    EXPECT_NE(found, nullptr);
    located_ = found ? *found : EnvBlock{};
    return located_;
  }

  std::string original_;
  FakeMemory memory_;
  EnvBlock located_;
};

TEST_F(EnvSet, WritesTheChangedBytesIntoTheBlockAndNothingElse) {
  const EnvBlock& b = block();
  std::string out =
      captured_output([&] { EXPECT_EQ(set_variable(memory_, &b, "PATH", "D:\\"), 1); });
  EXPECT_EQ(out, "PATH=C:\\DOS\n");
  // The new list is 45 bytes long against the old 48, so the last three old bytes, 'G' and two
  // NULs, must still stand behind its end.
  EXPECT_EQ(bars(memory_.bytes()),
            bars(with_block("COMSPEC=C:\\SYS\\CLI.EXE|PROMPT=$P$G|PATH=D:\\||")));
  EXPECT_EQ(memory_.stores(), 1);
}

TEST_F(EnvSet, AnUnchangedListIsNotWritten) {
  const EnvBlock& b = block();
  std::string out = captured_output([&] {
    EXPECT_EQ(set_variable(memory_, &b, "TEMP", ""), 1);  // nothing to remove
    // "X=", 120 characters and a NUL make 123 bytes; with the 48 in use that is 171, more than the
    // block's 128. Each call still prints an empty search line, so the search comes before the
    // check for room.
    EXPECT_EQ(set_variable(memory_, &b, "X", std::string(120, 'x').c_str()), 0);  // no room
  });
  EXPECT_EQ(out, "\n\n");
  EXPECT_EQ(memory_.bytes(), original_);
  EXPECT_EQ(memory_.stores(), 0);
}

TEST_F(EnvSet, RefusedArgumentsOrBlocksPrintAndWriteNothing) {
  const EnvBlock& b = block();
  const EnvBlock unlocated{0, 128};
  // 0x07FF * 16 + 32 = 0x8010, which is 16 bytes past the memory's end at 0x8000.
  const EnvBlock outside{0x07FF, 32};  // runs past the end of the 32 KiB
  std::string out = captured_output([&] {
    EXPECT_EQ(set_variable(memory_, nullptr, "A", "1"), 0);
    EXPECT_EQ(set_variable(memory_, &unlocated, "A", "1"), 0);
    EXPECT_EQ(set_variable(memory_, &outside, "A", "1"), 0);
    EXPECT_EQ(set_variable(memory_, &b, nullptr, "1"), 0);
    EXPECT_EQ(set_variable(memory_, &b, "A", nullptr), 0);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(memory_.stores(), 0);
}

TEST_F(EnvSet, ABlockOfSizeZeroIsLocatedButTakesNothing) {
  DosImage image = I::image(dos_list);
  image.arena(I::environment - 1, 'M', I::psp, 0x1000);  // 0x1000 paragraphs: 0 in 16 bits
  std::string bytes = image.bytes();
  // The memory is enlarged so that its end cannot be what stops the set; the size of 0 alone has
  // to.
  bytes.resize(0x20000, '\0');
  FakeMemory memory(bytes);
  const EnvBlock* found = locate_block(memory);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->size, 0);
  std::string out = captured_output([&] { EXPECT_EQ(set_variable(memory, found, "A", "1"), 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(memory.stores(), 0);
}

TEST_F(EnvSet, TheParentVariableNameIsUpperCasedInPlaceAndTheValueKept) {
  // An array and not a literal, since the name is upper-cased in the caller's own storage.
  char name[] = "path";
  std::string out = captured_output([&] { set_parent_variable(memory_, name, "c:\\dos;c:\\bin"); });
  EXPECT_STREQ(name, "PATH");
  EXPECT_EQ(out, "PATH=C:\\DOS\n");
  EXPECT_EQ(bars(memory_.bytes()),
            bars(with_block("COMSPEC=C:\\SYS\\CLI.EXE|PROMPT=$P$G|PATH=c:\\dos;c:\\bin||")));
}

TEST_F(EnvSet, OnlyAsciiLettersAreUpperCased) {
  // '{' and '~' lie just above 'z' and would change if bit 0x20 were cleared without a range
  // check; the bytes 0xE4 and 0xFC are letters only in some code pages and must pass through as
  // they are.
  char name[] = "d\xE4t\xFC_x{1}~";
  captured_output([&] { set_parent_variable(memory_, name, "v"); });
  EXPECT_STREQ(name, "D\xE4T\xFC_X{1}~");
  EXPECT_EQ(
      bars(memory_.bytes()),
      bars(with_block("COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS|PROMPT=$P$G|D\xE4T\xFC_X{1}~=v||")));
}

TEST(EnvSetParent, WithoutABlockNothingIsPrintedOrWritten) {
  AbsentMemory absent;
  char name[] = "path";
  std::string out = captured_output([&] { set_parent_variable(absent, name, "x"); });
  EXPECT_EQ(out, "");

  FakeMemory refused(std::string(0x8000, '\0'));  // no 'M' header, no owner: nothing located
  out = captured_output([&] { set_parent_variable(refused, name, "x"); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(refused.stores(), 0);
}

class EnvGet : public testing::Test {
 protected:
  EnvGet() : memory_(I::image("COMSPEC=C:\\SYS\\CLI.EXE|PATH=C:\\DOS|SET=A=B||").bytes()) {
    // The filler shows which bytes a read has written and whether it wrote at all.
    buffer_.fill('#');
  }

  FakeMemory memory_;
  std::array<char, 64> buffer_;
};

TEST_F(EnvGet, CopiesTheValueAndPrintsTheSearchLineTwiceAndASummary) {
  const char* name = "path";
  std::string out =
      captured_output([&] { EXPECT_EQ(get_variable(memory_, name, buffer_.data(), 64), 1); });
  EXPECT_STREQ(buffer_.data(), "C:\\DOS");
  // Unlike set_parent_variable, a read upper-cases a private copy, so the caller's name keeps its
  // case.
  EXPECT_STREQ(name, "path");
  EXPECT_EQ(out,
            "PATH=C:\\DOS\n"
            "PATH=C:\\DOS\n"
            "Env: 321:128 name=PATH, bufSize=64 ptr=PATH=C:\\DOS\n");
  EXPECT_EQ(memory_.stores(), 0);
}

TEST_F(EnvGet, AnAbsentVariableLeavesTheEmptyText) {
  std::string out =
      captured_output([&] { EXPECT_EQ(get_variable(memory_, "temp", buffer_.data(), 64), 0); });
  EXPECT_STREQ(buffer_.data(), "");
  // The empty lines are the two searches without a match; the summary still follows, with nothing
  // behind "ptr=".
  EXPECT_EQ(out, "\n\nEnv: 321:128 name=TEMP, bufSize=64 ptr=\n");
}

TEST_F(EnvGet, TheValueIsTheTextBehindTheFirstEqualsSign) {
  captured_output([&] { EXPECT_EQ(get_variable(memory_, "SET", buffer_.data(), 64), 1); });
  EXPECT_STREQ(buffer_.data(), "A=B");
}

TEST_F(EnvGet, TheValueIsCutToTheBufferSize) {
  std::string out =
      captured_output([&] { EXPECT_EQ(get_variable(memory_, "PATH", buffer_.data(), 4), 1); });
  // A size of 4 holds three characters and the NUL, and the '#' behind them must survive. The
  // length is given because the text contains a NUL. The result is still 1: a cut value counts as
  // found.
  EXPECT_EQ(std::string(buffer_.data(), 5), std::string("C:\\\0#", 5));
  EXPECT_NE(out.find("bufSize=4 "), std::string::npos);

  buffer_.fill('#');
  captured_output([&] { EXPECT_EQ(get_variable(memory_, "PATH", buffer_.data(), 1), 1); });
  EXPECT_EQ(std::string(buffer_.data(), 2), std::string("\0#", 2));

  buffer_.fill('#');
  captured_output([&] {
    EXPECT_EQ(get_variable(memory_, "PATH", buffer_.data(), 0), 1);
    EXPECT_EQ(get_variable(memory_, "PATH", buffer_.data(), -5), 1);
  });
  EXPECT_EQ(buffer_[0], '#');  // a size below 1 leaves no room for even the NUL
}

TEST_F(EnvGet, RefusedNamesAndBuffersGiveZeroAndTouchNothing) {
  // The private copy takes 255 characters and a NUL, so 256 is the first length refused; it is
  // refused whole, not cut.
  const std::string too_long(256, 'A');
  std::string out = captured_output([&] {
    EXPECT_EQ(get_variable(memory_, nullptr, buffer_.data(), 64), 0);
    EXPECT_EQ(get_variable(memory_, "", buffer_.data(), 64), 0);
    EXPECT_EQ(get_variable(memory_, "PATH", nullptr, 64), 0);
    EXPECT_EQ(get_variable(memory_, too_long.c_str(), buffer_.data(), 64), 0);
  });
  EXPECT_EQ(out, "");
  // A refused call leaves the buffer as it was, while a search without a match or a missing block
  // empties it. A result of 0 therefore does not by itself promise an empty text.
  EXPECT_EQ(buffer_[0], '#');

  // 255 characters still fit the private copy: the search runs.
  const std::string longest(255, 'A');
  out = captured_output(
      [&] { EXPECT_EQ(get_variable(memory_, longest.c_str(), buffer_.data(), 64), 0); });
  EXPECT_EQ(out, "\n\nEnv: 321:128 name=" + longest + ", bufSize=64 ptr=\n");
  EXPECT_EQ(buffer_[0], '\0');
}

TEST_F(EnvGet, WithoutABlockTheBufferIsEmptiedAndNothingPrinted) {
  AbsentMemory absent;
  std::string out =
      captured_output([&] { EXPECT_EQ(get_variable(absent, "PATH", buffer_.data(), 64), 0); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(buffer_[0], '\0');
}

}  // namespace
}  // namespace quill::env::test
