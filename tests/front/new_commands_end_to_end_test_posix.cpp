// apply killed outright at any moment of its run, on a POSIX host: the
// profile is the old or the fully edited one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/run_program.h"

namespace {

using quill::test::names_in;
using quill::test::read_file;
using quill::test::run_quill;
using quill::test::TempDir;
using quill::test::write_file;

// A large profile and a script that changes it in many places; killed at
// any moment, the profile is the old or the fully edited one.
TEST(Apply, KilledAtAnyMomentLeavesTheOldOrTheNewFile) {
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
  auto whole = std::chrono::steady_clock::now() - started;
  std::string new_text = read_file(reference);
  ASSERT_NE(new_text, old_text);

  std::string path = dir.file("p.ini");
  for (int round = 0; round < 12; ++round) {
    write_file(path, old_text);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      execl(QUILL_BINARY, QUILL_BINARY, "apply", path.c_str(), script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(whole * round / 10);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::string now = read_file(path);
    SCOPED_TRACE("killed after " + std::to_string(round) + " tenths of a run");
    ASSERT_TRUE(now == old_text || now == new_text) << "size " << now.size();
  }
  // Only the named profile and files of our own may remain: no scratch file has a name.
  for (const std::string& name : names_in(dir.path()))
    EXPECT_TRUE(name == "p.ini" || name == "s.txt" || name == "reference.ini" || name.rfind("QL", 0) == 0)
        << name;
}

}  // namespace
