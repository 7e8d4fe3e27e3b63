// Variable assignments in the form a shell evaluates: the text that, read by
// the host's shell, sets one variable to a value exactly. Each kind of shell
// is a type behind this interface; the build picks the host's own.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quill::platform {

// Why no assignment could be written for a name and a value.
struct AssignmentRefusal {
  enum class Kind {
    empty_name,     // the name is empty
    name_start,     // the name's first byte cannot begin a variable name
    name_byte,      // a later byte of the name cannot stand in a variable name
    value_byte,     // the value holds a byte the shell cannot receive unchanged
    line_too_long,  // the assignment is longer than the shell reads as one line
    reserved_name,  // the shell, or the programs it starts, read the variable themselves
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

// Variable names that a shell, or the programs it starts, read themselves
// (the search path, the prompt, the loader's, the read-only ones): a value
// chosen by a profile must not land in them. Whole names and the
// beginnings of names (LD_), compared as the shell compares names.
class ReservedNames {
 public:
  enum class Case { exact, ignored };
  ReservedNames(Case letter_case, std::initializer_list<std::string_view> whole,
                std::initializer_list<std::string_view> beginnings);
  bool holds(std::string_view name) const;

 private:
  bool same(std::string_view a, std::string_view b) const;
  Case case_;
  std::vector<std::string_view> whole_;
  std::vector<std::string_view> beginnings_;
};

// The assignments the host's own shell evaluates: the POSIX shell's, or the
// batch file's of the Windows command interpreter.
const ShellAssignments& host_shell_assignments();

}  // namespace quill::platform
