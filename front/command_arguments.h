// The words that follow a command word, by the part each plays, and the edit
// a command of the table makes of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "front/command_table.h"
#include "profile/edits/edit_batch.h"

namespace quill::front {

// Each word as it came, of any bytes: a word from a response file, a script
// or standard input may hold a NUL byte (as its last byte; see where each
// is read), which every command refuses where it uses the word.
struct CommandArguments {
  std::optional<std::string> file;     // the profile; for merge the target
  std::optional<std::string> section;  // for merge the source, for apply the script
  std::optional<std::string> key;      // for export_section the prefix
  std::optional<std::string> value;    // for read_to_environment the variable's name

  const std::optional<std::string>& target() const { return file; }
  const std::optional<std::string>& source() const { return section; }
  const std::optional<std::string>& script() const { return section; }
  const std::optional<std::string>& variable() const { return value; }
  const std::optional<std::string>& prefix() const { return key; }
};

// Names the words in order: file, section, key, value; later words are
// not named.
CommandArguments name_arguments(const std::vector<std::string>& words);

// The edit an editing row makes with these arguments, as the command alone
// makes it: the section, the key when the row takes three arguments, the
// value when it takes four.
profile::Edit edit_of(const CommandEntry& row, const CommandArguments& arguments);

// The name of the word the command uses as argument i (0 for the file),
// as messages call it: "the file name", "the key", ...
const char* argument_name(const CommandEntry& row, int i);

}  // namespace quill::front
