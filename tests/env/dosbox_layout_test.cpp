// The environment code on the memory of a real DOS session: the first MiB of
// a DOSBox session, dumped by tests/data/dosbox/dump_memory.asm as its shell
// started it (make_dump.sh tells how, with SET lines for QUILL_TEST and PATH).
//
// What the dump shows about DOSBox: its shell is built into the emulator, and
// interrupt vector 0x2E points to F000:1060, a callback in the BIOS segment,
// not into a resident interpreter. The "PSP" that the vector names there has
// no arena header in front of it (the paragraph at 0xEFFF holds zeros: no 'M'
// and no owner 0xF000), so the block is not found and a set changes nothing.
// The shell does keep a real DOS layout in the arena: its PSP at 0x0118 in a
// block of its own (header 0x0117, 'M', owner 0x0118), its environment at
// 0x012B (header 0x012A, 'M', owner 0x0118, 0x44 paragraphs: 1088 bytes),
// named by the PSP's environment word; the dump program's PSP names 0x0118
// as its parent. With the vector's segment set to 0x0118 the block is found
// through the ordinary path, and sets, replaces and removes land there.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "env/parent_environment.h"
#include "env_test_support.h"

namespace quill::env::test {
namespace {

constexpr std::size_t dump_size = 1u << 20;
constexpr std::uint16_t shell_psp = 0x0118;
constexpr std::uint16_t shell_environment = 0x012B;
constexpr std::uint16_t shell_environment_size = 0x44 * 16;
constexpr std::size_t vector_segment_address = 4 * 0x2E + 2;
constexpr std::size_t environment_address = std::size_t{shell_environment} * 16;

// The shell's list as the dump holds it: DOSBox's own two variables, then the
// script's SET lines in their order.
const std::string shell_list =
    nuls("COMSPEC=Z:\\COMMAND.COM|BLASTER=A220 I7 D1 H5 T6|"
         "QUILL_TEST=written by the dump script|PATH=Z:\\;C:\\||");

// Decodes the dump's run encoding over 16-bit units: a control byte c, then
// for c < 128 the next c + 1 units as they are, for c >= 128 one unit
// repeated c - 126 times. Empty when the encoding is cut short.
std::string decode_units(std::string_view encoded) {
  std::string bytes;
  std::size_t i = 0;
  while (i < encoded.size()) {
    const auto c = static_cast<unsigned char>(encoded[i++]);
    const std::size_t units = c < 128 ? c + 1u : 1u;
    if (encoded.size() - i < 2 * units) return {};
    if (c < 128) {
      bytes.append(encoded.substr(i, 2 * units));
    } else {
      for (unsigned n = 0; n < c - 126u; ++n) bytes.append(encoded.substr(i, 2));
    }
    i += 2 * units;
  }
  return bytes;
}

std::string load_dump() {
  std::ifstream in(QUILL_TEST_DATA "/dosbox/memory.rle", std::ios::binary);
  std::string encoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode_units(encoded);
}

std::uint16_t word_at(const std::string& bytes, std::size_t address) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[address]) |
                                    static_cast<unsigned char>(bytes[address + 1]) << 8);
}

// The dump with the vector's segment word set to the shell's PSP.
std::string pointed_at_shell(std::string bytes) {
  bytes[vector_segment_address] = static_cast<char>(shell_psp & 0xFF);
  bytes[vector_segment_address + 1] = static_cast<char>(shell_psp >> 8);
  return bytes;
}

class DosboxLayout : public testing::Test {
 protected:
  void SetUp() override {
    dump_ = load_dump();
    ASSERT_EQ(dump_.size(), dump_size) << "tests/data/dosbox/memory.rle is missing or damaged";
  }
  std::string dump_;
};

TEST_F(DosboxLayout, TheDumpHoldsTheShellsLayout) {
  EXPECT_EQ(word_at(dump_, 4 * 0x2E), 0x1060);
  EXPECT_EQ(word_at(dump_, vector_segment_address), 0xF000);
  EXPECT_EQ(dump_.substr(0xF000u * 16 - 16, 16), std::string(16, '\0'));
  const std::size_t shell_header = (shell_psp - 1u) * 16;
  EXPECT_EQ(dump_[shell_header], 'M');
  EXPECT_EQ(word_at(dump_, shell_header + 1), shell_psp);
  EXPECT_EQ(word_at(dump_, std::size_t{shell_psp} * 16 + 0x2C), shell_environment);
  EXPECT_EQ(word_at(dump_, environment_address - 16 + 3), shell_environment_size / 16);
  EXPECT_EQ(dump_.substr(environment_address, shell_list.size()), shell_list);
}

TEST_F(DosboxLayout, AsMadeTheVectorNamesNoInterpreterAndNothingIsWritten) {
  FakeMemory memory(dump_);
  EXPECT_EQ(locate_block(memory), nullptr);
  char name[] = "quill_test";
  const std::string printed = captured_output([&] { set_parent_variable(memory, name, "x"); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(memory.stores(), 0);
  EXPECT_EQ(memory.bytes(), dump_);
}

TEST_F(DosboxLayout, PointedAtTheShellTheBlockIsFound) {
  FakeMemory memory(pointed_at_shell(dump_));
  const EnvBlock* block = locate_block(memory);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->segment, shell_environment);
  EXPECT_EQ(block->size, shell_environment_size);
  EXPECT_EQ(memory.stores(), 0);
}

struct EditCase {
  const char* what;
  const char* name;  // as given on the command line: upper-cased before use
  const char* value;
  const char* printed;
  const char* list;  // '|' for NUL
};

class DosboxEdit : public DosboxLayout, public testing::WithParamInterface<EditCase> {};

TEST_P(DosboxEdit, ChangesTheListAndNoOtherByte) {
  const EditCase& c = GetParam();
  const std::string before = pointed_at_shell(dump_);
  FakeMemory memory(before);
  std::string name = c.name;
  const std::string printed =
      captured_output([&] { set_parent_variable(memory, name.data(), c.value); });
  EXPECT_EQ(printed, c.printed);

  const std::string list = nuls(c.list);
  std::string expected = before;
  // The list is rewritten in place; bytes behind its old end stay as they were
  // unless the new list reaches over them.
  expected.replace(environment_address, list.size(), list);
  const std::string& after = memory.bytes();
  EXPECT_EQ(bars(after.substr(environment_address, list.size())), c.list);
  EXPECT_TRUE(after == expected) << "a byte outside the list changed";
}

INSTANTIATE_TEST_SUITE_P(
    Shell, DosboxEdit,
    testing::Values(
        EditCase{"Set", "new", "value", "\n",
                 "COMSPEC=Z:\\COMMAND.COM|BLASTER=A220 I7 D1 H5 T6|"
                 "QUILL_TEST=written by the dump script|PATH=Z:\\;C:\\|NEW=value||"},
        EditCase{"Replace", "quill_test", "again", "QUILL_TEST=written by the dump script\n",
                 "COMSPEC=Z:\\COMMAND.COM|BLASTER=A220 I7 D1 H5 T6|PATH=Z:\\;C:\\|"
                 "QUILL_TEST=again||"},
        EditCase{"Remove", "Path", "", "PATH=Z:\\;C:\\\n",
                 "COMSPEC=Z:\\COMMAND.COM|BLASTER=A220 I7 D1 H5 T6|"
                 "QUILL_TEST=written by the dump script||"}),
    [](const testing::TestParamInfo<EditCase>& edit) { return std::string(edit.param.what); });

}  // namespace
}  // namespace quill::env::test
