// Locating the interpreter's environment block in an arbitrary 1 MiB memory
// image, then setting, looking up and setting as the parent's variable there.
// Checked: no access reaches outside the memory (the image aborts on one),
// a located block lies wholly inside it, every write stays inside the block
// located for it, and a set edits the block's bytes exactly as the list
// operation edits a copy of them.
//
// Input: name and value (each a length byte and bytes), a buffer size byte
// (signed) for the lookup, then patches of the image, which starts as zeros:
// a 20-bit address (3 bytes, big-endian), a length byte and that many bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "env/parent_environment.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/image_memory.h"
#include "fuzz/scratch_file.h"

namespace {

using namespace quill::fuzz;
using quill::env::EnvBlock;

constexpr std::size_t memory_size = 1u << 20;

// The image, built again for each input in one buffer kept for the run.
std::string& build_image(FuzzInput& input) {
  static std::string image(memory_size, '\0');
  std::fill(image.begin(), image.end(), '\0');
  while (!input.empty()) {
    std::size_t address = std::size_t{input.take_byte()} << 16;
    address |= std::size_t{input.take_byte()} << 8;
    address = (address | input.take_byte()) & (memory_size - 1);
    const std::string bytes = input.take_counted();
    const std::size_t n = std::min(bytes.size(), memory_size - address);
    image.replace(address, n, bytes, 0, n);
  }
  return image;
}

// The block located now, by value; segment 0 when none.
EnvBlock locate(const ImageMemory& memory) {
  EnvBlock* block = quill::env::locate_block(memory);
  if (block == nullptr) return {};
  check(block->segment != 0, "a located block has a segment");
  check(std::size_t{block->segment} * 16 + block->size <= memory.extent(),
        "a located block lies inside the memory");
  return *block;
}

void check_writes_inside(const ImageMemory& memory, const EnvBlock& block) {
  if (!memory.written()) return;
  const std::size_t start = std::size_t{block.segment} * 16;
  check(block.segment != 0 && memory.first_written() >= start &&
            memory.end_written() <= start + block.size,
        "writes stay inside the located block");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::string name = input.take_text();
  const std::string value = input.take_text();
  const auto lookup_size = static_cast<std::int16_t>(static_cast<std::int8_t>(input.take_byte()));
  ImageMemory memory(build_image(input));

  // A set, checked against the list operation on a copy of the block.
  const EnvBlock block = locate(memory);
  std::string expected;
  if (block.segment != 0) {
    expected = memory.bytes().substr(std::size_t{block.segment} * 16, block.size);
    quill::env::set_list_variable(expected, name.c_str(), value.c_str());
  }
  const std::int16_t result = quill::env::set_variable(
      memory, block.segment != 0 ? &block : nullptr, name.c_str(), value.c_str());
  check_writes_inside(memory, block);
  if (result == 0) {
    check(!memory.written(), "a refused set changes nothing");
  } else {
    check(memory.bytes().substr(std::size_t{block.segment} * 16, block.size) == expected,
          "a set edits the block as the list operation does");
  }

  // A lookup into a buffer of exactly its size; it writes no memory.
  memory.forget_writes();
  {
    const std::size_t n = lookup_size > 0 ? static_cast<std::size_t>(lookup_size) : 0;
    std::unique_ptr<char[]> buffer(new char[n]);
    const std::int16_t found = quill::env::get_variable(memory, name.c_str(), buffer.get(), lookup_size);
    if (found == 1 && n > 0) check(strnlen(buffer.get(), n) < n, "a found value is terminated");
  }
  check(!memory.written(), "a lookup writes no memory");

  // The parent's variable: the name upper-cased, set in the block located now.
  memory.forget_writes();
  const EnvBlock parent_block = locate(memory);
  std::string upper = name;
  quill::env::set_parent_variable(memory, upper.data(), value.c_str());
  check_writes_inside(memory, parent_block);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    check(upper[i] == (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c),
          "the name is upper-cased in place, ASCII letters only");
  }
  return 0;
}
