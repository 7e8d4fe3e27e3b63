// Variable assignments in the form a shell evaluates: the text that, read by
// the host's shell, sets one variable to a value exactly. Each kind of shell
// is a type behind this interface; the build picks the host's own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quill::platform {

// Why no assignment could be written for a name and a value.
struct AssignmentRefusal {
  enum class Kind {
    empty_name,     // the name is empty
    name_start,     // the name's first byte cannot begin a variable name
    name_byte,      // a later byte of the name cannot stand in a variable name
    value_byte,     // the value holds a byte the shell cannot receive unchanged
    line_too_long,  // the assignment is longer than the shell reads as one line
  };
  Kind kind;
  unsigned char byte = 0;  // the byte refused, for the name and value kinds
  bool operator==(const AssignmentRefusal&) const = default;
};

// The assignment text (one or more lines, each ending in LF), or why there is none.
struct AssignmentText {
  std::string text;
  std::optional<AssignmentRefusal> refusal;
  bool ok() const { return !refusal; }
};

class ShellAssignments {
 public:
  virtual ~ShellAssignments() = default;
  // The text that sets the variable name to value when the shell evaluates
  // it, or the first reason that stands in the way.
  virtual AssignmentText assignment(std::string_view name, std::string_view value) const = 0;
};

// The reason in a few words, e.g. "a variable name cannot hold '.'".
std::string refusal_text(const AssignmentRefusal& refusal);

// The assignments the host's own shell evaluates: the POSIX shell's, or the
// batch file's of the Windows command interpreter.
const ShellAssignments& host_shell_assignments();

}  // namespace quill::platform
