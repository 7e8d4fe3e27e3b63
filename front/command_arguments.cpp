/*
 * Turns the words behind a command word into named arguments and then into the edit an editing row
 * writes, and words each position for messages.
 */
#include "front/command_arguments.h"

namespace quill::front {

CommandArguments name_arguments(const std::vector<std::string>& words) {
  // A missing word gives nullopt, distinct from a word that is empty.
  auto word = [&](std::size_t i) -> std::optional<std::string> {
    if (i < words.size()) return words[i];
    return std::nullopt;
  };
  return {word(0), word(1), word(2), word(3)};
}

profile::Edit edit_of(const CommandEntry& row, const CommandArguments& arguments) {
  profile::Edit edit;
  edit.mode = row.mode;
  edit.section = arguments.section.value_or("");
  // The row decides, not the words present: a delete (3) given a fourth word leaves value unset,
  // where setting it would make its plain mode write.
  if (row.min_args >= 3) edit.key = arguments.key;
  if (row.min_args >= 4) edit.value = arguments.value;
  return edit;
}

// The row is needed because one position plays several parts.
const char* argument_name(const CommandEntry& row, int i) {
  switch (i) {
    case 0:
      return row.action == Action::merge ? "the target file name" : "the file name";
    case 1:
      if (row.action == Action::merge) return "the source file name";
      if (row.action == Action::apply) return "the script name";
      return "the section name";
    case 2:
      if (row.code == command::rename_section) return "the new section name";
      if (row.action == Action::export_section) return "the prefix";
      return "the key";
    default:
      if (row.code == command::rename_key) return "the new key";
      return row.action == Action::read_to_environment ? "the variable name" : "the value";
  }
}

}  // namespace quill::front
