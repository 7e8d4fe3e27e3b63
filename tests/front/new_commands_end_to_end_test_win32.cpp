// apply ended outright at any moment of its run, on Windows: the profile is
// the old or the fully edited one, and no scratch file stays behind, as the
// system deletes each when the ended process's handles close.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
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
using quill::test::run_quill;
using quill::test::TempDir;
using quill::test::write_file;

TEST(Apply, TerminatedAtAnyMomentLeavesTheOldOrTheNewFileAndNoScratchFile) {
  TempDir dir;
  std::string old_text;
  for (int s = 0; s < 40000; ++s) {
    old_text += "[S" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 3; ++k) old_text += "key" + std::to_string(k) + "=a value of some length\r\n";
  }
  std::string script = dir.file("s.txt");
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "write S" + std::to_string(i * 1300) + " key1 v" + std::to_string(i) + "\n";
  write_file(script, text);
  std::string reference = dir.file("reference.ini");
  write_file(reference, old_text);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run_quill({"apply", reference, script}).status, 1);
  auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  std::string new_text = read_file(reference);
  ASSERT_NE(new_text, old_text);

  char full[MAX_PATH];
  GetFullPathNameA(QUILL_BINARY, MAX_PATH, full, nullptr);
  std::string path = dir.file("p.ini");
  std::wstring line = L"quill apply \"" + to_wide(path) + L"\" \"" + to_wide(script) + L"\"";
  int saw_old = 0, saw_new = 0;
  for (int round = 0; round < 12; ++round) {
    write_file(path, old_text);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process_info{};
    ASSERT_TRUE(CreateProcessW(to_wide(full).c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process_info));
    OwnedHandle process(process_info.hProcess), thread(process_info.hThread);
    // The last round lets the run end by itself: a loaded machine may start
    // the program later than the timed run did, and then every strike
    // before it would land before the new file is named.
    if (round < 11) {
      Sleep(static_cast<DWORD>(whole.count() * round / 10));
      TerminateProcess(process.get(), 255);
    }
    ASSERT_EQ(WaitForSingleObject(process.get(), 60000), WAIT_OBJECT_0);
    std::string now = read_file(path);
    SCOPED_TRACE("ended after " + std::to_string(round) + " tenths of a run");
    ASSERT_TRUE(now == old_text || now == new_text) << "size " << now.size();
    (now == old_text ? saw_old : saw_new)++;
    // A new profile being written may stay under its QL name; a scratch
    // file never does.
    for (const std::string& name : names_in(dir.path()))
      EXPECT_TRUE(name == "p.ini" || name == "s.txt" || name == "reference.ini" ||
                  name.rfind("QL", 0) == 0)
          << name;
  }
  // The rounds struck before the run ended, and the run that ended by itself.
  EXPECT_GT(saw_old, 0);
  EXPECT_GT(saw_new, 0);
}

}  // namespace
