// The host's assignments evaluated by real shells, as in
// eval "$(quill export_section FILE SECTION)": every variable arrives byte
// for byte, and a name that is refused is skipped without harm to the rest.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/shell_assignments.h"
#include "support/run_program.h"

namespace {

using quill::test::ProgramRun;
using quill::test::run_program;
using quill::test::TempDir;
using quill::test::write_file;

struct Key {
  std::string name;
  std::string value;
};

const std::vector<Key> keys = {
    {"app_plain", "Order Desk"},
    {"app_single", "it's 'quoted' '"},
    {"app_only_quote", "'"},
    {"app_double", "say \"hi\""},
    {"app_blanks", "  two  blanks\tand a tab  "},
    {"app_dollar", "$HOME ${PATH} $1 $$ $(id) $"},
    {"app_backquote", "`id` `"},
    {"app_backslash", "\\ \\\\ \\n \\'"},
    {"app_glob", "* ? [a-z]*"},
    {"app_bytes", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xFF\xFE\x80"},
    {"app_empty", ""},
    {"app_lines", "one\ntwo\n\n"},
    {"app_escaped_quote", "'\\''"},
    {"app_semicolon", "a; echo injected; b && c | d > e"},
    {"app_font.size", "12"},   // refused: no variable name
    {"app_a b", "x"},          // refused
    {"app_x=y", "x"},          // refused
};

class PosixShell : public testing::TestWithParam<std::string> {};

TEST_P(PosixShell, EvaluatedAssignmentsGiveEachValueBackExactly) {
  const std::string shell = GetParam();
  if (access(shell.c_str(), X_OK) != 0) GTEST_SKIP() << shell << " is not installed";
  std::string assignments;
  std::string printed;  // the variables in order, each as printf prints it
  std::vector<std::string> expected;
  std::vector<std::string> skipped;
  for (const Key& key : keys) {
    auto text = quill::platform::host_shell_assignments().assignment(key.name, key.value);
    if (!text.ok()) {
      skipped.push_back(key.name);
      continue;
    }
    assignments += text.text;
    printed += " \"$" + key.name + "\"";
    expected.push_back(key.value);
  }
  EXPECT_EQ(skipped, (std::vector<std::string>{"app_font.size", "app_a b", "app_x=y"}));
  TempDir dir;
  write_file(dir.file("assignments"), assignments);
  // As a script would: the output of a command substitution, evaluated.
  const std::string script = "set -eu\neval \"$(cat '" + dir.file("assignments") +
                             "')\"\nprintf '%s\\0'" + printed + "\n";
  ProgramRun run = run_program(shell, {shell, "-c", script});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> got;
  for (std::size_t at = 0; at < run.out.size();) {
    std::size_t end = run.out.find('\0', at);
    ASSERT_NE(end, std::string::npos) << "unterminated output";
    got.push_back(run.out.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(Shells, PosixShell, testing::Values("/bin/sh", "/bin/bash"),
                         [](const testing::TestParamInfo<std::string>& shell) {
                           return shell.param.substr(shell.param.rfind('/') + 1);
                         });

}  // namespace
