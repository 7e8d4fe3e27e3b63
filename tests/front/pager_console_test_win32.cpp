// The help pager of the built program on the console: keys typed into the
// console choose the pages, standard input is not read, and the console's
// input mode is as it was once the program has ended. It needs a console,
// which a test run started without a terminal may not have.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "front/help_pages.h"
#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"

namespace {

using quill::front::help_pages;
using quill::platform::OwnedHandle;
using quill::platform::to_wide;

std::string pages(const std::string& base, const std::string& shown) {
  std::string text;
  for (char page : shown) text += base + help_pages[page - '1'];
  return text;
}

// Puts keys into this process's console, as if typed there, for a program
// that shares the console to read.
bool type_into_console(const std::wstring& keys) {
  OwnedHandle input(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr));
  if (!input.valid()) return false;
  for (wchar_t key : keys) {
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      records[i].Event.KeyEvent.bKeyDown = i == 0;
      records[i].Event.KeyEvent.wRepeatCount = 1;
      records[i].Event.KeyEvent.uChar.UnicodeChar = key;
    }
    DWORD written = 0;
    if (!WriteConsoleInputW(input.get(), records, 2, &written) || written != 2) return false;
  }
  return true;
}

TEST(PagerOnConsole, KeysTypedIntoTheConsoleChooseThePages) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  OwnedHandle err_read(read_end), err_write(write_end);
  SetHandleInformation(err_read.get(), HANDLE_FLAG_INHERIT, 0);
  // Keys on standard input are no keys: they must not turn the pages.
  OwnedHandle null_input(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherit, OPEN_EXISTING, 0, nullptr));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input.get();
  startup.hStdOutput = err_write.get();
  startup.hStdError = err_write.get();
  char full[MAX_PATH];
  GetFullPathNameA(QUILL_BINARY, MAX_PATH, full, nullptr);
  std::wstring line = L"quill";
  // Typed ahead: the keys wait in the console for the pager.
  if (!type_into_console(L"23\r")) GTEST_SKIP() << "no console to type into";
  OwnedHandle console(CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                  nullptr));
  DWORD mode_before = 0;
  ASSERT_TRUE(GetConsoleMode(console.get(), &mode_before));
  PROCESS_INFORMATION started{};
  ASSERT_TRUE(CreateProcessW(to_wide(full).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &started));
  OwnedHandle process(started.hProcess), thread(started.hThread);
  err_write.reset();
  std::string err;
  std::thread reader([&] {
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(err_read.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
      err.append(chunk, got);
  });
  bool ended = WaitForSingleObject(process.get(), 20000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process.get(), 255);
  reader.join();
  ASSERT_TRUE(ended);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  EXPECT_EQ(code, 0u);
  std::string expected;
  for (char c : pages("quill", "123") + "\n") {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(err, expected);
  DWORD mode_after = 0;
  ASSERT_TRUE(GetConsoleMode(console.get(), &mode_after));
  EXPECT_EQ(mode_after, mode_before);
}

}  // namespace
