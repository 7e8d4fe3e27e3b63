// Locating the interpreter's environment block in memory images built from the
// interrupt vector, the program segment prefix and the arena headers.
#include <gtest/gtest.h>

#include <string>

#include "env/parent_environment.h"
#include "env_test_support.h"

namespace quill::env::test {
namespace {

using I = Interpreter;

// Locates in memory and checks that nothing was written on the way.
const EnvBlock* locate(const std::string& bytes) {
  FakeMemory memory(bytes);
  const EnvBlock* block = locate_block(memory);
  EXPECT_EQ(memory.stores(), 0);
  EXPECT_EQ(memory.bytes(), bytes);
  return block;
}

TEST(EnvLocate, FindsTheBlockNamedByThePspsEnvironmentWord) {
  const EnvBlock* block = locate(I::image("|").bytes());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->segment, I::environment);
  EXPECT_EQ(block->size, I::environment_paragraphs * 16);
}

TEST(EnvLocate, TheEnvironmentsOwnHeaderIsReadForItsSizeOnly) {
  // The word names a block elsewhere whose header has neither 'M' nor the
  // interpreter as owner; the block behind the PSP's is not used.
  DosImage image = I::image("|", 0x0200);
  image.arena(0x01FF, 'Q', 0x4321, 0x0004);
  const EnvBlock* block = locate(image.bytes());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->segment, 0x0200);
  EXPECT_EQ(block->size, 64);
}

TEST(EnvLocate, WithoutAnEnvironmentWordTheBlockBehindThePspsBlockIsUsed) {
  // A PSP block of 0x20 paragraphs puts the next header at 0x0120.
  DosImage image(I::memory_size);
  image.vector(0x2E, 0, I::psp)
      .arena(I::psp - 1, 'M', I::psp, 0x0020)
      .psp(I::psp, 0)
      .arena(0x0120, 'M', I::psp, 0x0003)
      .arena(0x0124, 'Z', 0, 0x0010);
  const EnvBlock* block = locate(image.bytes());
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->segment, 0x0121);
  EXPECT_EQ(block->size, 48);
}

struct HeaderCase {
  char signature;
  bool owned_by_interpreter;
  bool accepted;
};

const HeaderCase header_cases[] = {
    {'M', true, true},   {'M', false, true}, {'Z', true, true},    {'Z', false, false},
    {'m', false, false}, {'\0', true, true}, {'\0', false, false},
};

// The same test applies to the header in front of the PSP and, when the
// environment word is 0, to the header behind the PSP's block.
TEST(EnvLocate, HeadersAreAcceptedBySignatureMOrByTheInterpreterAsOwner) {
  for (bool behind : {false, true}) {
    for (const HeaderCase& c : header_cases) {
      SCOPED_TRACE(std::string(behind ? "header behind the PSP's block" : "header of the PSP") +
                   ", signature " + std::to_string(int{c.signature}) +
                   (c.owned_by_interpreter ? ", owned by the interpreter" : ", other owner"));
      DosImage image = I::image("|", 0);
      const std::uint16_t header = behind ? I::environment - 1 : I::psp - 1;
      const std::uint16_t paragraphs = behind ? I::environment_paragraphs : I::psp_paragraphs;
      image.arena(header, c.signature, c.owned_by_interpreter ? I::psp : 0x0BAD, paragraphs);
      const EnvBlock* block = locate(image.bytes());
      if (c.accepted) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->segment, I::environment);
      } else {
        EXPECT_EQ(block, nullptr);
      }
    }
  }
}

TEST(EnvLocate, TheSizeIsTheParagraphCountTimes16In16Bits) {
  for (auto [paragraphs, size] : {std::pair<std::uint16_t, std::uint16_t>{0x0001, 16},
                                  {0x0FFF, 0xFFF0},
                                  {0x1000, 0},
                                  {0x1001, 16}}) {
    SCOPED_TRACE(paragraphs);
    DosImage image = I::image("|");
    image.arena(I::environment - 1, 'M', I::psp, paragraphs);
    std::string bytes = image.bytes();
    bytes.resize(0x20000, '\0');  // room for the largest block
    const EnvBlock* block = locate(bytes);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size, size);
  }
}

struct OutsideCase {
  const char* label;
  std::string bytes;
};

std::string truncated(const DosImage& image, std::size_t length) {
  return image.bytes().substr(0, length);
}

TEST(EnvLocate, StructuresOrBlocksNotWhollyInMemoryAreNotLocated) {
  DosImage far_psp = I::image("|");
  far_psp.vector(0x2E, 0, 0x7000);
  DosImage far_environment = I::image("|", 0x0900);
  DosImage long_psp_block = I::image("|", 0);
  long_psp_block.arena(I::psp - 1, 'M', I::psp, 0x0700);  // next header at the memory's end

  const OutsideCase cases[] = {
      {"the vector's segment word is cut off", truncated(I::image("|"), 0xBB)},
      {"the PSP lies beyond the memory", far_psp.bytes()},
      {"the PSP's environment word is cut off", truncated(I::image("|"), I::psp * 16 + 0x2D)},
      {"the environment's header lies beyond the memory", far_environment.bytes()},
      {"the header behind the PSP's block lies beyond the memory", long_psp_block.bytes()},
      {"the block's last byte is cut off", truncated(I::image("|"), I::environment_address + 127)},
  };
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(locate(c.bytes), nullptr);
  }
  // A block ending exactly at the memory's end is inside.
  EXPECT_NE(locate(truncated(I::image("|"), I::environment_address + 128)), nullptr);
}

TEST(EnvLocate, EachLocateClearsTheDescriptorFirst) {
  const EnvBlock* found = locate(I::image("|").bytes());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(locate(std::string(16, '\0')), nullptr);
  EXPECT_EQ(found->segment, 0);
  EXPECT_EQ(found->size, 0);
}

}  // namespace
}  // namespace quill::env::test
