// A write interrupted by Ctrl-Break at any moment leaves the old or the new
// profile whole and nothing beside it: the event waits until the replacement
// is complete or abandoned. It needs a console to send the event through,
// which a test run started without a terminal may not have.
#include <windows.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"
#include "support/run_program.h"

namespace {

using quill::platform::OwnedHandle;
using quill::platform::to_wide;
using quill::test::names_in;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

std::string big_profile(int sections) {
  std::string text;
  for (int s = 0; s < sections; ++s) {
    text += "[Section";
    text += std::to_string(s);
    text += "]\r\n";
    for (int k = 0; k < 10; ++k) {
      text += "key";
      text += std::to_string(k);
      text += "=a value of some length\r\n";
    }
  }
  text += "[Last]\r\nbeta=old\r\n";
  return text;
}

TEST(WindowsInterrupt, CtrlBreakAtAnyMomentLeavesTheOldOrTheNewProfileAndNothingElse) {
  TempDir dir;
  const std::string path = dir.file("big.ini");
  const std::string before = big_profile(60000);
  const std::string after = before.substr(0, before.size() - 10) + "beta=new\r\n";
  char full[MAX_PATH];
  GetFullPathNameA(QUILL_BINARY, MAX_PATH, full, nullptr);
  std::wstring line = L"quill write \"" + to_wide(path) + L"\" Last beta new";
  std::mt19937 random(7);
  int saw_old = 0, saw_new = 0;
  for (int round = 0; round < 20; ++round) {
    write_file(path, before);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // A group of its own, so the event reaches the program alone.
    ASSERT_TRUE(CreateProcessW(to_wide(full).c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &started));
    OwnedHandle process(started.hProcess), thread(started.hThread);
    if (round > 0) Sleep(std::uniform_int_distribution<DWORD>(0, 400)(random));
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, started.dwProcessId)) {
      DWORD error = GetLastError();
      TerminateProcess(process.get(), 255);
      WaitForSingleObject(process.get(), INFINITE);
      GTEST_SKIP() << "no console to send the event through (error " << error << ")";
    }
    ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    const std::string now = read_file(path);
    ASSERT_TRUE(now == before || now == after) << "round " << round << ": " << now.size() << " bytes";
    (now == before ? saw_old : saw_new)++;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"big.ini"}) << "round " << round;
  }
  // The rounds struck before, during and after the replacement.
  EXPECT_GT(saw_old, 0);
  EXPECT_GT(saw_new, 0);
}

}  // namespace
