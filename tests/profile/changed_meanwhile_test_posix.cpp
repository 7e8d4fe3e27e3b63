// The changes another program can make to a profile that only this host
// has (owner, extended attributes), made during a write, and the built
// program under a tracer: its reads of the profile made to end early, or
// its run held just before the old file is checked while the test changes
// the file. The write is refused, and the other program's change stays.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "profile/edits/writer.h"
#include "profile/replace/file_replacement.h"
#include "support/acting_meanwhile.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

constexpr const char* strace = "/usr/bin/strace";
constexpr const char* attribute = "user.quill_test";

// About 700 KB: more than one read block, so the rest of the file behind
// an edit near its top is copied inside the host.
std::string profile_text() {
  std::string text;
  for (int s = 0; s < 20000; ++s)
    text += "[Section" + std::to_string(s) + "]\r\nkey0=some value\r\nkey1=more\r\n";
  return text + "[Last]\r\nbeta=2\r\n";
}

bool may_give_away_files() { return geteuid() == 0; }

// Whether the file system under directory keeps user attributes.
bool keeps_attributes(const std::string& directory) {
  std::string probe = directory + "/probe";
  write_file(probe, "");
  bool kept = setxattr(probe.c_str(), attribute, "1", 1, 0) == 0;
  unlink(probe.c_str());
  return kept;
}

bool strace_works() {
  return access(strace, X_OK) == 0 &&
         run_program(strace, {"strace", "-o", "/dev/null", "/bin/true"}).status == 0;
}

#define SKIP_UNLESS_STRACE() \
  if (!strace_works()) GTEST_SKIP() << "no strace that can trace here"

// What another program does to the profile, whether this host and user
// let it, and what of it must be there afterwards.
struct Change {
  const char* name;
  std::function<bool(const std::string& directory)> possible;
  std::function<void(const std::string& path)> make;
  std::function<void(const std::string& path)> check;
};

const std::vector<Change>& changes() {
  auto always = [](const std::string&) { return true; };
  static const std::vector<Change> all = {
      {"a line appended", always,
       [](const std::string& path) {
         int fd = open(path.c_str(), O_WRONLY | O_APPEND);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(write(fd, "added=1\r\n", 9), 9);
         close(fd);
       },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == profile_text() + "added=1\r\n");
       }},
      {"cut short", always,
       [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 10), 0); },
       [](const std::string& path) { EXPECT_EQ(read_file(path), profile_text().substr(0, 10)); }},
      {"made private", always,
       [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0600), 0); },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == profile_text());
         struct stat st{};
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0600u);
       }},
      {"given to another owner", [](const std::string&) { return may_give_away_files(); },
       [](const std::string& path) { ASSERT_EQ(chown(path.c_str(), 4242, 4243), 0); },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == profile_text());
         struct stat st{};
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         EXPECT_EQ(st.st_uid, 4242u);
         EXPECT_EQ(st.st_gid, 4243u);
       }},
      {"an extended attribute set", keeps_attributes,
       [](const std::string& path) {
         ASSERT_EQ(setxattr(path.c_str(), attribute, "theirs", 6, 0), 0);
       },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == profile_text());
         char value[16] = {};
         EXPECT_EQ(getxattr(path.c_str(), attribute, value, sizeof value), 6);
         EXPECT_STREQ(value, "theirs");
       }},
      {"a new hard link", always,
       [](const std::string& path) {
         ASSERT_EQ(link(path.c_str(), (path + ".link").c_str()), 0);
       },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == profile_text());
         struct stat st{};
         ASSERT_EQ(stat(path.c_str(), &st), 0);
         EXPECT_EQ(st.st_nlink, 2u);
       }},
  };
  return all;
}

TEST(ChangedMeanwhilePosix, AChangeOfOwnerOrAttributesDuringTheWriteIsNeverUndone) {
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.name);
    TempDir dir;
    if (!change.possible(dir.path())) continue;
    std::string path = dir.file("p.ini");
    write_file(path, profile_text());
    ActingMeanwhile host([&] { change.make(path); });
    profile::Outcome outcome =
        profile::write_profile(host, profile::mode_plain, "Last", "beta", "9", path.c_str(),
                               profile::NameRules::exact(), profile::file_replacer());
    EXPECT_EQ(outcome.reason, profile::Reason::changed_meanwhile);
    change.check(path);
  }
}

// The built program under strace, its standard error in err_path, started
// and left running.
pid_t start_traced(const std::vector<std::string>& args, const std::string& err_path) {
  pid_t pid = fork();
  if (pid == 0) {
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || dup2(err, 2) < 0) _exit(126);
    // The leak check of a sanitizer build cannot run under a tracer.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(strace, argv.data());
    _exit(127);
  }
  return pid;
}

// The program is held for a second and a half as it enters its first flush,
// which comes after the old file is read and before it is checked; the
// test makes its change once the tracer has logged that entry.
TEST(ChangedMeanwhilePosix, TheBuiltProgramHeldBeforeItsCheckRefusesEveryChange) {
  SKIP_UNLESS_STRACE();
  for (const Change& change : changes()) {
    SCOPED_TRACE(change.name);
    TempDir dir;
    if (!change.possible(dir.path())) continue;
    std::string path = dir.file("p.ini");
    std::string log = dir.file("trace.log");
    std::string err = dir.file("err.txt");
    write_file(path, profile_text());
    pid_t pid = start_traced({"strace", "-o", log, "-e", "trace=fsync", "-e",
                              "inject=fsync:delay_enter=1500000:when=1", QUILL_BINARY, "write",
                              path, "Last", "beta", "9"},
                             err);
    ASSERT_GT(pid, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool held = false;
    while (!held && std::chrono::steady_clock::now() < deadline) {
      held = read_file(log).find("fsync(") != std::string::npos;
      if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (held) change.make(path);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(held) << "the program never reached its flush";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(err),
              "quill : " + path + " was not changed: another program changed it meanwhile.\n");
    change.check(path);
  }
}

// UTF-16 LE of ASCII text, behind its byte-order mark.
std::string utf16_le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// The tracer makes reads of the profile alone (-P) report its end early:
// the read front to back, the read at an offset, or the read that takes
// over from a copy inside the host that copied nothing. Each command that
// rewrites the profile refuses and leaves it whole.
TEST(ChangedMeanwhilePosix, TheBuiltProgramRefusesWhenItsReadsOfTheProfileEndEarly) {
  SKIP_UNLESS_STRACE();
  struct Case {
    const char* name;
    std::vector<std::string> injections;
    std::vector<std::string> command;  // FILE, SOURCE and SCRIPT stand for the files
    bool utf16;
    bool posix_statuses = false;  // run with QUILL_STATUS=posix: a host failure is 3
  };
  const std::vector<Case> cases = {
      {"write, read", {"read:retval=0:when=1"}, {"write", "FILE", "Last", "beta", "9"}, false},
      {"write, read, POSIX statuses", {"read:retval=0:when=1"},
       {"write", "FILE", "Last", "beta", "9"}, false, true},
      {"write, pread", {"pread64:retval=0:when=1"}, {"write", "FILE", "Last", "beta", "9"},
       false},
      {"write near the top, the copy's look at the last byte",
       {"pread64:retval=0:when=2"},
       {"write", "FILE", "Section0", "key0", "9"},
       false},
      {"write near the top, the reads that take over from the copy",
       {"copy_file_range:retval=0", "pread64:retval=0:when=3+"},
       {"write", "FILE", "Section0", "key0", "9"},
       false},
      {"clean_up", {"read:retval=0:when=1"}, {"clean_up", "FILE"}, false},
      {"apply", {"read:retval=0:when=1"}, {"apply", "FILE", "SCRIPT"}, false},
      {"merge", {"read:retval=0:when=1"}, {"merge", "FILE", "SOURCE"}, false},
      {"write, UTF-16", {"read:retval=0:when=1"}, {"write", "FILE", "Last", "beta", "9"}, true},
      {"write, UTF-16, a later read", {"read:retval=0:when=3"},
       {"write", "FILE", "Last", "beta", "9"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("p.ini");
    std::string source = dir.file("source.ini");
    const std::string before = c.utf16 ? utf16_le(profile_text()) : profile_text();
    write_file(path, before);
    write_file(source, "[Last]\r\nbeta=9\r\nnew=1\r\n");
    std::string script = dir.file("edits.txt");
    write_file(script, "write Section0 key0 9\nwrite Last beta 9\n");
    std::vector<std::string> args{"strace", "-o", "/dev/null", "-P", path};
    for (const std::string& injection : c.injections) {
      args.push_back("-e");
      args.push_back("inject=" + injection);
    }
    args.push_back(QUILL_BINARY);
    for (const std::string& word : c.command)
      args.push_back(word == "FILE"     ? path
                     : word == "SOURCE" ? source
                     : word == "SCRIPT" ? script
                                        : word);
    RunOptions traced;
    traced.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    if (c.posix_statuses) traced.environment.push_back("QUILL_STATUS=posix");
    ProgramRun run = run_program(strace, args, traced);
    EXPECT_EQ(run.status, c.posix_statuses ? 3 : 0) << run.err;
    EXPECT_NE(run.err.find("quill : " + path +
                           " was not changed: another program changed it meanwhile.\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(read_file(path) == before) << read_file(path).size() << " bytes";
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{"edits.txt", "p.ini", "source.ini"}));
  }
}

}  // namespace
}  // namespace quill::test
