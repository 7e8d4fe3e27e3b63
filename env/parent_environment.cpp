/*
 * Finds the command interpreter's environment block by following interrupt vector 0x2E to its
 * program segment prefix, then reads or edits the list held there. Lookups and edits through
 * DosMemory work on a copy of the block, and an edit writes back just the bytes that differ. Each
 * locate overwrites one shared descriptor, so a pointer from an earlier locate shows the latest
 * result. The env_ functions that need DOS memory open it anew for each call.
 */
#include "env/parent_environment.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "env/env_list.h"
#include "env/memory_image.h"
#include "platform/console.h"

namespace quill::env {

namespace {

// The segment word of interrupt vector 0x2E (offset word first, then segment).
constexpr std::uint32_t interpreter_vector_segment = 4 * 0x2E + 2;
// The environment segment word in a program segment prefix.
constexpr std::uint16_t psp_environment_word = 0x2C;
// Arena header fields: signature byte, owner word, size word in paragraphs.
constexpr std::uint16_t arena_signature = 0;
constexpr std::uint16_t arena_owner = 1;
constexpr std::uint16_t arena_size = 3;
// DOS marks the last block of the chain with 'Z' instead; such a header passes only through the
// owner test.
constexpr std::uint8_t arena_signature_more = 'M';

constexpr std::size_t longest_lookup_name = 255;

// The one descriptor that every locate clears and fills again.
EnvBlock located;

// A header counts as an arena header of the interpreter's memory when it
// carries the 'M' signature or, failing that, names the interpreter as owner.
bool header_accepted(const DosMemory& memory, std::uint16_t header, std::uint16_t psp) {
  std::optional<std::uint8_t> signature = memory.read_byte(header, arena_signature);
  std::optional<std::uint16_t> owner = memory.read_word(header, arena_owner);
  return signature && owner && (*signature == arena_signature_more || *owner == psp);
}

// Example for an environment word of 0: with the prefix at 0x0100 and an arena size of 0x20
// paragraphs, the next header is at 0x0120 and the environment starts at 0x0121. Its size is then
// read from the header one paragraph below it.
std::optional<EnvBlock> find_block(const DosMemory& memory) {
  std::optional<std::uint16_t> psp = memory.read_absolute_word(interpreter_vector_segment);
  if (!psp) return std::nullopt;
  // Paragraph arithmetic is done in 16 bits, as real-mode segments are.
  const auto psp_header = static_cast<std::uint16_t>(*psp - 1);
  if (!header_accepted(memory, psp_header, *psp)) return std::nullopt;

  std::optional<std::uint16_t> environment = memory.read_word(*psp, psp_environment_word);
  if (!environment) return std::nullopt;
  std::uint16_t segment = *environment;
  if (segment == 0) {
    // No environment recorded: the interpreter keeps it in the block directly
    // behind its own.
    std::optional<std::uint16_t> psp_paragraphs = memory.read_word(psp_header, arena_size);
    if (!psp_paragraphs) return std::nullopt;
    const auto next_header = static_cast<std::uint16_t>(*psp + *psp_paragraphs);
    if (!header_accepted(memory, next_header, *psp)) return std::nullopt;
    segment = static_cast<std::uint16_t>(next_header + 1);
    // A next header at 0xFFFF wraps to segment 0, the value that stands for no block.
    if (segment == 0) return std::nullopt;
  }
  std::optional<std::uint16_t> paragraphs =
      memory.read_word(static_cast<std::uint16_t>(segment - 1), arena_size);
  if (!paragraphs) return std::nullopt;
  EnvBlock block{segment, static_cast<std::uint16_t>(*paragraphs * 16)};
  if (!memory.holds(block.segment, block.size)) return std::nullopt;
  return block;
}

// Changes the caller's text in place, and only a to z; other bytes stay as they are, whatever the
// locale.
void upper_case(char* text) {
  for (; *text != '\0'; ++text)
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// The text of the entry where the search stopped: empty at the terminating NUL.
std::string_view stop_text(std::span<const char> area, const ListSearch& found) {
  if (!found.matched) return {};
  // Leaves out the entry's NUL: a stop of 10 and an entry_end of 18 give 7 characters. The view
  // points into area, so it must be used before the list is edited.
  return {area.data() + found.stop, found.entry_end - found.stop - 1};
}

void write_line(std::string_view text) {
  platform::write_output(text);
  platform::write_output("\n");
}

// The block's bytes, copied out of memory; empty when it cannot be reached.
std::optional<std::vector<char>> read_block(const DosMemory& memory, const EnvBlock& block) {
  std::vector<char> bytes(block.size);
  if (!memory.read_bytes(block.segment, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace

EnvBlock* locate_block(const DosMemory& memory) {
  // Cleared first, so after a failed locate a pointer kept from an earlier one shows segment 0,
  // which set_variable refuses.
  located = {};
  std::optional<EnvBlock> found = find_block(memory);
  if (!found) return nullptr;
  located = *found;
  return &located;
}

// The key is matched as a bare prefix: "PA" finds "PATH=...", so a caller wanting a whole name
// includes the '='. Without a match the result points at the terminating NUL; null means a null
// argument or an unterminated list.
char* env_find_variable(char* block, std::uint16_t size, const char* key) {
  if (block == nullptr || key == nullptr) return nullptr;
  std::span<const char> area(block, size);
  std::optional<ListSearch> found = search_list(area, key);
  if (!found) return nullptr;
  write_line(stop_text(area, *found));
  return block + found->stop;
}

std::int16_t set_list_variable(std::span<char> area, const char* name, const char* value) {
  if (name == nullptr || value == nullptr) return 0;
  try {
    // The '=' keeps the name PATH from matching an entry PATHEXT=...
    const std::string key = std::string(name) + '=';
    std::optional<ListSearch> found = search_list(area, key);
    if (!found) return 0;
    // The old entry is written out before the edit, which may move or overwrite the bytes it is
    // viewed in.
    write_line(stop_text(area, *found));
    // An empty value deletes the variable, and deleting one that is not there also returns 1.
    return edit_list(area, *found, name, value) ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::int16_t set_variable(DosMemory& memory, const EnvBlock* block, const char* name,
                          const char* value) {
  if (block == nullptr || block->segment == 0 || name == nullptr || value == nullptr) return 0;
  try {
    std::optional<std::vector<char>> bytes = read_block(memory, *block);
    if (!bytes) return 0;
    // A second copy, since the edit works in place and the comparison below needs the old bytes.
    const std::vector<char> before = *bytes;
    if (set_list_variable(*bytes, name, value) == 0) return 0;

    // Write back only the span of bytes that changed, so nothing else in the
    // interpreter's memory is touched.
    auto first = std::mismatch(before.begin(), before.end(), bytes->begin()).first;
    // Nothing differs, for example when the last entry is set to the value it already has; this is
    // success without a write.
    if (first == before.end()) return 1;
    // Comparing from the back gives one past the last changed byte. In a list of A=1 and B=2,
    // setting B to 3 changes only byte 6, so offset is 6 and length is 1.
    auto last = std::mismatch(before.rbegin(), before.rend(), bytes->rbegin()).first.base();
    const auto offset = static_cast<std::size_t>(first - before.begin());
    const auto length = static_cast<std::size_t>(last - first);
    return memory.write_bytes(block->segment, offset,
                              std::span<const char>(bytes->data() + offset, length))
               ? 1
               : 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// The name is upper-cased in the caller's own buffer, which must be writable; the value keeps its
// case. The outcome is not reported.
void set_parent_variable(DosMemory& memory, char* name, const char* value) {
  EnvBlock* block = locate_block(memory);
  if (name != nullptr) upper_case(name);
  set_variable(memory, block, name, value);
}

std::int16_t get_variable(const DosMemory& memory, const char* name, char* buffer,
                          std::int16_t size) {
  EnvBlock* block = locate_block(memory);
  if (name == nullptr || *name == '\0' || buffer == nullptr) return 0;
  // The count stops at 256, which means too long. An accepted name has at most 255 bytes, so it
  // and its NUL fit into upper.
  const std::size_t name_length = strnlen(name, longest_lookup_name + 1);
  if (name_length > longest_lookup_name) return 0;
  char upper[longest_lookup_name + 1];
  std::memcpy(upper, name, name_length + 1);
  upper_case(upper);

  // From here on a failed lookup leaves an empty string; the refusals above leave the buffer
  // untouched.
  if (size >= 1) buffer[0] = '\0';
  if (block == nullptr) return 0;
  try {
    std::optional<std::vector<char>> bytes = read_block(memory, *block);
    if (!bytes) return 0;
    const std::string key = std::string(upper) + '=';
    std::optional<ListSearch> found = search_list(*bytes, key);
    if (!found) return 0;
    const std::string_view entry = stop_text(*bytes, *found);
    write_line(entry);
    write_line(entry);
    write_line("Env: " + std::to_string(block->segment) + ":" + std::to_string(block->size) +
               " name=" + upper + ", bufSize=" + std::to_string(size) +
               " ptr=" + std::string(entry));
    if (!found->matched) return 0;

    // The value starts behind the first '=', so an entry A=B=C yields "B=C".
    const std::string_view value = entry.substr(entry.find('=') + 1);
    if (size >= 1) {
      // A value too long for the buffer is cut and still returns 1: with size 4, HELLO becomes
      // "HEL" and a NUL.
      const std::size_t copied = std::min(value.size(), static_cast<std::size_t>(size) - 1);
      std::memcpy(buffer, value.data(), copied);
      buffer[copied] = '\0';
    }
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

void ImageParentEnvironment::set_variable(std::string name, const char* value) {
  // name is this function's own copy, so the upper-casing does not reach the caller's string.
  set_parent_variable(*open_memory(image_path_), name.data(), value);
}

// The memory object is gone when this returns; the result stays valid because it points at the
// shared descriptor.
EnvBlock* env_locate_block() { return locate_block(*open_host_memory()); }

std::int16_t env_set_variable(const EnvBlock* block, const char* name, const char* value) {
  // Tested here as well, so a call that must fail does not open the image file.
  if (block == nullptr || block->segment == 0 || name == nullptr || value == nullptr) return 0;
  return set_variable(*open_host_memory(), block, name, value);
}

void env_set_parent_variable(char* name, const char* value) {
  set_parent_variable(*open_host_memory(), name, value);
}

std::int16_t env_get_variable(const char* name, char* buffer, std::int16_t size) {
  return get_variable(*open_host_memory(), name, buffer, size);
}

}  // namespace quill::env
