// The host's assignments written to a batch file and called by the real
// command interpreter, with delayed expansion off and on: every variable
// arrives unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/shell_assignments.h"
#include "support/run_program.h"
#include "support/command_interpreter_win32.h"

namespace {

using quill::test::command_interpreter;
using quill::test::ProgramRun;
using quill::test::run_program;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

using Values = std::map<std::string, std::string>;

const Values plain_values = {
    {"QX_PLAIN", "Order Desk"},
    {"QX_PERCENT", "50% %PATH% %1 %* %~dp0 %% %"},
    {"QX_OPERATORS", "a&b|c<d>e(f)g^h ^"},
    {"QX_QUOTES", "say \"a&b\" & \"c|d\" ^ <x> (y) \"\""},
    {"QX_ODD_QUOTE", "\"^&|<>()"},
    {"QX_DOTTED.NAME-1", "x=y;z,w"},
    {"QX_BLANKS", "  \tlead and trail\t  "},
};

const Values exclaimed_values = {
    {"QX_BANG", "hi!"},
    {"QX_BANG_VAR", "!PATH! !QX_PLAIN! ^! ^^"},
    {"QX_BANG_QUOTED", "he said \"hi!\" & left ^"},
};

// wine's interpreter keeps carets in a line that delayed expansion reads.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Calls a batch file of the assignments of values, and of an empty value to
// a variable that was set before, then lists every QX_ variable.
Values called(Values values, const char* expansion_switch) {
  TempDir dir;
  std::string assignments;
  values["QX_EMPTY"] = "";
  for (const auto& [name, value] : values) {
    auto text = quill::platform::host_shell_assignments().assignment(name, value);
    EXPECT_TRUE(text.ok()) << name;
    // Standard output ends each line in CR LF on this host.
    for (char c : text.text) assignments += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  write_file(dir.file("vars.cmd"), assignments);
  std::string called_file = dir.file("vars.cmd");
  for (char& c : called_file)
    if (c == '/') c = '\\';
  write_file(dir.file("run.cmd"),
             "@echo off\r\nset \"QX_EMPTY=old\"\r\ncall \"" + called_file +
                 "\"\r\nset QX_\r\n");
  RunOptions options;
  options.detach_terminal = false;  // a batch file runs in a console
  ProgramRun run = run_program(command_interpreter(),
                               {"cmd", expansion_switch, "/c", dir.file("run.cmd")}, options);
  EXPECT_EQ(run.err, "");
  Values got;
  std::size_t at = 0;
  while (at < run.out.size()) {
    std::size_t end = run.out.find('\n', at);
    if (end == std::string::npos) end = run.out.size();
    std::string line = run.out.substr(at, end - at);
    std::size_t equals = line.find('=');
    if (equals != std::string::npos) got[line.substr(0, equals)] = line.substr(equals + 1);
    at = end + 1;
  }
  return got;
}

TEST(BatchFileCall, EveryValueArrivesWithDelayedExpansionOff) {
  Values all = plain_values;
  all.insert(exclaimed_values.begin(), exclaimed_values.end());
  // The empty value removed the variable: that is how it holds no text.
  EXPECT_EQ(called(all, "/v:off"), all);
}

TEST(BatchFileCall, AValueWithoutExclamationMarkArrivesWithDelayedExpansionOn) {
  EXPECT_EQ(called(plain_values, "/v:on"), plain_values);
}

TEST(BatchFileCall, AValueWithExclamationMarksArrivesWithDelayedExpansionOn) {
  if (under_wine()) GTEST_SKIP() << "wine's command interpreter keeps the carets delayed expansion reads";
  EXPECT_EQ(called(exclaimed_values, "/v:on"), exclaimed_values);
}

}  // namespace
