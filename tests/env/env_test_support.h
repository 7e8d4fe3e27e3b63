// Helpers for the environment tests: list bytes written with '|' for NUL, a
// builder of real-mode memory images out of the DOS structures, an in-memory
// DosMemory that counts its writes, and standard output captured as text.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "env/dos_memory.h"
#include "env/memory_image.h"
#include "platform/console.h"
#include "support/run_program.h"

namespace quill::env::test {

// Keeps QUILL_DOS_MEMORY as it was around each test, and starts it unset.
class MemoryVariableKept : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv(memory_image_variable)) saved_ = value;
    quill::test::set_environment(memory_image_variable, std::nullopt);
  }
  void TearDown() override {
    if (saved_)
      quill::test::set_environment(memory_image_variable, saved_->c_str());
    else
      quill::test::set_environment(memory_image_variable, std::nullopt);
  }

 private:
  std::optional<std::string> saved_;
};


// "A=1|B=2||" as the bytes A=1 NUL B=2 NUL NUL.
inline std::string nuls(std::string_view text) {
  std::string bytes(text);
  for (char& c : bytes)
    if (c == '|') c = '\0';
  return bytes;
}

// The inverse, so failures print readably.
inline std::string bars(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text)
    if (c == '\0') c = '|';
  return text;
}

// A real-mode memory image built byte by byte. Bytes that would fall outside
// the image are dropped, so structures can be made to straddle its end.
class DosImage {
 public:
  static constexpr char filler = static_cast<char>(0xF6);

  explicit DosImage(std::size_t size) : bytes_(size, filler) {}

  DosImage& byte(std::size_t address, std::uint8_t value) {
    if (address < bytes_.size()) bytes_[address] = static_cast<char>(value);
    return *this;
  }
  DosImage& word(std::size_t address, std::uint16_t value) {
    byte(address, static_cast<std::uint8_t>(value & 0xFF));
    return byte(address + 1, static_cast<std::uint8_t>(value >> 8));
  }
  DosImage& text(std::size_t address, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      byte(address + i, static_cast<std::uint8_t>(text[i]));
    return *this;
  }
  // Interrupt vector n: offset word, then segment word, at 4 * n.
  DosImage& vector(std::uint8_t n, std::uint16_t offset, std::uint16_t segment) {
    word(4u * n, offset);
    return word(4u * n + 2, segment);
  }
  // An arena header in paragraph header: signature, owner, size in paragraphs.
  DosImage& arena(std::uint16_t header, char signature, std::uint16_t owner,
                  std::uint16_t paragraphs) {
    const std::size_t at = std::size_t{header} * 16;
    byte(at, static_cast<std::uint8_t>(signature));
    word(at + 1, owner);
    word(at + 3, paragraphs);
    return text(at + 5, std::string(11, '\0'));
  }
  // A program segment prefix: INT 20h at its start, the environment word at 0x2C.
  DosImage& psp(std::uint16_t segment, std::uint16_t environment) {
    const std::size_t at = std::size_t{segment} * 16;
    byte(at, 0xCD).byte(at + 1, 0x20);
    return word(at + 0x2C, environment);
  }

  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// The interpreter of most tests: PSP at paragraph 0x0100 in a block of 0x40
// paragraphs, its environment of 8 paragraphs (128 bytes) directly behind it
// at 0x0141, a free last block behind that, in 32 KiB of memory.
struct Interpreter {
  static constexpr std::size_t memory_size = 0x8000;
  static constexpr std::uint16_t psp = 0x0100;
  static constexpr std::uint16_t psp_paragraphs = 0x0040;
  static constexpr std::uint16_t environment = 0x0141;
  static constexpr std::uint16_t environment_paragraphs = 0x0008;
  static constexpr std::size_t environment_address = std::size_t{environment} * 16;

  // The image with list (given with '|' for NUL) at the start of the block.
  static DosImage image(std::string_view list, std::uint16_t environment_word = environment) {
    DosImage image(memory_size);
    image.vector(0x2E, 0x0123, psp)
        .arena(psp - 1, 'M', psp, psp_paragraphs)
        .psp(psp, environment_word)
        .arena(environment - 1, 'M', psp, environment_paragraphs)
        .arena(environment + environment_paragraphs, 'Z', 0, 0x0100)
        .text(environment_address, nuls(list));
    return image;
  }
};

// DosMemory over a byte string, counting the writes that reach it.
class FakeMemory final : public DosMemory {
 public:
  explicit FakeMemory(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t extent() const override { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  int stores() const { return stores_; }

 protected:
  bool load(std::size_t address, std::span<char> out) const override {
    // The base class promises an in-range address; fail loudly if it does not.
    EXPECT_LE(address + out.size(), bytes_.size());
    if (address + out.size() > bytes_.size()) return false;
    if (!out.empty()) std::memcpy(out.data(), bytes_.data() + address, out.size());
    return true;
  }
  bool store(std::size_t address, std::span<const char> bytes) override {
    EXPECT_LE(address + bytes.size(), bytes_.size());
    if (address + bytes.size() > bytes_.size()) return false;
    ++stores_;
    if (!bytes.empty()) std::memcpy(bytes_.data() + address, bytes.data(), bytes.size());
    return true;
  }

 private:
  std::string bytes_;
  int stores_ = 0;
};

// Runs body and returns what it wrote to standard output.
template <typename Body>
std::string captured_output(Body body) {
  testing::internal::CaptureStdout();
  body();
  quill::platform::flush_output();
  return testing::internal::GetCapturedStdout();
}

}  // namespace quill::env::test
