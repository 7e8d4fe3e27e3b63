// The environment block of the resident command interpreter (the program whose
// execute-command service sits at interrupt 0x2E): locating it in DOS memory
// and setting, replacing or removing one variable in it in place, so that the
// change outlives this program.
//
// The env_ functions take NUL-terminated strings, a null address meaning
// absent, and report success as a non-zero result. Apart from the result they
// print only the search line: the entry found, or an empty line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "dos_memory.h"

namespace quill::env {

// The located block: its first paragraph (0 when none is located) and its
// capacity in bytes.
struct EnvBlock {
  std::uint16_t segment = 0;
  std::uint16_t size = 0;
};

// --- The operations as the library's callers have them. They reach the
// host's DOS memory, the image named by QUILL_DOS_MEMORY, opened afresh by
// each call (the program itself is handed a ParentEnvironment instead).

// Clears the one descriptor, locates the interpreter's block and fills the
// descriptor in. Returns its address, or null (the descriptor then holds 0 and
// 0) when no block is found or the block does not lie wholly in memory.
EnvBlock* env_locate_block();

// Searches the list in the size bytes at block for the first entry beginning
// with key, and writes that entry (or an empty line when none matches) and a
// newline to standard output. Returns where the search stopped: the matching
// entry, or the terminating NUL. Returns null and prints nothing when block or
// key is absent or the list is not terminated inside the size bytes.
char* env_find_variable(char* block, std::uint16_t size, const char* key);

// Sets name to value in the block that block describes (replacing an entry
// moves it to the end of the list); an empty value removes the variable.
// Returns 1 when done, 0 when nothing was changed: block absent or not
// located, name or value absent, the block unreachable or its list not
// terminated (nothing printed), or the new list would not fit (the search line
// has been printed).
std::int16_t env_set_variable(const EnvBlock* block, const char* name, const char* value);

// Locates the block, upper-cases name in place (ASCII letters only) and sets
// it to value. The outcome is not reported.
void env_set_parent_variable(char* name, const char* value);

// Looks name (upper-cased in a private copy) up in the block and copies its
// value into buffer, at most size - 1 bytes and a NUL. Prints the search line
// twice and a summary line. Returns 1 when found, else 0; 0 without touching
// buffer when name is absent, empty or longer than 255 characters or buffer
// is absent. buffer is never written when size is below 1.
std::int16_t env_get_variable(const char* name, char* buffer, std::int16_t size);

// --- The same operations over a given memory, for callers (and tests) that
// bring their own. The descriptor filled in is the same one as above.

EnvBlock* locate_block(const DosMemory& memory);
std::int16_t set_variable(DosMemory& memory, const EnvBlock* block, const char* name,
                          const char* value);
void set_parent_variable(DosMemory& memory, char* name, const char* value);
std::int16_t get_variable(const DosMemory& memory, const char* name, char* buffer,
                          std::int16_t size);

// The parent environment as a command changes it: the interpreter's block
// in the DOS memory it was given. Each kind of host memory is a type behind
// this interface; tests bring their own.
class ParentEnvironment {
 public:
  virtual ~ParentEnvironment() = default;
  // As env_set_parent_variable: name upper-cased, then set to value.
  virtual void set_variable(std::string name, const char* value) = 0;
};

// The environment in the memory held by the image file named (none: no
// memory, so nothing is set), opened afresh by each change.
class ImageParentEnvironment final : public ParentEnvironment {
 public:
  explicit ImageParentEnvironment(std::optional<std::string> image_path)
      : image_path_(std::move(image_path)) {}
  void set_variable(std::string name, const char* value) override;

 private:
  std::optional<std::string> image_path_;
};

// The list steps of env_set_variable over a plain byte area (the block's
// bytes): search and print, test the room, edit. Same result as above.
std::int16_t set_list_variable(std::span<char> area, const char* name, const char* value);

}  // namespace quill::env

// The front end calls these unqualified from its own namespace.
using quill::env::env_find_variable;
using quill::env::env_get_variable;
using quill::env::env_locate_block;
using quill::env::env_set_parent_variable;
using quill::env::env_set_variable;
using quill::env::EnvBlock;
