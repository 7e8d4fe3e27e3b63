// The DosMemory contract, run against the in-memory fake and the memory image
// file alike, and the opening of the image that QUILL_DOS_MEMORY names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "env/memory_image.h"
#include "env_test_support.h"
#include "support/run_program.h"

namespace quill::env::test {
namespace {

// 64 bytes of memory, byte k holding k.
std::string counting_bytes() {
  // 64 bytes are four paragraphs of 16, so paragraph 3 is the last one inside and paragraph 4
  // begins exactly at the end.
  std::string bytes(64, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k);
  return bytes;
}

// A backing pairs the memory under test with bytes(), a second view of its contents that doesn't
// go through the DosMemory reads.
class FakeBacking {
 public:
  explicit FakeBacking(std::string bytes) : memory_(std::move(bytes)) {}
  DosMemory& memory() { return memory_; }
  std::string bytes() const { return memory_.bytes(); }

 private:
  FakeMemory memory_;
};

class ImageBacking {
 public:
  explicit ImageBacking(const std::string& bytes) : path_(dir_.file("memory.img")) {
    // The file has to exist with its full contents before open, which gives null for a missing
    // one.
    quill::test::write_file(path_, bytes);
    image_ = MemoryImage::open(path_.c_str());
  }
  DosMemory& memory() { return *image_; }
  // Read back from disk while the image is still open, so a write counts only once it has reached
  // the file.
  std::string bytes() const { return quill::test::read_file(path_); }

 private:
  // The order of these members matters: path_ is made from dir_, and image_, declared last, is
  // destroyed before the directory object.
  quill::test::TempDir dir_;
  std::string path_;
  std::unique_ptr<MemoryImage> image_;
};

// Each test gets a fresh backing, so what one test writes is not seen by the next.
template <typename Backing>
class EnvMemory : public testing::Test {
 protected:
  Backing backing_{counting_bytes()};
  DosMemory& memory() { return backing_.memory(); }
};

using Backings = testing::Types<FakeBacking, ImageBacking>;
TYPED_TEST_SUITE(EnvMemory, Backings);

TYPED_TEST(EnvMemory, AddressesAreSixteenTimesTheParagraphPlusTheOffset) {
  DosMemory& m = this->memory();
  EXPECT_EQ(m.extent(), 64u);
  EXPECT_EQ(m.read_byte(0, 0), std::optional<std::uint8_t>(0));
  // 1 * 16 + 2 = 18, and byte 18 holds 18.
  EXPECT_EQ(m.read_byte(1, 2), std::optional<std::uint8_t>(18));
  EXPECT_EQ(m.read_byte(0, 0x21), std::optional<std::uint8_t>(33));
  EXPECT_EQ(m.read_byte(3, 15), std::optional<std::uint8_t>(63));
  EXPECT_EQ(m.read_word(2, 1), std::optional<std::uint16_t>(0x2221));  // little-endian
  EXPECT_EQ(m.read_absolute_word(10), std::optional<std::uint16_t>(0x0B0A));
  // The string's size sets how much is read: here 48 to 63, the whole last paragraph.
  std::string block(16, '\0');
  EXPECT_TRUE(m.read_bytes(3, block));
  EXPECT_EQ(block, counting_bytes().substr(48));
}

TYPED_TEST(EnvMemory, ReadsOutsideTheMemoryGiveNothing) {
  DosMemory& m = this->memory();
  EXPECT_EQ(m.read_byte(4, 0), std::nullopt);
  // 0xFFFF * 16 + 0xFFFF = 0x10FFEF, the highest address a paragraph and a 16-bit offset can form.
  EXPECT_EQ(m.read_byte(0xFFFF, 0xFFFF), std::nullopt);
  EXPECT_EQ(m.read_word(3, 15), std::nullopt);  // its high byte would be byte 64
  EXPECT_EQ(m.read_absolute_word(63), std::nullopt);
  std::string block(17, '\0');
  EXPECT_FALSE(m.read_bytes(3, block));
  EXPECT_TRUE(m.holds(3, 16));
  // An empty range may start right at the end (64), but not beyond it (paragraph 5 is address 80).
  EXPECT_TRUE(m.holds(4, 0));
  EXPECT_FALSE(m.holds(3, 17));
  EXPECT_FALSE(m.holds(5, 0));
}

TYPED_TEST(EnvMemory, WritesChangeExactlyTheirBytesAndNeverReachPastTheEnd) {
  DosMemory& m = this->memory();
  EXPECT_TRUE(m.write_bytes(1, 2, std::string("xy")));
  std::string expected = counting_bytes();
  expected[18] = 'x';
  expected[19] = 'y';
  EXPECT_EQ(this->backing_.bytes(), expected);

  // Refused as a whole: byte 63 is inside, yet it must keep its value too.
  EXPECT_FALSE(m.write_bytes(3, 15, std::string("ab")));  // would cover byte 64
  EXPECT_FALSE(m.write_bytes(0, 64, std::string("a")));
  // Address plus length wraps round to 0 here, so a bounds check on the plain sum would let it
  // through.
  EXPECT_FALSE(m.write_bytes(0, std::size_t(-1), std::string("a")));
  EXPECT_FALSE(m.write_bytes(0xFFFF, 0, std::string("a")));
  EXPECT_EQ(this->backing_.bytes(), expected);  // same bytes, same size
}

class EnvHostMemory : public MemoryVariableKept {
 protected:
  quill::test::TempDir dir_;
};

TEST_F(EnvHostMemory, TheNamedFileIsTheMemory) {
  const std::string path = dir_.file("memory.img");
  quill::test::write_file(path, counting_bytes());
  quill::test::set_environment(memory_image_variable, path.c_str());
  std::unique_ptr<DosMemory> memory = open_host_memory();
  EXPECT_EQ(memory->extent(), 64u);
  EXPECT_EQ(memory->read_byte(2, 5), std::optional<std::uint8_t>(37));
}

TEST_F(EnvHostMemory, WithoutAnOpenableFileThereIsNoMemory) {
  const std::string missing = dir_.file("missing.img");
  // Unset, empty, missing and a directory; the cast lets the list's element type be deduced
  // despite the null.
  for (const char* value :
       {static_cast<const char*>(nullptr), "", missing.c_str(), dir_.path().c_str()}) {
    SCOPED_TRACE(value ? value : "(not set)");
    if (value)
      quill::test::set_environment(memory_image_variable, value);
    else
      quill::test::set_environment(memory_image_variable, std::nullopt);
    // Failure still yields an object, one of extent 0 that refuses reads and writes, whereas
    // MemoryImage::open reports it as null.
    std::unique_ptr<DosMemory> memory = open_host_memory();
    EXPECT_EQ(memory->extent(), 0u);
    EXPECT_EQ(memory->read_byte(0, 0), std::nullopt);
    EXPECT_FALSE(memory->write_bytes(0, 0, std::string("a")));
  }
  EXPECT_EQ(MemoryImage::open(nullptr), nullptr);
  EXPECT_EQ(MemoryImage::open(missing.c_str()), nullptr);
}

}  // namespace
}  // namespace quill::env::test
