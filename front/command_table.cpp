#include "front/command_table.h"

#include <cstring>

#include "profile/text_conventions.h"

namespace quill::front {

const CommandEntry command_table[command_count] = {
    {command::read, 'r', "read", 3},
    {command::write, 'w', "write", 4},
    {command::write_quoted, 'q', "write_quoted", 4},
    {command::write_blind, 'b', "write_blind", 4},
    {command::write_comment, 'c', "write_comment", 3},
    {command::delete_key, 'd', "delete", 3},
    {command::delete_key, ' ', "remove", 3},
    {command::insert, 'i', "insert", 4},
    {command::prepend, 'p', "prepend", 4},
    {command::append, 'a', "append", 4},
    {command::delete_section, ' ', "delete_section", 2},
    {command::read_section, ' ', "read_section", 2},
    {command::write_pair, ' ', "write_pair", 4},
    {command::delete_pair, ' ', "delete_pair", 4},
    {command::comment_pair, ' ', "comment_pair", 4},
    {command::clean_up, ' ', "clean_up", 1},
    {command::merge, 'm', "merge", 2},
    {command::read_to_environment, 'e', "read_to_environment", 4},
    {command::help, '?', "help", 0},
    {command::help, 'h', "help", 0},
    {command::version, 'v', "version", 0},
    // Later commands have long forms only: a new letter would turn words
    // that are refused today into commands.
    {command::list_sections, ' ', "list_sections", 1},
    {command::list_keys, ' ', "list_keys", 2},
    {command::uncomment, ' ', "uncomment", 3},
    {command::uncomment_pair, ' ', "uncomment_pair", 4},
    {command::apply, ' ', "apply", 2},
};

Resolution resolve_command(const char* word) {
  bool prefixed = word[0] == '-' || word[0] == '/';
  const char* rest = prefixed ? word + 1 : word;
  if (std::strlen(rest) <= 2) {
    for (const CommandEntry& row : command_table)
      if (row.letter == rest[0]) return {&row, true, rest};
    return {nullptr, true, rest};
  }
  if (prefixed) ++rest;
  for (const CommandEntry& row : command_table)
    if (profile::equal_ignoring_ascii_case(row.name, rest)) return {&row, false, rest};
  return {nullptr, false, rest};
}

}  // namespace quill::front
