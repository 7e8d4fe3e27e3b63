// Another program changes the profile while a write of it runs, or the
// host's reads of it end before the size it had: the write is refused with
// the reason, and the other program's content, mode and names stay.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "front/messages.h"
#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/writer.h"
#include "profile/replace/file_replacement.h"
#include "support/acting_meanwhile.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

namespace fs = std::filesystem;
using profile::Reason;

// A profile of about 1.3 MB by default, over several read blocks, whose
// last section holds the key the writes change.
std::string large_profile(int sections = 12000) {
  std::string text;
  for (int s = 0; s < sections; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 4; ++k) text += "key" + std::to_string(k) + "=some value here\r\n";
  }
  text += "[Last]\r\nbeta=2\r\n";
  return text;
}

// UTF-8 text of ASCII alone in UTF-16 LE, behind its byte-order mark.
std::string utf16_le(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

struct Operation {
  const char* name;
  std::function<profile::Outcome(platform::FileSystem&, const std::string&)> run;
};

// The commands that replace a profile whole, each ending with beta=9 in
// [Last]; the batch writes a scratch file between its edits.
const std::vector<Operation>& operations() {
  static const std::vector<Operation> all = {
      {"write",
       [](platform::FileSystem& host, const std::string& path) {
         return profile::write_profile(host, profile::mode_plain, "Last", "beta", "9",
                                       path.c_str(), profile::NameRules::exact(),
                                       profile::file_replacer());
       }},
      {"apply",
       [](platform::FileSystem& host, const std::string& path) {
         std::vector<profile::Edit> edits{
             {profile::mode_plain, "Last", std::string("beta"), std::string("8")},
             {profile::mode_plain, "Last", std::string("beta"), std::string("9")}};
         return profile::apply_edits(host, path.c_str(), edits, profile::NameRules::exact(),
                                     profile::file_replacer());
       }},
  };
  return all;
}

void append_to(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out << bytes;
}

// --- Changes between the read and the rename ---

// What the other program does, and what of it must be there afterwards.
struct Change {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::function<void(const std::string& path)> check;
};

const std::vector<Change>& changes() {
  static const std::vector<Change> all = {
      {"a line appended",
       [](const std::string& path) { append_to(path, "added=by another\r\n"); },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == large_profile() + "added=by another\r\n");
       }},
      {"cut short",
       [](const std::string& path) { fs::resize_file(path, 100); },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == large_profile().substr(0, 100));
       }},
      // On Windows, the read-only attribute.
      {"made read-only",
       [](const std::string& path) {
         fs::permissions(path, fs::perms::owner_write | fs::perms::group_write |
                         fs::perms::others_write, fs::perm_options::remove);
       },
       [](const std::string& path) {
         EXPECT_TRUE(read_file(path) == large_profile());
         EXPECT_EQ(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
         // Writable again, so the directory can be removed on every host.
         fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
       }},
      {"a new hard link",
       [](const std::string& path) { fs::create_hard_link(path, path + ".link"); },
       [](const std::string& path) {
         // Both names still lead to the one file, which the rename would
         // have split into the new content and the old.
         EXPECT_TRUE(read_file(path) == large_profile());
         EXPECT_TRUE(fs::equivalent(path, path + ".link"));
       }},
  };
  return all;
}

TEST(ChangedMeanwhile, AChangeMadeDuringTheWriteIsNeverUndone) {
  for (const Operation& op : operations()) {
    for (const Change& change : changes()) {
      SCOPED_TRACE(std::string(op.name) + ", " + change.name);
      TempDir dir;
      std::string path = dir.file("p.ini");
      write_file(path, large_profile());
      ActingMeanwhile host([&] { change.make(path); });
      profile::Outcome outcome = op.run(host, path);
      EXPECT_EQ(outcome.reason, Reason::changed_meanwhile);
      EXPECT_EQ(outcome.count, 0);
      change.check(path);
      std::vector<std::string> names = names_in(dir.path());
      std::erase(names, "p.ini.link");
      EXPECT_EQ(names, std::vector<std::string>{"p.ini"});
    }
  }
}

// --- Reads that end before the size seen ---

// Reports the end of every file from the nth call of one kind of read on
// (read, or read at an offset), as a host whose size was stale, or a file
// another program cut, would.
class EndingEarly final : public FaultyFileSystem {
 public:
  EndingEarly(std::string kind, int from) : kind_(std::move(kind)), from_(from) {}

  long read(const platform::FileHandle& file, char* buffer, std::size_t size) override {
    if (ends("read")) return 0;
    return FaultyFileSystem::read(file, buffer, size);
  }
  long read_at(const platform::FileHandle& file, long long offset, char* buffer,
               std::size_t size) override {
    if (ends("read_at")) return 0;
    return FaultyFileSystem::read_at(file, offset, buffer, size);
  }
  // Whether any read was made to end.
  bool ended() const { return seen_ >= from_; }

 private:
  bool ends(const char* kind) { return kind_ == kind && ++seen_ >= from_; }

  std::string kind_;
  int from_;
  int seen_ = 0;
};

// Every read that ends early, on every path a profile is read by (blocks
// of a file read front to back, reads at an offset, a file's bytes read as
// a stream, UTF-16 decoded on the way): the write either got all it needed
// before the end came, or is refused and the file stays whole.
TEST(ChangedMeanwhile, AReadThatEndsBeforeTheSizeSeenIsNeverWritten) {
  const std::string utf8 = large_profile();
  const std::string utf8_after = utf8.substr(0, utf8.size() - 8) + "beta=9\r\n";
  // Decoded in smaller blocks: a smaller file crosses as many.
  const std::string utf16_text = large_profile(1500);
  const std::string utf16 = utf16_le(utf16_text);
  const std::string utf16_after =
      utf16_le(utf16_text.substr(0, utf16_text.size() - 8) + "beta=9\r\n");
  struct Input {
    const char* name;
    const std::string& before;
    const std::string& after;
  };
  const Input inputs[] = {{"UTF-8", utf8, utf8_after}, {"UTF-16", utf16, utf16_after}};
  for (const Operation& op : operations()) {
    for (const Input& input : inputs) {
      for (bool as_stream : {false, true}) {
        for (const char* kind : {"read", "read_at"}) {
          int refused = 0;
          for (int from = 1;; ++from) {
            SCOPED_TRACE(std::string(op.name) + ", " + input.name +
                         (as_stream ? ", as a stream, " : ", ") + kind + " ends from call " +
                         std::to_string(from));
            TempDir dir;
            std::string path = dir.file("p.ini");
            write_file(path, input.before);
            EndingEarly host(kind, from);
            host.report_no_size = as_stream;
            profile::Outcome outcome = op.run(host, path);
            if (!host.ended()) {
              EXPECT_EQ(outcome.reason, Reason::done);
              EXPECT_TRUE(read_file(path) == input.after);
              break;
            }
            if (outcome.ok()) {
              EXPECT_TRUE(read_file(path) == input.after) << read_file(path).size() << " bytes";
            } else {
              ++refused;
              // The batch's own scratch file ending early is a failed read.
              if (std::string(op.name) == "write" || from == 1) {
                EXPECT_EQ(outcome.reason, Reason::changed_meanwhile);
              }
              EXPECT_TRUE(read_file(path) == input.before) << read_file(path).size() << " bytes";
            }
            EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
            ASSERT_LT(from, 1000);
          }
          // A profile read front to back ends early at its first read.
          if (std::string(kind) == "read") {
            EXPECT_GT(refused, 0) << op.name << ", " << input.name;
          }
        }
      }
    }
  }
}

// The file is cut while the host copies its rest into the new file: half
// copied, the rest is no longer there.
class CutDuringCopy final : public FaultyFileSystem {
 public:
  explicit CutDuringCopy(std::string path) : path_(std::move(path)) {}
  platform::CopyResult copy_range(const platform::FileHandle& from, long long offset,
                                  const platform::FileHandle& to, std::size_t size) override {
    platform::CopyResult copied = FaultyFileSystem::copy_range(from, offset, to, size / 2);
    if (!copied.unsupported && !cut) {
      fs::resize_file(path_, static_cast<std::uintmax_t>(offset));
      cut = true;
    }
    return copied;
  }
  bool cut = false;

 private:
  std::string path_;
};

TEST(ChangedMeanwhile, ACutDuringTheCopyInsideTheHostIsAChangeNotAReadError) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  // The edit is at the top, so nearly all the file is copied inside the host.
  const std::string before = "[First]\r\nalpha=1\r\n" + large_profile();
  write_file(path, before);
  CutDuringCopy host(path);
  profile::Outcome outcome =
      profile::write_profile(host, profile::mode_plain, "First", "alpha", "9", path.c_str(),
                             profile::NameRules::exact(), profile::file_replacer());
  if (!host.cut) GTEST_SKIP() << "this host copies no file inside itself";
  EXPECT_EQ(outcome.reason, Reason::changed_meanwhile);
  EXPECT_EQ(front::outcome_message("p.ini", outcome, nullptr),
            "p.ini was not changed: another program changed it meanwhile.");
  const std::string theirs = read_file(path);
  EXPECT_LT(theirs.size(), before.size());
  EXPECT_TRUE(before.starts_with(theirs));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
}

}  // namespace
}  // namespace quill::test
