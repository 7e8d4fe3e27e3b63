// The writer and its entry points on real files: new and empty profiles,
// argument checks, the write mode at rest after every call, and what the
// replacement leaves in the profile's directory.
#include "profile/writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "profile/profile.h"
#include "profile/rewrite.h"
#include "support/run_program.h"

namespace {

using quill::platform::host_file_system;
using quill::profile::WriteMode;
using quill::test::names_in;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;  // a directory listing, sorted

using Write = std::function<std::int16_t(const char* section, const char* key, const char* value,
                                         const char* file)>;

struct EntryPoint {
  const char* name;
  Write call;
};

// Every entry point, called as (section, key, value, file); those without a
// value or key drop what they don't take.
const std::vector<EntryPoint>& entry_points() {
  static const std::vector<EntryPoint> all = {
      {"profile_write", profile_write},
      {"profile_insert", profile_insert},
      {"profile_append", profile_append},
      {"profile_write_quoted", profile_write_quoted},
      {"profile_write_blind", profile_write_blind},
      {"profile_write_pair", profile_write_pair},
      {"profile_comment_key",
       [](const char* s, const char* k, const char*, const char* f) { return profile_comment_key(s, k, f); }},
      {"profile_delete_pair", profile_delete_pair},
      {"profile_comment_pair", profile_comment_pair},
      {"profile_delete_key",
       [](const char* s, const char* k, const char*, const char* f) { return profile_delete_key(s, k, f); }},
      {"profile_delete_section",
       [](const char* s, const char*, const char*, const char* f) { return profile_delete_section(s, f); }},
  };
  return all;
}

const EntryPoint& entry_point(const std::string& name) {
  for (const EntryPoint& e : entry_points())
    if (name == e.name) return e;
  throw std::invalid_argument(name);
}

// Runs call in a child process and returns its result, or -1 when it did
// not end within the time allowed (the child is then killed).
int in_child(const std::function<int()>& call, int seconds = 10) {
  pid_t pid = fork();
  if (pid == 0) _exit(call() & 0xff);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WriterTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(WriteMode, quill::profile::mode_plain); }

  TempDir dir_;
  const std::string profile_ = dir_.file("app.ini");
};

TEST_F(WriterTest, MissingFileGetsSectionAndKeyLineInEveryAddingMode) {
  struct Case {
    const char* entry;
    const char* expected;
  };
  static const Case cases[] = {
      {"profile_write", "[Main]\r\nTitle=Hello\r\n"},
      {"profile_insert", "[Main]\r\nTitle=Hello\r\n"},
      {"profile_append", "[Main]\r\nTitle=Hello\r\n"},
      {"profile_write_quoted", "[Main]\r\nTitle=\"Hello\"\r\n"},
      {"profile_write_blind", "[Main]\r\nTitle=Hello\r\n"},
      {"profile_write_pair", "[Main]\r\nTitle=Hello\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    fs::remove(profile_);
    // The length of the value, without the quotes.
    EXPECT_EQ(entry_point(c.entry).call("Main", "Title", "Hello", profile_.c_str()), 5);
    EXPECT_EQ(read_file(profile_), c.expected);
    EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
  }
}

TEST_F(WriterTest, MissingFileStaysMissingInModesThatNeverAdd) {
  struct Case {
    const char* entry;
    const char* key;
    const char* value;
  };
  static const Case cases[] = {
      {"profile_comment_key", "k", nullptr},  {"profile_delete_key", "k", nullptr},
      {"profile_delete_section", nullptr, nullptr}, {"profile_delete_pair", "k", "v"},
      {"profile_comment_pair", "k", "v"},     {"profile_write", "k", nullptr},
      {"profile_write", nullptr, nullptr},    {"profile_write", nullptr, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(entry_point(c.entry).call("S", c.key, c.value, profile_.c_str()), 1);
    EXPECT_TRUE(names_in(dir_.path()).empty());
  }
}

TEST_F(WriterTest, MissingFileInMissingDirectoryIsNotCreated) {
  const std::string inside = dir_.file("no/such/app.ini");
  EXPECT_EQ(profile_write("S", "k", "v", inside.c_str()), 0);
  EXPECT_EQ(profile_delete_key("S", "k", inside.c_str()), 1);
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(WriterTest, EmptyFileGetsTheAddedSectionForm) {
  write_file(profile_, "");
  EXPECT_EQ(profile_write("S", "k", "v", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "\r\n[S]\r\nk=v\r\n");
  write_file(profile_, "");
  EXPECT_EQ(profile_write_quoted("S", "k", "v", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "\r\n[S]\r\nk=\"v\"\r\n");
  write_file(profile_, "");
  EXPECT_EQ(profile_delete_section("S", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "");
  EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
}

TEST_F(WriterTest, EmptyValueWritesKeyLineButReturnsZero) {
  EXPECT_EQ(profile_write("S", "k", "", profile_.c_str()), 0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\r\n");
  fs::remove(profile_);
  EXPECT_EQ(profile_write_quoted("S", "k", "", profile_.c_str()), 0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\"\"\r\n");
  EXPECT_EQ(profile_write_quoted("S", "j", "", profile_.c_str()), 0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\"\"\r\nj=\"\"\r\n");
  // Only a quoted replacement counts its quotes.
  EXPECT_EQ(profile_write_quoted("S", "k", "", profile_.c_str()), 2);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\"\"\r\nj=\"\"\r\n");
}

TEST_F(WriterTest, ExistingFileResultIsTheEngineCount) {
  write_file(profile_, "[A]\r\nx=1\r\nx=2\r\n[B]\r\n");
  EXPECT_EQ(profile_write_quoted("A", "x", "abc", profile_.c_str()), 5);
  EXPECT_EQ(read_file(profile_), "[A]\r\nx=\"abc\"\r\nx=2\r\n[B]\r\n");
  EXPECT_EQ(profile_insert("A", "x", "12", profile_.c_str()), 2);
  EXPECT_EQ(read_file(profile_), "[A]\r\nx=12\"abc\"\r\nx=2\r\n[B]\r\n");
  EXPECT_EQ(quill::profile::write_profile(host_file_system(), quill::profile::mode_comment_key, "A",
                                          "x", nullptr, profile_.c_str()),
            3);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=12\"abc\"\r\n;x=2\r\n[B]\r\n");
}

TEST_F(WriterTest, CommentKeyReportsSuccessForAnyCount) {
  // One commented line makes the writer's count 2, which is success too.
  write_file(profile_, "[A]\r\nx=1\r\n");
  EXPECT_EQ(profile_comment_key("A", "x", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=1\r\n");
  write_file(profile_, "[A]\r\nx=1\r\nX=2\r\n");
  EXPECT_EQ(profile_comment_key("A", "x", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=1\r\n;X=2\r\n");
  EXPECT_EQ(profile_comment_key("A", "q", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=1\r\n;X=2\r\n");
  EXPECT_EQ(profile_comment_key("A", "x", dir_.file("missing.ini").c_str()), 1);
  EXPECT_EQ(profile_comment_key("", "x", profile_.c_str()), 0);
}

TEST_F(WriterTest, WriteWithoutKeyDeletesSectionEvenWithValue) {
  write_file(profile_, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  EXPECT_EQ(profile_write("a", nullptr, "v", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[B]\r\ny=2\r\n");
  EXPECT_EQ(profile_write("B", "y", nullptr, profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[B]\r\n");
}

TEST_F(WriterTest, AbsentKeyOrValueInAddingAndPairModesTouchesNothing) {
  static const char* const entries[] = {"profile_insert",       "profile_append",
                                        "profile_write_quoted", "profile_write_blind",
                                        "profile_write_pair",   "profile_delete_pair",
                                        "profile_comment_pair"};
  const std::string before = "[S]\r\nk=1\r\n";
  const std::string missing = dir_.file("missing.ini");
  write_file(profile_, before);
  for (const char* name : entries) {
    SCOPED_TRACE(name);
    const Write& call = entry_point(name).call;
    EXPECT_EQ(call("S", nullptr, "v", profile_.c_str()), 0);
    EXPECT_EQ(call("S", "k", nullptr, profile_.c_str()), 0);
    EXPECT_EQ(call("S", nullptr, nullptr, profile_.c_str()), 0);
    EXPECT_EQ(call("S", nullptr, "v", missing.c_str()), 0);
    EXPECT_EQ(call("S", "k", nullptr, missing.c_str()), 0);
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    EXPECT_EQ(read_file(profile_), before);
    EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
  }
}

TEST_F(WriterTest, AbsentOrEmptySectionOrFileTouchesNothing) {
  const std::string before = "[S]\r\nk=1\r\n";
  write_file(profile_, before);
  for (const EntryPoint& e : entry_points()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.call(nullptr, "k", "v", profile_.c_str()), 0);
    EXPECT_EQ(e.call("", "k", "v", profile_.c_str()), 0);
    EXPECT_EQ(e.call("S", "k", "v", nullptr), 0);
    EXPECT_EQ(e.call("S", "k", "v", ""), 0);
    EXPECT_EQ(read_file(profile_), before);
  }
  EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
}

TEST_F(WriterTest, WriteModeIsAtRestAfterEveryEntryPoint) {
  for (const EntryPoint& e : entry_points()) {
    SCOPED_TRACE(e.name);
    write_file(profile_, "[S]\r\nk=1\r\n");
    e.call("S", "k", "2", profile_.c_str());
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    e.call("S", "k", "2", dir_.file("missing.ini").c_str());
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    e.call("", "k", "2", profile_.c_str());
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    fs::remove(dir_.file("missing.ini"));
    // The next plain write neither quotes, nor inserts, nor deletes.
    write_file(profile_, "[S]\r\nk=1\r\n");
    EXPECT_EQ(profile_write("S", "k", "v", profile_.c_str()), 1);
    EXPECT_EQ(read_file(profile_), "[S]\r\nk=v\r\n");
  }
}

TEST_F(WriterTest, ReplacementLeavesOnlyTheProfile) {
  write_file(profile_, "[A]\r\nx=1\r\n");
  write_file(dir_.file("other.txt"), "keep");
  for (const EntryPoint& e : entry_points()) {
    SCOPED_TRACE(e.name);
    e.call("A", "x", "2", profile_.c_str());
    EXPECT_EQ(names_in(dir_.path()), (Names{"app.ini", "other.txt"}));
  }
  EXPECT_EQ(profile_clean_up(profile_.c_str()), 1);
  EXPECT_EQ(names_in(dir_.path()), (Names{"app.ini", "other.txt"}));
  EXPECT_EQ(read_file(dir_.file("other.txt")), "keep");
}

TEST_F(WriterTest, DefaultFileIsWinIniInTheWorkingDirectory) {
  // In a child, so this process keeps its working directory.
  EXPECT_EQ(in_child([&] {
              if (chdir(dir_.path().c_str()) != 0) return 99;
              return static_cast<int>(profile_write_winini("S", "k", "value"));
            }),
            5);
  EXPECT_EQ(read_file(dir_.file("win.ini")), "[S]\r\nk=value\r\n");
  EXPECT_EQ(names_in(dir_.path()), Names{"win.ini"});
}

TEST_F(WriterTest, UnknownModeTouchesNothing) {
  write_file(profile_, "[S]\r\nk=1\r\n");
  EXPECT_EQ(quill::profile::write_profile(host_file_system(), 11, "S", "k", "v", profile_.c_str()), 0);
  EXPECT_EQ(quill::profile::write_profile(host_file_system(), 11, "S", "k", "v",
                                          dir_.file("missing.ini").c_str()),
            0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=1\r\n");
  EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
}

TEST_F(WriterTest, DirectoryOrFifoAsProfileFailsWithoutHanging) {
  const std::string directory = dir_.file("dir.ini");
  const std::string fifo = dir_.file("fifo.ini");
  ASSERT_TRUE(fs::create_directory(directory));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {directory, fifo}) {
    for (const EntryPoint& e : entry_points()) {
      SCOPED_TRACE(path + " " + e.name);
      EXPECT_EQ(in_child([&] { return e.call("S", "k", "v", path.c_str()); }), 0);
    }
    EXPECT_EQ(in_child([&] { return profile_clean_up(path.c_str()); }), 0);
  }
  EXPECT_TRUE(fs::is_directory(directory));
  EXPECT_TRUE(fs::is_empty(directory));
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(dir_.path()), (Names{"dir.ini", "fifo.ini"}));
}

TEST_F(WriterTest, LongIndentedLinesInTargetSectionPassThrough) {
  // Lines that continue a value are written in their place as they are
  // read, however long: the write goes ahead and changes one line only.
  std::string before = "[A]\r\nx=1\r\n";
  const std::string held = std::string(1, '\t') + std::string(4u << 20, 'h') + "\r\n";
  for (int i = 0; i < 5; ++i) before += held;
  std::string after = before + "y=2\r\n";
  before += "y=1\r\n";
  write_file(profile_, before);
  EXPECT_EQ(profile_write("A", "y", "2", profile_.c_str()), 1);
  EXPECT_TRUE(read_file(profile_) == after);
  EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
}

}  // namespace
