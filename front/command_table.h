// The command words: one table that resolution, argument counts, dispatch
// and the apply command's scripts all read.
#pragma once

#include <cstdint>

#include "profile/write_mode.h"

namespace quill::front {

using CommandCode = std::uint8_t;

namespace command {
inline constexpr CommandCode read = 0;
inline constexpr CommandCode read_section = 1;
inline constexpr CommandCode write = 2;
inline constexpr CommandCode write_quoted = 3;
inline constexpr CommandCode write_blind = 4;
inline constexpr CommandCode write_comment = 5;
inline constexpr CommandCode delete_key = 6;
inline constexpr CommandCode insert = 7;
inline constexpr CommandCode prepend = 8;
inline constexpr CommandCode append = 9;
inline constexpr CommandCode help = 10;
inline constexpr CommandCode version = 11;
inline constexpr CommandCode delete_section = 12;
inline constexpr CommandCode write_pair = 13;
inline constexpr CommandCode delete_pair = 14;
inline constexpr CommandCode comment_pair = 15;
inline constexpr CommandCode clean_up = 16;
inline constexpr CommandCode merge = 17;
inline constexpr CommandCode read_to_environment = 18;
inline constexpr CommandCode list_sections = 19;
inline constexpr CommandCode list_keys = 20;
inline constexpr CommandCode uncomment = 21;
inline constexpr CommandCode uncomment_pair = 22;
inline constexpr CommandCode apply = 23;
inline constexpr CommandCode rename_section = 24;
inline constexpr CommandCode rename_key = 25;
inline constexpr CommandCode read_all = 26;
inline constexpr CommandCode exists = 27;
inline constexpr CommandCode export_section = 28;
}  // namespace command

// What a command does with its arguments.
enum class Action : std::uint8_t {
  read,
  read_section,
  list_sections,
  list_keys,
  read_to_environment,
  read_all,
  exists,
  export_section,
  edit,  // one write to the profile in the row's mode
  clean_up,
  merge,
  apply,
  help,
  version,
};

struct CommandEntry {
  CommandCode code;
  char letter;  // short form; a blank where the command has none
  const char* name;
  // The arguments the command takes after its word: file, section, key,
  // value in this order, as many as it needs. Words beyond them are not used.
  std::int16_t min_args;
  Action action;
  // For an edit: the write mode. The write is given the section, the key
  // when the command takes three arguments and the value when it takes four.
  profile::Mode mode;
  // Arguments the command may take beyond min_args; more are not used.
  std::int16_t optional_args = 0;
};

// The most arguments the command uses.
constexpr int max_args(const CommandEntry& row) { return row.min_args + row.optional_args; }

// The commands that may change a file.
constexpr bool changes_a_file(const CommandEntry& row) {
  return row.action == Action::edit || row.action == Action::clean_up ||
         row.action == Action::merge || row.action == Action::apply;
}

inline constexpr int command_count = 31;
extern const CommandEntry command_table[command_count];

struct Resolution {
  const CommandEntry* entry;  // null when no row matches
  bool short_form;
  const char* compared;  // the word after its prefix was dropped
};

// Resolves a command word: an optional '-' or '/' prefix, then a short form
// (at most two characters, first letter compared exactly) or a long form
// (one more character dropped after a prefix, compared ignoring ASCII case).
Resolution resolve_command(const char* word);

}  // namespace quill::front
