// Every host call of a replacement is made to fail in turn; after each the
// profile must be whole (old or new content, nothing else) and the result
// honest, with no temporary file left behind.
#include <gtest/gtest.h>


#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/replace/file_replacement.h"
#include "profile/text/physical_lines.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

// A profile of several MB whose last section holds the key to change, so
// the rewrite crosses many views and read blocks.
std::string large_profile() {
  std::string text;
  for (int s = 0; s < 30000; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 4; ++k) text += "key" + std::to_string(k) + "=some value here\r\n";
    text += "\r\n";
  }
  text += "[Last]\r\nbeta=2\r\n";
  return text;
}

struct Operation {
  const char* name;
  std::function<std::int16_t(platform::FileSystem&, const std::string&)> run;
  bool file_exists_before;
  std::string before;
  std::string after;  // the content a successful run leaves
  std::int16_t result;
};

std::vector<Operation> operations() {
  std::string big = large_profile();
  std::string big_after = big.substr(0, big.size() - 8) + "beta=9\r\n";
  std::string small = "; note\r\n[A]\r\nx=1\r\n  indented\r\n";
  // A blank line longer than a read block, held and then copied again
  // from the old file.
  std::string held = "[A]\r\nx=1\r\n" + std::string(600000, ' ') + "\r\ny=1\r\n";
  std::string held_after = held.substr(0, held.size() - 5) + "y=9\r\n";
  return {
      {"write existing",
       [](platform::FileSystem& fs, const std::string& path) {
         return profile::write_profile(fs, profile::mode_plain, "Last", "beta", "9", path.c_str(),
                                       quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer())
             .count;
       },
       true, big, big_after, 1},
      {"write behind a held run",
       [](platform::FileSystem& fs, const std::string& path) {
         return profile::write_profile(fs, profile::mode_plain, "A", "y", "9", path.c_str(),
                                       quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer())
             .count;
       },
       true, held, held_after, 1},
      {"create missing",
       [](platform::FileSystem& fs, const std::string& path) {
         return profile::write_profile(fs, profile::mode_plain, "S", "k", "value", path.c_str(),
                                       quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer())
             .count;
       },
       false, "", "[S]\r\nk=value\r\n", 5},
      {"clean up",
       [](platform::FileSystem& fs, const std::string& path) {
         return profile::clean_up_profile(fs, path.c_str(), quill::profile::NameRules::exact(),
                                          quill::profile::file_replacer())
             .count;
       },
       true, small, "[A]\r\nx=1\r\n", 1},
  };
}

void check_every_failure(const Operation& op, bool report_no_size, bool named_temporaries = false) {
  for (int fail_at = 1;; ++fail_at) {
    TempDir dir;
    std::string path = dir.file("profile.ini");
    if (op.file_exists_before) write_file(path, op.before);
    FaultyFileSystem fs(fail_at);
    fs.report_no_size = report_no_size;
    fs.named_temporaries = named_temporaries;
    std::int16_t result = op.run(fs, path);
    std::string failed = fs.failed_call();
    SCOPED_TRACE(std::string(op.name) + ": call " + std::to_string(fail_at) + " (" +
                 (failed.empty() ? "none" : failed) + ") fails");
    std::vector<std::string> names = names_in(dir.path());
    bool exists = std::count(names.begin(), names.end(), "profile.ini") == 1;
    if (failed == "sync_directory") {
      // The new name is in place but may not outlast a power loss: reported.
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(exists);
      EXPECT_TRUE(read_file(path) == op.after);
    } else if (result == 0) {
      EXPECT_FALSE(failed.empty()) << "a run without a fault must succeed";
      EXPECT_EQ(exists, op.file_exists_before);
      if (op.file_exists_before) {
        EXPECT_TRUE(read_file(path) == op.before) << "the old content changed";
      }
    } else {
      EXPECT_EQ(result, op.result);
      EXPECT_TRUE(exists);
      EXPECT_TRUE(read_file(path) == op.after) << "not the new content";
    }
    // Only a failed removal may leave the new file behind.
    std::vector<std::string> expected_names;
    if (exists) expected_names.push_back("profile.ini");
    if (failed != "remove") {
      EXPECT_EQ(names, expected_names);
    }
    if (failed.empty()) break;  // past the last call: every call has had its turn
    ASSERT_LT(fail_at, 10000);
  }
}

TEST(ReplacementFaults, EveryFailingCallLeavesTheProfileWholeThroughViews) {
  for (const Operation& op : operations()) check_every_failure(op, false);
}

TEST(ReplacementFaults, EveryFailingCallLeavesTheProfileWholeThroughBlockReads) {
  for (const Operation& op : operations()) check_every_failure(op, true);
}

TEST(ReplacementFaults, EveryFailingCallLeavesTheProfileWholeWithNamedTemporaryFiles) {
  for (const Operation& op : operations()) check_every_failure(op, true, true);
}

TEST(ReplacementFaults, TheStepsComeInASafeOrder) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  FaultyFileSystem fs;
  ASSERT_EQ(
      profile::write_profile(fs, profile::mode_plain, "A", "x", "2", path.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer())
          .count,
      1);
  const std::vector<std::string>& calls = fs.calls();
  auto at = [&](const char* name) {
    return std::find(calls.begin(), calls.end(), name) - calls.begin();
  };
  // Locked before the old file is opened; the directory looked at before
  // anything is made in it; the owner settled before any content is
  // written (a change of owner clears capabilities), the attributes after
  // the content (a write clears capabilities) and the permission bits after
  // both (a write clears set-id bits); flushed, the attributes read back,
  // before the new file gets a name; the name's file checked just before
  // the rename, which is made durable last.
  EXPECT_LT(at("lock_directory"), at("open_existing"));
  EXPECT_LT(at("open_existing"), at("names_fixed"));
  EXPECT_LT(at("names_fixed"), at("create_file"));
  EXPECT_LT(at("set_owner"), at("write"));
  EXPECT_LT(at("write"), at("copy_extended_attributes"));
  EXPECT_LT(at("copy_extended_attributes"), at("set_protection"));
  EXPECT_LT(at("set_protection"), at("sync"));
  EXPECT_LT(at("sync"), at("same_extended_attributes"));
  EXPECT_LT(at("same_extended_attributes"), at("name_temporary"));
  EXPECT_LT(at("name_temporary"), at("identity"));
  EXPECT_LT(at("identity"), at("replace"));
  EXPECT_EQ(at("replace") - at("identity"), 1) << "a host call between the check and the rename";
  EXPECT_LT(at("replace"), at("sync_directory"));
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "remove"), 0);
  EXPECT_EQ(read_file(path), "[A]\r\nx=2\r\n");
}

// A missing profile is made the same way: its new file is written, given
// its permission bits and flushed before it gets the profile's name (never
// over a file that appeared meanwhile), and the name is made durable last.
TEST(ReplacementFaults, TheStepsOfCreatingAMissingProfileComeInASafeOrder) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  FaultyFileSystem fs;
  ASSERT_EQ(
      profile::write_profile(fs, profile::mode_plain, "A", "x", "value", path.c_str(),
                             quill::profile::NameRules::exact(), quill::profile::file_replacer())
          .count,
      5);
  const std::vector<std::string>& calls = fs.calls();
  auto at = [&](const char* name) {
    return std::find(calls.begin(), calls.end(), name) - calls.begin();
  };
  const auto none = static_cast<std::ptrdiff_t>(calls.size());
  for (const char* step : {"lock_directory", "names_fixed", "create_file", "write",
                           "set_protection", "sync", "name_new", "sync_directory"}) {
    EXPECT_NE(at(step), none) << step << " was not called";
  }
  EXPECT_LT(at("lock_directory"), at("names_fixed"));
  EXPECT_LT(at("names_fixed"), at("create_file"));
  EXPECT_LT(at("create_file"), at("write"));
  EXPECT_LT(at("write"), at("set_protection"));
  EXPECT_LT(at("set_protection"), at("sync"));
  EXPECT_LT(at("sync"), at("name_new"));
  EXPECT_LT(at("name_new"), at("sync_directory"));
  // The content is all written before the flush that precedes the name.
  const auto last_write = calls.rend() - std::find(calls.rbegin(), calls.rend(), "write") - 1;
  EXPECT_LT(last_write, at("sync"));
  // Nothing is there to replace or to take away.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "replace"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "remove"), 0);
  EXPECT_EQ(read_file(path), "[A]\r\nx=value\r\n");
}

// A host error in one step comes back as the replacement's reason, with the
// host's error kind kept, and leaves the file as it was.
TEST(ReplacementFaults, EachFailingStepGivesItsReason) {
  using platform::HostError;
  using profile::Reason;
  struct Case {
    const char* call;
    HostError injected;
    Reason reason;
  };
  const Case cases[] = {
      {"lock_directory", HostError::permission, Reason::no_lock},
      {"open_existing", HostError::permission, Reason::not_writable},
      {"open_existing", HostError::other, Reason::io_error},
      {"set_owner", HostError::permission, Reason::owner_not_kept},
      {"copy_extended_attributes", HostError::permission, Reason::attribute_not_copied},
      {"copy_extended_attributes", HostError::no_space, Reason::attribute_not_copied},
      {"create_file", HostError::no_space, Reason::io_error},
      {"write", HostError::no_space, Reason::io_error},
      {"sync", HostError::other, Reason::io_error},
      {"replace", HostError::permission, Reason::io_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call));
    TempDir dir;
    std::string path = dir.file("p.ini");
    write_file(path, "[A]\r\nx=1\r\n");
    FaultyFileSystem fs(c.call, c.injected);
    profile::Outcome outcome = profile::replace_file(
        fs, path, profile::WhenMissing::leave,
        [&](profile::ByteSource* old, platform::TextOutput& out) {
          profile::PhysicalLines lines(fs);
          lines.open(*old);
          lines.copy_rest(out);
          out.write_raw("y=2\r\n");
          return true;
        });
    EXPECT_EQ(fs.failed_call(), c.call);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.error, c.injected);
    EXPECT_EQ(read_file(path), "[A]\r\nx=1\r\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

// Another program renames a file of its own (other, in the same directory)
// over the profile while the replacement runs: at the last moment before
// the replacement checks the name, so the check must see it. The rename is
// the host's own, as the replacement makes it.
class SwappedMeanwhile final : public FaultyFileSystem {
 public:
  explicit SwappedMeanwhile(std::string other) : other_(std::move(other)) {}

  platform::HostResult<platform::FileId> identity(const platform::FileHandle& directory,
                                                  const std::string& name) override {
    if (!tried_) {
      tried_ = true;
      swapped = succeeded(ForwardingFileSystem::replace(directory, other_, name));
    }
    return FaultyFileSystem::identity(directory, name);
  }

  bool swapped = false;

 private:
  std::string other_;
  bool tried_ = false;
};

#define SKIP_UNLESS_SWAPPED(fs)                                                        \
  if (!(fs).swapped)                                                                   \
  GTEST_SKIP() << "the host lets no other program rename a file over one held open"

TEST(ReplacementFaults, AFileAnotherProgramPutUnderTheNameIsNeverReplaced) {
  const std::string before = large_profile();
  const std::string theirs = "[Theirs]\r\nkept=yes\r\n" + before;
  struct Case {
    const char* name;
    std::function<bool(platform::FileSystem& fs, const std::string& path)> run;  // true: done
  };
  const Case cases[] = {
      {"write",
       [](platform::FileSystem& fs, const std::string& path) {
         return profile::write_profile(fs, profile::mode_plain, "Last", "beta", "9", path.c_str(),
                                       quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer())
                    .count != 0;
       }},
      {"clean up",
       [](platform::FileSystem& fs, const std::string& path) {
         return profile::clean_up_profile(fs, path.c_str(), quill::profile::NameRules::exact(),
                                          quill::profile::file_replacer())
                    .count != 0;
       }},
      {"apply",
       [](platform::FileSystem& fs, const std::string& path) {
         std::vector<profile::Edit> edits{
             {profile::mode_plain, "Section1", std::string("key0"), std::string("x")},
             {profile::mode_plain, "Last", std::string("beta"), std::string("9")}};
         return profile::apply_edits(fs, path.c_str(), edits, quill::profile::NameRules::exact(),
                                     quill::profile::file_replacer())
             .ok();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("p.ini");
    std::string other = dir.file("theirs.ini");
    write_file(path, before);
    write_file(other, theirs);
    SwappedMeanwhile fs("theirs.ini");
    bool done = c.run(fs, path);
    SKIP_UNLESS_SWAPPED(fs);
    EXPECT_FALSE(done) << "reported done";
    EXPECT_TRUE(read_file(path) == theirs) << "the other program's file was replaced";
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

TEST(ReplacementFaults, AFileAnotherProgramPutUnderTheNameGivesItsReason) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  write_file(dir.file("theirs.ini"), "[B]\r\n");
  SwappedMeanwhile fs("theirs.ini");
  profile::Outcome outcome = profile::replace_file(
      fs, path, profile::WhenMissing::leave,
      [&](profile::ByteSource* old, platform::TextOutput& out) {
        profile::PhysicalLines lines(fs);
        lines.open(*old);
        lines.copy_rest(out);
        out.write_raw("y=2\r\n");
        return true;
      });
  SKIP_UNLESS_SWAPPED(fs);
  EXPECT_EQ(outcome.reason, profile::Reason::replaced_meanwhile);
  EXPECT_FALSE(outcome.ok());
  EXPECT_EQ(read_file(path), "[B]\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

// When only the flush of the directory after the rename fails, the new
// content is in place: the reason says so, and it is no success.
TEST(ReplacementFaults, AFailedDirectoryFlushAfterTheRenameIsNamed) {
  for (bool exists : {true, false}) {
    SCOPED_TRACE(exists ? "replacing" : "creating");
    TempDir dir;
    std::string path = dir.file("p.ini");
    if (exists) write_file(path, "[A]\r\nx=1\r\n");
    FaultyFileSystem fs("sync_directory", platform::HostError::other);
    profile::Outcome outcome = profile::replace_file(
        fs, path, profile::WhenMissing::create,
        [](profile::ByteSource*, platform::TextOutput& out) {
          out.write_raw("[N]\r\nk=v\r\n");
          return true;
        });
    EXPECT_EQ(fs.failed_call(), "sync_directory");
    EXPECT_EQ(outcome.reason, profile::Reason::directory_not_flushed);
    EXPECT_EQ(outcome.error, platform::HostError::other);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(read_file(path), "[N]\r\nk=v\r\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

// The content writer is handed the old content and may give up; the file
// then stays as it was.
TEST(ReplacementFaults, AContentWriterThatGivesUpChangesNothing) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, "[A]\r\nx=1\r\n");
  platform::FileSystem& fs = platform::host_file_system();
  std::string seen;
  profile::Outcome outcome = profile::replace_file(
      fs, path, profile::WhenMissing::leave, [&](profile::ByteSource* old, platform::TextOutput& out) {
        profile::PhysicalLines lines(fs);
        lines.open(*old);
        profile::PhysicalLines::Head head;
        while (lines.peek_line(100, head)) {
          seen += std::string(head.bytes) + "|";
          lines.copy_content(out);
        }
        return false;
      });
  EXPECT_EQ(outcome.reason, profile::Reason::content_not_written);
  EXPECT_EQ(seen, "[A]|x=1|");
  EXPECT_EQ(read_file(path), "[A]\r\nx=1\r\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

}  // namespace
}  // namespace quill::test
