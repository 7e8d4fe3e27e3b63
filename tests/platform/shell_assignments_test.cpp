// The assignment lines of each kind of shell, as text: what a value and a
// name become, and what is refused with which reason. How a real shell
// evaluates them is tested on each host beside this file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/batch_file_assignments.h"
#include "platform/posix_shell_assignments.h"

namespace {

using quill::platform::AssignmentRefusal;
using quill::platform::AssignmentText;
using quill::platform::BatchFileAssignments;
using quill::platform::PosixShellAssignments;
using quill::platform::ShellAssignments;
using Kind = AssignmentRefusal::Kind;

// The table of the last test keeps the addresses of these two as ShellAssignments pointers, so
// they live at namespace scope and outlast it.
const PosixShellAssignments posix_shell;
const BatchFileAssignments batch_file;

// A name and value with the complete text expected for them, compared byte for byte, the closing
// line feed included.
struct Written {
  std::string name;
  std::string value;
  std::string text;
};

// The refusal is compared whole, its kind together with the byte it names. Cases such as
// empty_name give no byte and so expect the default one.
struct Refused {
  std::string name;
  std::string value;
  AssignmentRefusal refusal;
};

// A refusal ends the helper at that case, so the rest of the list goes unchecked; a mere
// difference in text lets the loop go on.
void expect_written(const quill::platform::ShellAssignments& shell, const std::vector<Written>& cases) {
  for (const Written& c : cases) {
    SCOPED_TRACE("name [" + c.name + "] value [" + c.value + "]");
    AssignmentText got = shell.assignment(c.name, c.value);
    ASSERT_TRUE(got.ok()) << "refused, kind " << static_cast<int>(got.refusal->kind);
    EXPECT_EQ(got.text, c.text);
  }
}

// The ASSERT has to come before the refusal is dereferenced, since an accepted case holds none.
// The text must stay empty, so no half-built line can reach a shell.
void expect_refused(const quill::platform::ShellAssignments& shell, const std::vector<Refused>& cases) {
  for (const Refused& c : cases) {
    SCOPED_TRACE("name [" + c.name + "] value [" + c.value + "]");
    AssignmentText got = shell.assignment(c.name, c.value);
    ASSERT_FALSE(got.ok()) << got.text;
    EXPECT_EQ(*got.refusal, c.refusal);
    EXPECT_EQ(got.text, "");
  }
}

TEST(PosixShellAssignments, TheValueStandsBetweenSingleQuotes) {
  // Inside single quotes only the single quote itself is special: it closes the string, adds an
  // escaped quote and opens the string again. So it's becomes 'it'\''s', while dollars, backticks,
  // line feeds and bytes that are no UTF-8 pass through unchanged.
  expect_written(PosixShellAssignments{}, {
      {"Title", "Order Desk", "Title='Order Desk'\n"},
      {"_x9", "", "_x9=''\n"},
      {"Q", "it's", "Q='it'\\''s'\n"},
      {"Q", "''", "Q=''\\'''\\'''\n"},
      {"Q", "$HOME `id` $(id) \\n \"x\" * ~", "Q='$HOME `id` $(id) \\n \"x\" * ~'\n"},
      {"Q", "two\nlines\n", "Q='two\nlines\n'\n"},
      {"Q", "\xC3\xA9t\xC3\xA9 \xFF\x80", "Q='\xC3\xA9t\xC3\xA9 \xFF\x80'\n"},
  });
}

TEST(PosixShellAssignments, RefusesWhatIsNoVariableNameAndANul) {
  // A digit is refused only in first place, as _x9 is accepted above. The byte reported for a
  // multi-byte character is its first one, unsigned. The value with a NUL is built with an
  // explicit length, because a plain literal would end at the NUL.
  expect_refused(PosixShellAssignments{}, {
      {"", "v", {Kind::empty_name}},
      {"9lives", "v", {Kind::name_start, '9'}},
      {"-x", "v", {Kind::name_start, '-'}},
      {"font.size", "v", {Kind::name_byte, '.'}},
      {"font-size", "v", {Kind::name_byte, '-'}},
      {"a b", "v", {Kind::name_byte, ' '}},
      {"a=b", "v", {Kind::name_byte, '='}},
      {"x$y", "v", {Kind::name_byte, '$'}},
      {"\xC3\xA9t\xC3\xA9", "v", {Kind::name_start, 0xC3}},
      {"ok", std::string("a\0b", 3), {Kind::value_byte, 0}},
  });
}

TEST(BatchFileAssignments, PercentSignsAreDoubledAndQuotedOperatorsLeftAlone) {
  expect_written(BatchFileAssignments{}, {
      {"Title", "Order Desk", "set \"Title=Order Desk\"\n"},
      {"ui.font-size", "12", "set \"ui.font-size=12\"\n"},
      {"P", "50%", "set \"P=50%%\"\n"},
      {"P", "%PATH% %1 %* %~dp0 %%", "set \"P=%%PATH%% %%1 %%* %%~dp0 %%%%\"\n"},
      {"P", "a&b|c<d>e(f)g^h", "set \"P=a&b|c<d>e(f)g^h\"\n"},
      {"P", "\ttab ", "set \"P=\ttab \"\n"},
      {"P", "\xC3\xA9t\xC3\xA9", "set \"P=\xC3\xA9t\xC3\xA9\"\n"},
      {"P", "", "set \"P=\"\n"},
  });
}

TEST(BatchFileAssignments, OperatorsAfterAnOddNumberOfQuotesGetACaret) {
  // The quote before the name already opens a quoted stretch, so the first quote in the value
  // closes it and the second opens it again. In say "a&b" & c the first & follows one quote and
  // gets a caret, the second follows two and gets none. A percent sign is doubled in either state.
  expect_written(BatchFileAssignments{}, {
      {"P", "\"", "set \"P=\"\"\n"},
      {"P", "say \"a&b\" & c", "set \"P=say \"a^&b\" & c\"\n"},
      {"P", "\"^&|<>()%\"^", "set \"P=\"^^^&^|^<^>^(^)%%\"^\"\n"},
      {"P", "\"\"&", "set \"P=\"\"&\"\n"},
  });
}

TEST(BatchFileAssignments, AValueWithAnExclamationMarkGetsALineForEachExpansionMode) {
  // With delayed expansion on, !! expands to nothing and the comparison holds; otherwise it fails,
  // so exactly one of the two lines runs. In the last case ^! becomes ^^^! for delayed expansion,
  // and outside quotes each of those three carets is doubled, which makes six before the mark.
  expect_written(BatchFileAssignments{}, {
      {"P", "x!y", "if not \"!!\"==\"\" set \"P=x!y\"\nif \"!!\"==\"\" set \"P=x^!y\"\n"},
      {"P", "!PATH! ^ 5%",
       "if not \"!!\"==\"\" set \"P=!PATH! ^ 5%%\"\nif \"!!\"==\"\" set \"P=^!PATH^! ^^ 5%%\"\n"},
      // Outside quotes the carets for delayed expansion need carets of their own.
      {"P", "a\"^!\"b",
       "if not \"!!\"==\"\" set \"P=a\"^^!\"b\"\nif \"!!\"==\"\" set \"P=a\"^^^^^^!\"b\"\n"},
  });
}

TEST(BatchFileAssignments, RefusesControlBytesAndNamesTheInterpreterReadsSpecially) {
  // Dots and hyphens are refused only at the start of a name, as ui.font-size is accepted above.
  // Among control bytes in a value the tab is let through.
  expect_refused(BatchFileAssignments{}, {
      {"", "v", {Kind::empty_name}},
      {"1x", "v", {Kind::name_start, '1'}},
      {"~x", "v", {Kind::name_start, '~'}},
      {".x", "v", {Kind::name_start, '.'}},
      {"a b", "v", {Kind::name_byte, ' '}},
      {"a=b", "v", {Kind::name_byte, '='}},
      {"a%b", "v", {Kind::name_byte, '%'}},
      {"a!b", "v", {Kind::name_byte, '!'}},
      {"a:b", "v", {Kind::name_byte, ':'}},
      {"a\"b", "v", {Kind::name_byte, '"'}},
      {"a&b", "v", {Kind::name_byte, '&'}},
      {"x\xC3\xA9", "v", {Kind::name_byte, 0xC3}},
      {"P", "a\rb", {Kind::value_byte, '\r'}},
      {"P", "a\nb", {Kind::value_byte, '\n'}},
      {"P", "a\x1A" "b", {Kind::value_byte, 0x1A}},
      {"P", std::string("a\0b", 3), {Kind::value_byte, 0}},
      {"P", "a\x01", {Kind::value_byte, 0x01}},
  });
}

TEST(BatchFileAssignments, RefusesALineTheInterpreterMightNotReadWhole) {
  const BatchFileAssignments batch;
  // The frame set "P=" takes 8 characters, so room is the limit less 8. The closing line feed is
  // not counted, or a value of exactly room characters would be refused.
  const std::size_t room = BatchFileAssignments::max_line_length - std::string("set \"P=\"").size();
  EXPECT_TRUE(batch.assignment("P", std::string(room, 'x')).ok());
  EXPECT_EQ(batch.assignment("P", std::string(room + 1, 'x')).refusal,
            AssignmentRefusal{Kind::line_too_long});
  // Each doubled % counts twice.
  EXPECT_TRUE(batch.assignment("P", std::string(room / 2, '%')).ok());
  EXPECT_EQ(batch.assignment("P", std::string(room / 2 + 1, '%')).refusal,
            AssignmentRefusal{Kind::line_too_long});
  // With a ! the longer line of the two counts.
  const std::size_t conditional = std::string("if \"!!\"==\"\" ").size();
  // The prefix takes 12 characters and each mark becomes two, ^!, in that line. Ten marks give 8 +
  // 12 + 20 = 40 characters there, against 8 + 16 + 10 = 34 in the "if not" line.
  EXPECT_TRUE(batch.assignment("P", std::string((room - conditional) / 2, '!')).ok());
  EXPECT_EQ(batch.assignment("P", std::string((room - conditional) / 2 + 1, '!')).refusal,
            AssignmentRefusal{Kind::line_too_long});
}

// A name the shell or the programs it starts read themselves is refused
// whatever the value; one that merely contains, begins or ends like such a
// name is an ordinary variable. The POSIX shell tells letter case apart,
// the command interpreter does not.
TEST(ShellAssignments, NamesTheShellReadsItselfAreRefused) {
  // For the POSIX shell, path is refused as an entry of its own, since Path is accepted. A bare
  // LD_, DYLD_ or COR_ is an ordinary name, though longer names beginning so are refused.
  const struct {
    const ShellAssignments* shell;
    std::vector<std::string> refused;
    std::vector<std::string> written;
  } cases[] = {
      {&posix_shell, {"PATH", "IFS", "ENV", "BASH_ENV", "CDPATH", "HOME", "SHELL", "PS1", "PS4", "PWD",
                "OLDPWD", "UID", "EUID", "PPID", "SHELLOPTS", "LD_PRELOAD", "LD_LIBRARY_PATH",
                "DYLD_INSERT_LIBRARIES", "LC_ALL", "path"},
       {"Path", "home", "APP_PATH", "PATHS", "XPATH", "LD", "LD_", "DYLD_", "uid", "Ps4", "ld_preload",
        "Title"}},
      {&batch_file, {"PATH", "path", "Path", "PATHEXT", "COMSPEC", "ComSpec", "ERRORLEVEL", "errorlevel",
                "CD", "cd", "RANDOM", "DATE", "TIME", "__CD__", "SystemRoot", "TEMP", "COR_PROFILER"},
       {"APP_PATH", "CDROM", "PATHX", "DATES", "TIMEOUT", "COR_", "Title"}},
  };
  for (const auto& c : cases) {
    for (const std::string& name : c.refused) {
      SCOPED_TRACE(name);
      AssignmentText got = c.shell->assignment(name, "x");
      // Comparing the optional itself makes an accepted name fail here without dereferencing an
      // empty refusal.
      EXPECT_EQ(got.refusal, AssignmentRefusal{Kind::reserved_name});
      EXPECT_EQ(got.text, "");
    }
    for (const std::string& name : c.written) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(c.shell->assignment(name, "x").ok());
    }
  }
  // A name that is no variable name at all says so first.
  EXPECT_EQ(posix_shell.assignment("PATH.x", "x").refusal, (AssignmentRefusal{Kind::name_byte, '.'}));
}

}  // namespace
