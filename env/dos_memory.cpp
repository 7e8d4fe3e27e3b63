/*
 * Turns a paragraph and offset into an absolute address, tests the whole range against extent(),
 * and only then calls the derived class's load or store. The short-circuit order of those tests is
 * what keeps a range outside the memory from reaching them.
 */
#include "env/dos_memory.h"

namespace quill::env {

namespace {
std::size_t absolute(std::uint16_t paragraph, std::size_t offset) {
  // Widened before multiplying, so FFFF:FFFF gives 0x10FFEF instead of wrapping at 16 bits.
  return std::size_t{paragraph} * 16 + offset;
}
}  // namespace

bool DosMemory::inside(std::size_t address, std::size_t length) const {
  const std::size_t available = extent();
  // Compares with the room left because address + length could overflow. With an extent of 100,
  // address 98 accepts length 2 and refuses 3.
  return address <= available && length <= available - address;
}

std::optional<std::uint8_t> DosMemory::read_byte(std::uint16_t paragraph,
                                                 std::uint16_t offset) const {
  char byte = 0;
  const std::size_t address = absolute(paragraph, offset);
  if (!inside(address, 1) || !load(address, std::span<char>(&byte, 1))) return std::nullopt;
  return static_cast<std::uint8_t>(byte);
}

std::optional<std::uint16_t> DosMemory::read_word(std::uint16_t paragraph,
                                                  std::uint16_t offset) const {
  return read_absolute_word(absolute(paragraph, offset));
}

std::optional<std::uint16_t> DosMemory::read_absolute_word(std::uint32_t address) const {
  char bytes[2] = {};
  if (!inside(address, 2) || !load(address, bytes)) return std::nullopt;
  // The unsigned casts prevent sign extension of bytes from 0x80 up. Bytes 34 12 (hex) give
  // 0x1234.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) |
                                    static_cast<unsigned char>(bytes[1]) << 8);
}

bool DosMemory::holds(std::uint16_t paragraph, std::size_t length) const {
  return inside(absolute(paragraph, 0), length);
}

bool DosMemory::read_bytes(std::uint16_t paragraph, std::span<char> out) const {
  const std::size_t address = absolute(paragraph, 0);
  return inside(address, out.size()) && load(address, out);
}

bool DosMemory::write_bytes(std::uint16_t paragraph, std::size_t offset,
                            std::span<const char> bytes) {
  const std::size_t start = absolute(paragraph, 0);
  // The first test keeps start + offset from overflowing.
  if (!inside(start, offset) || !inside(start + offset, bytes.size())) return false;
  return store(start + offset, bytes);
}

}  // namespace quill::env
