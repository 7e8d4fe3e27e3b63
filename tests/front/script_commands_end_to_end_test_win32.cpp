// A section exported by quill.exe as a batch file and called by the real
// command interpreter: every value arrives as the profile holds it, with
// the prefix in front of each name, and a name cmd can't take is skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/run_program.h"
#include "support/command_interpreter_win32.h"

namespace {

using quill::test::command_interpreter;
using quill::test::ProgramRun;
using quill::test::run_program;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

using Values = std::map<std::string, std::string>;

std::string backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

TEST(ExportSectionCalled, EveryValueArrivesInABatchFile) {
  TempDir dir;
  std::string profile = dir.file("app.ini");
  write_file(profile,
             "[Main]\r\n"
             "plain=Order Desk\r\n"
             "percent=50% %PATH% %1 %~dp0 %%\r\n"
             "operators=a&b|c<d>e(f)g^h ^\r\n"
             "quotes=say \"a&b\" & \"c|d\" ^\r\n"
             "bang=hi! !PATH!\r\n"
             "PLAIN=the second line of plain\r\n"
             "empty=\r\n"
             "tab=\tx\r\n");
  RunOptions raw;
  raw.raw_line_ends = true;
  ProgramRun exported = run_quill({"export_section", profile, "main", "QX_"}, raw);
  ASSERT_EQ(exported.status, 1) << exported.err;
  EXPECT_EQ(exported.err, "");
  write_file(dir.file("vars.cmd"), exported.out);
  write_file(dir.file("run.cmd"), "@echo off\r\nset \"QX_empty=old\"\r\ncall \"" +
                                      backslashed(dir.file("vars.cmd")) + "\"\r\nset QX_\r\n");
  RunOptions console;
  console.detach_terminal = false;  // a batch file runs in a console
  ProgramRun run = run_program(command_interpreter(),
                               {"cmd", "/v:off", "/c", backslashed(dir.file("run.cmd"))}, console);
  EXPECT_EQ(run.err, "");
  Values got;
  for (std::size_t at = 0; at < run.out.size();) {
    std::size_t end = run.out.find('\n', at);
    if (end == std::string::npos) end = run.out.size();
    std::string line = run.out.substr(at, end - at);
    if (std::size_t equals = line.find('='); equals != std::string::npos)
      got[line.substr(0, equals)] = line.substr(equals + 1);
    at = end + 1;
  }
  // The empty value removed the variable, which is how cmd holds no text;
  // the first line of plain won; the leading tab went as in any read.
  const Values expected = {
      {"QX_plain", "Order Desk"},
      {"QX_percent", "50% %PATH% %1 %~dp0 %%"},
      {"QX_operators", "a&b|c<d>e(f)g^h ^"},
      {"QX_quotes", "say \"a&b\" & \"c|d\" ^"},
      {"QX_bang", "hi! !PATH!"},
      {"QX_tab", "x"},
  };
  EXPECT_EQ(got, expected);
}

}  // namespace
