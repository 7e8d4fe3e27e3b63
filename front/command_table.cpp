#include "front/command_table.h"

#include <cstring>

#include "profile/text/text_conventions.h"

namespace quill::front {

// A row added without raising command_count does not compile; raising it without a row leaves a
// zeroed entry whose null name the long-form search would compare.
const CommandEntry command_table[command_count] = {
    {command::read, 'r', "read", 3, Action::read, profile::mode_plain},
    {command::write, 'w', "write", 4, Action::edit, profile::mode_plain},
    {command::write_quoted, 'q', "write_quoted", 4, Action::edit, profile::mode_quoted},
    {command::write_blind, 'b', "write_blind", 4, Action::edit, profile::mode_blind},
    {command::write_comment, 'c', "write_comment", 3, Action::edit, profile::mode_comment_key},
    // Without a value, the plain mode deletes the key; without a key, the section.
    {command::delete_key, 'd', "delete", 3, Action::edit, profile::mode_plain},
    {command::delete_key, ' ', "remove", 3, Action::edit, profile::mode_plain},
    {command::insert, 'i', "insert", 4, Action::edit, profile::mode_insert},
    {command::prepend, 'p', "prepend", 4, Action::edit, profile::mode_insert},
    {command::append, 'a', "append", 4, Action::edit, profile::mode_append},
    {command::delete_section, ' ', "delete_section", 2, Action::edit, profile::mode_plain},
    {command::read_section, ' ', "read_section", 2, Action::read_section, profile::mode_plain},
    {command::write_pair, ' ', "write_pair", 4, Action::edit, profile::mode_pair},
    {command::delete_pair, ' ', "delete_pair", 4, Action::edit, profile::mode_delete_pair},
    {command::comment_pair, ' ', "comment_pair", 4, Action::edit, profile::mode_comment_pair},
    {command::clean_up, ' ', "clean_up", 1, Action::clean_up, profile::mode_plain},
    {command::merge, 'm', "merge", 2, Action::merge, profile::mode_plain},
    {command::read_to_environment, 'e', "read_to_environment", 4, Action::read_to_environment, profile::mode_plain},
    {command::help, '?', "help", 0, Action::help, profile::mode_plain},
    {command::help, 'h', "help", 0, Action::help, profile::mode_plain},
    {command::version, 'v', "version", 0, Action::version, profile::mode_plain},
    // Later commands have long forms only: a new letter would turn words
    // that are refused today into commands.
    {command::list_sections, ' ', "list_sections", 1, Action::list_sections, profile::mode_plain},
    {command::list_keys, ' ', "list_keys", 2, Action::list_keys, profile::mode_plain},
    {command::uncomment, ' ', "uncomment", 3, Action::edit, profile::mode_uncomment_key},
    {command::uncomment_pair, ' ', "uncomment_pair", 4, Action::edit, profile::mode_uncomment_pair},
    {command::apply, ' ', "apply", 2, Action::apply, profile::mode_plain},
    // A section rename takes the new name where a key stands, a key rename
    // where a value stands.
    {command::rename_section, ' ', "rename_section", 3, Action::edit, profile::mode_rename_section},
    {command::rename_key, ' ', "rename_key", 4, Action::edit, profile::mode_rename_key},
    {command::read_all, ' ', "read_all", 3, Action::read_all, profile::mode_plain},
    {command::exists, ' ', "exists", 2, Action::exists, profile::mode_plain, 1},
    {command::export_section, ' ', "export_section", 2, Action::export_section, profile::mode_plain, 1},
};

// word must not be null; an empty one counts as a short form and finds no row. The result's
// compared points into word, so word must outlive it.
Resolution resolve_command(const char* word) {
  bool prefixed = word[0] == '-' || word[0] == '/';
  const char* rest = prefixed ? word + 1 : word;
  // The second character is ignored: "-rx" resolves to read just as "r" does.
  if (std::strlen(rest) <= 2) {
    for (const CommandEntry& row : command_table)
      if (row.letter == rest[0]) return {&row, true, rest};
    return {nullptr, true, rest};
  }
  // The dropped character is not checked: "--read" becomes "read", but "-read" becomes "ead" and
  // finds nothing. At least three characters remain here, so the step stays inside the word.
  if (prefixed) ++rest;
  // The first match wins; the two help rows share a name and differ in letter alone, so their
  // order does not matter.
  for (const CommandEntry& row : command_table)
    if (profile::equal_ignoring_ascii_case(row.name, rest)) return {&row, false, rest};
  return {nullptr, false, rest};
}

}  // namespace quill::front
