// Real-mode DOS memory as the environment code reaches it: bytes addressed by
// paragraph and offset (absolute address 16 * paragraph + offset), words
// little-endian. Every access is tested against the memory actually available;
// an access that does not lie wholly inside it reads nothing and writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quill::env {

class DosMemory {
 public:
  virtual ~DosMemory() = default;

  // The byte or word at paragraph:offset; empty when it lies outside the memory.
  std::optional<std::uint8_t> read_byte(std::uint16_t paragraph, std::uint16_t offset) const;
  std::optional<std::uint16_t> read_word(std::uint16_t paragraph, std::uint16_t offset) const;

  // The word at an absolute address (the interrupt vectors are read this way).
  std::optional<std::uint16_t> read_absolute_word(std::uint32_t address) const;

  // Whether length bytes from the start of paragraph lie inside the memory.
  bool holds(std::uint16_t paragraph, std::size_t length) const;

  // Copies out.size() bytes from the start of paragraph; false, with out
  // unspecified, when they do not all lie inside the memory or cannot be read.
  bool read_bytes(std::uint16_t paragraph, std::span<char> out) const;

  // Writes bytes at offset of paragraph. False when any of them would lie
  // outside the memory; then nothing is written.
  bool write_bytes(std::uint16_t paragraph, std::size_t offset, std::span<const char> bytes);

  // Bytes available from absolute address 0.
  virtual std::size_t extent() const = 0;

 protected:
  // Raw access for the implementations; the range is already known to lie
  // inside [0, extent()).
  virtual bool load(std::size_t address, std::span<char> out) const = 0;
  virtual bool store(std::size_t address, std::span<const char> bytes) = 0;

 private:
  bool inside(std::size_t address, std::size_t length) const;
};

// The memory of a host that exposes none: every access is refused.
class AbsentMemory final : public DosMemory {
 public:
  std::size_t extent() const override { return 0; }

 protected:
  bool load(std::size_t, std::span<char>) const override { return false; }
  bool store(std::size_t, std::span<const char>) override { return false; }
};

}  // namespace quill::env
