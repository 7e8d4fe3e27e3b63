// Assignments for a batch file of the Windows command interpreter to `call`:
// set "NAME=value" lines that give the variable the value unchanged, whether
// delayed expansion is on or off where the file is called. Command
// extensions must be on (the default), for the quoted form of set.
#pragma once

#include <cstddef>

#include "platform/shell_assignments.h"

namespace quill::platform {

// How a line is read, and what each assignment is made of:
// - The interpreter replaces %% by % before anything else, so every % of the
//   value is doubled: %1, %*, %~dp0 and %PATH% reach the value as written.
// - It then reads " as switching quoting on and off (the quote stays in the
//   text). The value starts quoted, after set ". Inside quotes ^ & | < > ( )
//   are plain; outside them (after an odd number of quotes in the value) each
//   is written with a ^ before it. set keeps everything between the first
//   quote and the last, so the quotes of the value stay in it.
// - With delayed expansion on, a line that holds a ! loses its carets and
//   expands !NAME!, after the steps above. A value without ! is untouched by
//   it; a value with ! is written as two lines, each run only in its own
//   mode ("!!" is "" exactly when delayed expansion is on): the plain one,
//   and one with ^ before each ^ and ! of the value.
// So a value arrives unchanged when it holds only tab and the bytes 0x20 to
// 0xFF: every printable ASCII character, quotes, % ^ & | < > ( ) ! included.
// Refused: the other control bytes (a line feed or Ctrl-Z would end the
// line there, a carriage return is dropped, a NUL cannot be held), and an
// assignment line longer than max_line_length. Bytes beyond ASCII are passed
// on as they are; the interpreter reads them in the console's code page
// (UTF-8 text needs chcp 65001). An empty value removes the variable, which
// is how the interpreter holds an empty value: %NAME% expands to nothing.
//
// A name is [A-Za-z_][A-Za-z0-9_.-]*: no = (it would end the name), nothing
// the interpreter reads specially in %NAME% or !NAME! (: ~ * % ! quotes,
// operators), no blank or control byte, and no leading digit (%1 is an
// argument). Names are compared ignoring case by the interpreter. Refused
// too: a name it expands itself (ERRORLEVEL, CD, RANDOM, DATE, ...) or
// reads to find programs (PATH, PATHEXT, COMSPEC), and the system's folders
// and loader settings the programs started read, in any letter case.
class BatchFileAssignments final : public ShellAssignments {
 public:
  // The longest line, without its line end, that the interpreter is sure to
  // read whole: it reads at most 8191 characters, carriage return included.
  static constexpr std::size_t max_line_length = 8190;

  AssignmentText assignment(std::string_view name, std::string_view value) const override;
};

}  // namespace quill::platform
