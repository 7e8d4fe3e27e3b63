// The replacement of a profile on Windows, through the built program: the
// shipped example read and written, parallel writers started at once, a
// read-only file, a file another process holds open, and the attributes and
// access list the new file keeps.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"
#include "support/run_program.h"

namespace {

using quill::platform::OwnedHandle;
using quill::platform::to_wide;
using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::TempDir;
using quill::test::write_file;
using Names = std::vector<std::string>;

// Ten bytes, five for each of its two lines; the size sum in the sixteen-writer test relies on its
// length and on the last line ending in CR LF.
const std::string base = "[A]\r\nx=1\r\n";

// For a symbolic link these are the link's own attributes, not its target's. On failure the result
// is INVALID_FILE_ATTRIBUTES, which has every bit set, so a test of one bit alone would also pass
// for a file that is not there.
DWORD attributes_of(const std::string& path) { return GetFileAttributesW(to_wide(path).c_str()); }

// A quill.exe started suspended, so that many can be let go at one moment.
class StartedQuill {
 public:
  // A failed start leaves both handles empty instead of throwing. Callers check started() before
  // go() or wait().
  explicit StartedQuill(const std::vector<std::string>& args) {
    char full[MAX_PATH];
    // CreateProcessW gets this full path as the application name, so no search path decides which
    // program runs, and the "quill" that begins the command line is only its argv[0].
    GetFullPathNameA(QUILL_BINARY, MAX_PATH, full, nullptr);
    std::wstring line = L"quill";
    // The quotes keep an argument with spaces, such as a path, in one piece. Nothing inside is
    // escaped, so an argument must hold no quote and must not end in a backslash.
    for (const std::string& a : args) line += L" \"" + to_wide(a) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, hence the modifiable buffer. The process
    // exists after this call, but its main thread runs nothing until go().
    if (CreateProcessW(to_wide(full).c_str(), line.data(), nullptr, nullptr, FALSE,
                       CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, nullptr, &startup, &started)) {
      process_ = OwnedHandle(started.hProcess);
      thread_ = OwnedHandle(started.hThread);
    }
  }
  bool started() const { return process_.valid(); }
  // Takes the suspend count from one to zero. Without this call the program never runs, and wait()
  // uses up its full minute.
  void go() { ResumeThread(thread_.get()); }
  // The exit status, or -1 when the program did not end within a minute.
  int wait() {
    if (WaitForSingleObject(process_.get(), 60000) != WAIT_OBJECT_0) {
      // Ends a hung program so that it does not keep the profile open behind the test. The caller
      // sees -1, which matches neither the 1 of a success nor the 0 of a refusal.
      TerminateProcess(process_.get(), 255);
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return static_cast<int>(code);
  }

 private:
  OwnedHandle process_;
  OwnedHandle thread_;
};

TEST(WindowsReplacement, TheExampleIsReadAndWritten) {
  ProgramRun read = run_quill({"read", QUILL_EXAMPLE_PROFILE, "Main", "Title"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.out, "Order Desk\n");
  TempDir dir;
  const std::string copy = dir.file("app.ini");
  const std::string example = read_file(QUILL_EXAMPLE_PROFILE);
  // The writes go to a copy, so the shipped example stays as it is for other runs.
  write_file(copy, example);
  EXPECT_EQ(run_quill({"write", copy, "Main", "Title", "Order Desk North"}).status, 1);
  std::string expected = example;
  const std::string old_line = "Title=Order Desk\r\n";
  // The searched text includes CR LF, so the example must have that line end here. If the line
  // were absent, find would give npos and replace would throw.
  expected.replace(expected.find(old_line), old_line.size(), "Title=Order Desk North\r\n");
  EXPECT_EQ(read_file(copy), expected);
  EXPECT_EQ(run_quill({"read", copy, "Printer", "Port"}).out, "LPT1\n");
  EXPECT_EQ(names_in(dir.path()), Names{"app.ini"});
}

TEST(WindowsReplacement, SixteenWritersStartedAtOnceKeepEveryKey) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  write_file(path, base);
  constexpr int writers = 16;
  std::vector<StartedQuill> runs;
  runs.reserve(writers);
  for (int i = 0; i < writers; ++i) {
    std::string key = "k";
    key += std::to_string(i);
    runs.emplace_back(std::vector<std::string>{"write", path, "A", key, std::to_string(i)});
    ASSERT_TRUE(runs.back().started());
  }
  // Resumed only after all sixteen exist, so that their runs overlap. Each adds a key of its own:
  // a writer that worked from an outdated copy of the file would drop another's line.
  for (StartedQuill& run : runs) run.go();
  for (int i = 0; i < writers; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].wait(), 1) << i;
  const std::string text = read_file(path);
  for (int i = 0; i < writers; ++i) {
    // The line ends on both sides make this match a whole line only. For k0 the leading CR LF can
    // be the one behind x=1.
    std::string line = "\r\nk";
    line += std::to_string(i);
    line += '=';
    line += std::to_string(i);
    line += "\r\n";
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  // k0=0 to k9=9 take 6 bytes each with CR LF, k10=10 to k15=15 take 8: 10 + 60 + 48 = 118. With
  // every line found above, the exact size rules out doubled or stray text.
  EXPECT_EQ(text.size(), base.size() + 10 * 6 + 6 * 8);  // the lines k0=0 to k15=15
  EXPECT_EQ(names_in(dir.path()), Names{"app.ini"});  // no temporary file, no lock file
}

TEST(WindowsReplacement, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  write_file(path, base);
  ASSERT_TRUE(SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"write", path, "A", "x", "2"},
        std::vector<std::string>{"delete", path, "A", "x"},
        std::vector<std::string>{"clean_up", path}}) {
    SCOPED_TRACE(args[0]);
    // Status 0 is the refusal. The file is compared after all three requests, so a change by any
    // of them would show.
    EXPECT_EQ(run_quill(args).status, 0);
  }
  EXPECT_EQ(read_file(path), base);
  EXPECT_TRUE(attributes_of(path) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(names_in(dir.path()), Names{"app.ini"});
  SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);  // lets the directory go
}

TEST(WindowsReplacement, HiddenAndSystemAttributesAreKept) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  write_file(path, base);
  ASSERT_TRUE(SetFileAttributesW(to_wide(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  EXPECT_EQ(run_quill({"write", path, "A", "x", "2"}).status, 1);
  EXPECT_EQ(read_file(path), "[A]\r\nx=2\r\n");
  DWORD attributes = attributes_of(path);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_SYSTEM);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_ARCHIVE);  // changed since any backup
  EXPECT_EQ(names_in(dir.path()), Names{"app.ini"});
}

TEST(WindowsReplacement, AFileHeldOpenWithoutSharedDeletionIsWaitedForBriefly) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  write_file(path, base);
  // Each call opens a new handle, which the caller must check. The file stays held until that
  // handle is reset or leaves its scope.
  auto hold = [&] {
    // Reading and writing shared, deletion not: the rename must wait.
    return OwnedHandle(CreateFileW(to_wide(path).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                   nullptr));
  };
  {
    SCOPED_TRACE("held throughout: refused, untouched");
    OwnedHandle held = hold();
    ASSERT_TRUE(held.valid());
    // run_quill returns only when the program has ended, so the handle outlasts the whole attempt.
    // It closes at the end of this block, before the next case opens its own.
    EXPECT_EQ(run_quill({"write", path, "A", "x", "2"}).status, 0);
    EXPECT_EQ(read_file(path), base);
    EXPECT_EQ(names_in(dir.path()), Names{"app.ini"});
  }
  {
    SCOPED_TRACE("let go at once: written");
    OwnedHandle held = hold();
    ASSERT_TRUE(held.valid());
    // Started without waiting, because the test itself must release the file while the writer
    // runs.
    StartedQuill writer({"write", path, "A", "x", "3"});
    ASSERT_TRUE(writer.started());
    writer.go();
    // Gives the writer time to reach the held file. On a slow machine it may get there after the
    // release; the write is then expected to succeed all the same.
    Sleep(200);
    held.reset();
    EXPECT_EQ(writer.wait(), 1);
    EXPECT_EQ(read_file(path), "[A]\r\nx=3\r\n");
    EXPECT_EQ(names_in(dir.path()), Names{"app.ini"});
  }
}

// The access list as text.
std::string access_list(const std::string& path) {
  // This pointer leads into the descriptor's memory, so only the descriptor is freed.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoW(to_wide(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return "?";
  std::string text;
  LPWSTR sddl = nullptr;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1,
                                                           DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
    // The text is copied out before the system's string is freed. If the conversion fails, the
    // result is empty.
    text = quill::platform::to_utf8(sddl);
    LocalFree(sddl);
  }
  LocalFree(descriptor);
  return text;
}

TEST(WindowsReplacement, TheFilesAccessListIsKept) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  // A control file that keeps the list its directory gives, to compare with the changed one.
  const std::string fresh = dir.file("fresh.ini");
  write_file(path, base);
  write_file(fresh, base);
  // A protected list that lets the owner alone in, unlike the list a new
  // file gets from its directory.
  PSECURITY_DESCRIPTOR wanted = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;FA;;;OW)", SDDL_REVISION_1,
                                                                   &wanted, nullptr));
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted);
  // Only the list is passed, not the descriptor's control bits, so the PROTECTED flag has to
  // repeat that nothing is inherited. The list lies inside the descriptor, which is therefore
  // freed only after this call.
  DWORD set = SetNamedSecurityInfoW(to_wide(path).data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, dacl, nullptr);
  LocalFree(wanted);
  // Read back from the file, not taken from the string above, so both comparisons use the form the
  // system reports.
  const std::string before = access_list(path);
  // Two lists that cannot be read both come back as "?" and are equal, so that case is skipped
  // too.
  if (set != ERROR_SUCCESS || before == access_list(fresh))
    GTEST_SKIP() << "this host gives every file the same access list (" << before << ")";
  EXPECT_EQ(run_quill({"write", path, "A", "x", "2"}).status, 1);
  EXPECT_EQ(read_file(path), "[A]\r\nx=2\r\n");
  EXPECT_EQ(access_list(path), before);
}

TEST(WindowsReplacement, AFileWithOtherNamesIsLeftAsItIs) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  write_file(path, base);
  // Both names now lead to one file. Putting a new file in place of app.ini would leave other.ini
  // with the old content, so the write is expected to be refused.
  ASSERT_TRUE(CreateHardLinkW(to_wide(dir.file("other.ini")).c_str(), to_wide(path).c_str(), nullptr));
  EXPECT_EQ(run_quill({"write", path, "A", "x", "2"}).status, 0);
  EXPECT_EQ(read_file(path), base);
  EXPECT_EQ(read_file(dir.file("other.ini")), base);
  // The parentheses keep the comma between the names from splitting the macro's arguments.
  EXPECT_EQ(names_in(dir.path()), (Names{"app.ini", "other.ini"}));
}

TEST(WindowsReplacement, ASymbolicLinkStaysALinkAndItsTargetIsRewritten) {
  TempDir dir;
  CreateDirectoryW(to_wide(dir.file("real")).c_str(), nullptr);
  const std::string target = dir.file("real") + "\\app.ini";
  const std::string link = dir.file("app.ini");
  write_file(target, base);
  if (!CreateSymbolicLinkW(to_wide(link).c_str(), to_wide(target).c_str(),
                           SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
    GTEST_SKIP() << "this user may not make symbolic links";
  // Some emulations of the host report a link made that is not there.
  if (attributes_of(link) == INVALID_FILE_ATTRIBUTES ||
      !(attributes_of(link) & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "this host made no symbolic link";
  EXPECT_EQ(run_quill({"write", link, "A", "x", "2"}).status, 1);
  EXPECT_EQ(read_file(target), "[A]\r\nx=2\r\n");
  // Checked before the reparse bit, which a missing link would also seem to have. A link replaced
  // by a plain file would lose that bit.
  EXPECT_NE(attributes_of(link), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes_of(link) & FILE_ATTRIBUTE_REPARSE_POINT);
  // Both directories are listed, so a temporary file left beside the link or beside its target
  // would show.
  EXPECT_EQ(names_in(dir.path()), (Names{"app.ini", "real"}));
  EXPECT_EQ(names_in(dir.file("real")), Names{"app.ini"});
}

}  // namespace
