// A read error in any input is a failure: the profile a read lists, an apply
// script, a response file and a merge source. Status 0, nothing changed,
// no partial list taken for a whole one, and one line on standard error.
// The host's file services read here in small pieces, one of which fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/forwarding_file_system.h"
#include "support/run_in_process.h"
#include "support/run_program.h"

namespace {

using quill::test::ForwardingFileSystem;
using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_entry_in_process;
using quill::test::TempDir;
using quill::test::write_file;

std::string at_file(const std::string& path) {
  std::string argument = "@";
  argument += path;
  return argument;
}

// Reads at most 16 bytes at a time, and fails the read numbered fail_at
// (counting the reads of every file from 1; 0 fails none).
class FailingRead final : public ForwardingFileSystem {
 public:
  explicit FailingRead(int fail_at) : fail_at_(fail_at) {}
  long read(const quill::platform::FileHandle& file, char* buffer, std::size_t size) override {
    if (++reads_ == fail_at_) return -1;
    return ForwardingFileSystem::read(file, buffer, std::min<std::size_t>(size, 16));
  }
  int reads() const { return reads_; }

 private:
  int fail_at_;
  int reads_ = 0;
};

// Many sections and keys, so that a failure in the middle cuts a list.
std::string long_profile() {
  std::string text;
  for (int s = 0; s < 8; ++s) {
    text += "[S" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 6; ++k) text += "key" + std::to_string(k) + "=value\r\n";
  }
  return text;
}

class ReadErrors : public testing::Test {
 protected:
  void SetUp() override { write_file(profile(), long_profile()); }
  std::string profile() const { return dir_.file("p.ini"); }
  TempDir dir_;
};

TEST_F(ReadErrors, AListCutShortIsNotTakenForTheWholeList) {
  struct Case {
    std::vector<std::string> args;
    std::string whole_out;
  };
  const Case cases[] = {
      {{"list_sections", profile()}, "S0\nS1\nS2\nS3\nS4\nS5\nS6\nS7\n"},
      {{"list_keys", profile(), "S5"}, "key0\nkey1\nkey2\nkey3\nkey4\nkey5\n"},
      {{"read_section", profile(), "S5"},
       "key0=value\nkey1=value\nkey2=value\nkey3=value\nkey4=value\nkey5=value\n"},
      {{"read", profile(), "S7", "key5"}, "value\n"},
      {{"read_to_environment", profile(), "S7", "key5", "V"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    FailingRead whole(0);
    ProgramRun run = run_entry_in_process(c.args, whole);
    ASSERT_EQ(run.status, 1);
    ASSERT_EQ(run.out, c.whole_out);
    ASSERT_GT(whole.reads(), 20);

    // A failure in the middle of the file, or of the section itself.
    for (int fail_at : {whole.reads() / 2, whole.reads() - 3}) {
      SCOPED_TRACE(fail_at);
      FailingRead failing(fail_at);
      run = run_entry_in_process(c.args, failing);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "quill : " + profile() + " could not be read to its end.\n");
      // Lists are printed whole or not at all; read_section streams what
      // it found, and its status says it is not all.
      if (c.args[0] == "list_sections" || c.args[0] == "list_keys") {
        EXPECT_EQ(run.out, "");
      }
      if (!c.whole_out.empty()) {
        EXPECT_NE(run.out, c.whole_out);
      }
    }
  }
  EXPECT_EQ(read_file(profile()), long_profile());
}

TEST_F(ReadErrors, AScriptCutShortChangesNothing) {
  std::string script;
  for (int i = 0; i < 40; ++i) script += "write S0 key" + std::to_string(i) + " new\n";
  write_file(dir_.file("s.txt"), script);
  // The reads of the script alone: a profile in a missing directory is
  // never read.
  FailingRead counting(0);
  ProgramRun run = run_entry_in_process({"apply", dir_.file("none/p.ini"), dir_.file("s.txt")}, counting);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.err, "quill : " + dir_.file("none/p.ini") +
                         " was not changed: its directory does not exist.\n");
  int script_reads = counting.reads();
  ASSERT_GT(script_reads, 10);
  for (int fail_at : {1, script_reads / 2, script_reads}) {
    SCOPED_TRACE(fail_at);
    FailingRead failing(fail_at);
    run = run_entry_in_process({"apply", profile(), dir_.file("s.txt")}, failing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quill : can't read the script '" + dir_.file("s.txt") +
                           "'; nothing was changed\n");
    EXPECT_EQ(read_file(profile()), long_profile());
  }
}

TEST_F(ReadErrors, AResponseFileCutShortRunsNothing) {
  write_file(dir_.file("args"), "write\n" + profile() + "\nS0\nkey0\nnew\n");
  FailingRead whole(0);
  ASSERT_EQ(run_entry_in_process({at_file(dir_.file("args"))}, whole).status, 1);
  write_file(profile(), long_profile());
  FailingRead failing(3);
  ProgramRun run = run_entry_in_process({at_file(dir_.file("args"))}, failing);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "quill : the response file '" + dir_.file("args") +
                         "' could not be read to its end.\n");
  EXPECT_EQ(read_file(profile()), long_profile());
}

TEST_F(ReadErrors, AMergeSourceCutShortChangesNothing) {
  write_file(dir_.file("source.ini"), long_profile());
  write_file(profile(), "[T]\r\nt=1\r\n");
  FailingRead failing(5);
  ProgramRun run = run_entry_in_process({"merge", profile(), dir_.file("source.ini")}, failing);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + profile() + " was not changed: the source " +
                         dir_.file("source.ini") + " could not be read to its end.\n");
  EXPECT_EQ(read_file(profile()), "[T]\r\nt=1\r\n");
  EXPECT_EQ(names_in(dir_.path()), (std::vector<std::string>{"p.ini", "source.ini"}));
}

// The old content of a write cut short: nothing is written, and the line
// says why (a read error, not "nothing to do").
TEST_F(ReadErrors, AProfileCutShortUnderAWriteChangesNothing) {
  for (const char* word : {"write", "delete", "uncomment", "clean_up"}) {
    SCOPED_TRACE(word);
    FailingRead failing(6);
    std::vector<std::string> args = {word, profile()};
    if (std::string(word) != "clean_up") args.insert(args.end(), {"S7", "key5"});
    if (std::string(word) == "write") args.push_back("new");
    ProgramRun run = run_entry_in_process(args, failing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "quill : " + profile() + " was not changed: a read or write error occurred.\n");
    EXPECT_EQ(read_file(profile()), long_profile());
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"p.ini"});
  }
}

// A profile or merge source that is there but cannot be opened (no right
// to read it, an I/O error on its open) is a failure the line names, never
// "found nothing": nothing on standard output, nothing changed. The host's
// own errors reach here as such in the end-to-end test beside this file.
class UnopenedFile final : public ForwardingFileSystem {
 public:
  UnopenedFile(std::string path, quill::platform::HostError error)
      : path_(std::move(path)), error_(error) {}
  quill::platform::HostResult<quill::platform::FileHandle> open_read(
      const std::string& path) override {
    if (path == path_) return {{}, error_};
    return ForwardingFileSystem::open_read(path);
  }

 private:
  std::string path_;
  quill::platform::HostError error_;
};

TEST_F(ReadErrors, AFileThatCannotBeOpenedIsAFailureNotNothing) {
  using quill::platform::HostError;
  const std::string source = dir_.file("source.ini");
  write_file(source, "[S0]\r\nadded=1\r\n");
  const std::vector<std::vector<std::string>> reads = {
      {"read", profile(), "S7", "key5"},
      {"read_section", profile(), "S5"},
      {"list_sections", profile()},
      {"list_keys", profile(), "S5"},
      {"read_all", profile(), "S7", "key5"},
      {"exists", profile(), "S7", "key5"},
      {"export_section", profile(), "S5"},
      {"read_to_environment", profile(), "S7", "key5", "V"},
  };
  const struct {
    HostError error;
    std::string why;
  } errors[] = {{HostError::permission, "you may not read it"},
                {HostError::other, "a read error occurred"}};
  for (const auto& e : errors) {
    SCOPED_TRACE(e.why);
    for (const std::vector<std::string>& args : reads) {
      SCOPED_TRACE(args[0]);
      UnopenedFile unopened(profile(), e.error);
      ProgramRun run = run_entry_in_process(args, unopened);
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "quill : " + profile() + " could not be opened: " + e.why + ".\n");
    }
    UnopenedFile unopened(source, e.error);
    ProgramRun merged = run_entry_in_process({"merge", profile(), source}, unopened);
    EXPECT_EQ(merged.status, 0);
    EXPECT_EQ(merged.err, "quill : " + profile() + " was not changed: the source " + source +
                              " could not be opened (" + e.why + ").\n");
    EXPECT_EQ(read_file(profile()), long_profile());
  }
  // A missing file is no failure: nothing found, nothing said. Nor is a
  // directory, which the host's own file services take for no file.
  for (const std::vector<std::string>& args : reads) {
    SCOPED_TRACE(args[0]);
    UnopenedFile missing(profile(), HostError::not_found);
    ProgramRun run = run_entry_in_process(args, missing);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> of_directory = args;
    of_directory[1] = dir_.path();
    ForwardingFileSystem host;
    run = run_entry_in_process(of_directory, host);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
