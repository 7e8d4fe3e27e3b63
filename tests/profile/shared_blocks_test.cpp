// Writes on a host whose new files can share blocks with the old file: the
// unchanged whole blocks at the head (and, where the change keeps the
// offsets within a block, at the tail) are shared, never written; the new
// file holds byte for byte what a host without sharing gives; a failed
// share refuses the write and leaves the old file; a refused one copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/writer.h"
#include "support/run_program.h"
#include "support/utf8_text_file_system.h"

namespace quill::test {
namespace {

using platform::CopyResult;
using platform::FileHandle;
using platform::HostError;
using namespace profile;  // the write modes

constexpr long default_block = 4096;

enum class Share {
  yes,
  refused,
  fails,
  cut,  // another program cuts the old file to its half first
};

// Shares by copying (the test sees only what lands where), checking each
// request keeps to what a file system that shares blocks accepts: the
// source's offset and the new file's position on block boundaries, whole
// blocks or up to the source's end.
class SharingFileSystem final : public Utf8TextFileSystem {
 public:
  explicit SharingFileSystem(Share share, long block = default_block)
      : share_(share), block_(block) {}

  long clone_block_size(const FileHandle&) override { return block_; }

  CopyResult clone_range(const FileHandle& from, long long offset, const FileHandle& to,
                         std::size_t size) override {
    CopyResult result;
    if (share_ == Share::refused) {
      result.unsupported = true;
      return result;
    }
    if (share_ == Share::fails) {
      result.error = HostError::no_space;
      return result;
    }
    if (share_ == Share::cut && !cut_path.empty()) {
      std::filesystem::resize_file(cut_path, std::filesystem::file_size(cut_path) / 2);
      cut_path.clear();
    }
    const long long end = offset + static_cast<long long>(size);
    if (end > regular_size(from)) {
      result.unsupported = true;  // as the host refuses a range past the end
      return result;
    }
    if (offset % block_ != 0 || written_[&to] % block_ != 0 ||
        (size % static_cast<std::size_t>(block_) != 0 && end != regular_size(from))) {
      misaligned_ = true;
      result.unsupported = true;
      return result;
    }
    std::string bytes(size, '\0');
    if (read_at(from, offset, bytes.data(), size) != static_cast<long>(size)) {
      result.error = HostError::other;
      return result;
    }
    if (HostError e = Utf8TextFileSystem::write(to, bytes.data(), size); !platform::succeeded(e)) {
      result.error = e;
      return result;
    }
    written_[&to] += static_cast<long long>(size);
    shared_ += static_cast<long long>(size);
    result.count = static_cast<long>(size);
    return result;
  }

  HostError write(const FileHandle& file, const char* data, std::size_t size) override {
    HostError e = Utf8TextFileSystem::write(file, data, size);
    if (platform::succeeded(e)) written_[&file] += static_cast<long long>(size);
    return e;
  }

  CopyResult copy_range(const FileHandle& from, long long offset, const FileHandle& to,
                        std::size_t size) override {
    CopyResult result = Utf8TextFileSystem::copy_range(from, offset, to, size);
    if (result.count > 0) written_[&to] += result.count;
    return result;
  }

  std::string cut_path;  // the file Share::cut cuts
  long long shared() const { return shared_; }
  bool misaligned() const { return misaligned_; }

 private:
  Share share_;
  long block_;
  std::map<const FileHandle*, long long> written_;
  long long shared_ = 0;
  bool misaligned_ = false;
};

// About 3 MB in 30,000 sections, lines ending as given.
std::string big_profile(const std::string& end, const std::string& front = {}) {
  std::string text = front;
  for (int s = 0; s < 30000; ++s) {
    text += "[Section" + std::to_string(s) + "]" + end;
    text += "key0=some value here" + end + "key1=another" + end + end;
  }
  return text;
}

struct Case {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  const char* value;
  // Whether the change keeps the length, so the tail lies as far into its
  // blocks as before and is shared too.
  bool keeps_length;
};

std::vector<Case> cases() {
  return {
      {"CrLfNearTheEnd", big_profile("\r\n"), "Section29990", "key1", "changed!", false},
      {"LfNearTheEnd", big_profile("\n"), "Section29990", "key1", "changed!", false},
      {"CrAloneNearTheEnd", big_profile("\r"), "Section29990", "key1", "changed!", false},
      {"WithAByteOrderMark", big_profile("\r\n", "\xEF\xBB\xBF"), "Section29990", "key1",
       "changed!", false},
      {"InTheMiddleKeepingTheLength", big_profile("\r\n"), "Section15000", "key1", "ANOTHER",
       true},
      {"NewKeyInTheMiddle", big_profile("\r\n"), "Section15000", "key9", "new", false},
  };
}

struct Result {
  Outcome outcome;
  std::string bytes;
};

Result write_with(platform::FileSystem& fs, const TempDir& dir, const Case& c) {
  std::string path = dir.file("profile.ini");
  write_file(path, c.text);
  Outcome outcome = write_profile(fs, mode_plain, c.section, c.key, c.value, path.c_str(),
                                  NameRules::exact(), file_replacer());
  return {outcome, read_file(path)};
}

TEST(SharedBlocks, TheNewFileIsTheSameAndSharesItsUnchangedBlocks) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Utf8TextFileSystem plain;
    Result expected = write_with(plain, dir, c);
    ASSERT_TRUE(expected.outcome.ok());
    ASSERT_NE(expected.bytes, c.text);

    SharingFileSystem sharing(Share::yes);
    Result got = write_with(sharing, dir, c);
    EXPECT_EQ(got.outcome.reason, Reason::done);
    EXPECT_EQ(got.bytes, expected.bytes);
    EXPECT_FALSE(sharing.misaligned());
    // Every whole block in front of the first byte that differs is shared.
    const auto [old_at, new_at] =
        std::mismatch(c.text.begin(), c.text.end(), expected.bytes.begin(), expected.bytes.end());
    const long long head = (old_at - c.text.begin()) / default_block * default_block;
    EXPECT_GE(sharing.shared(), head);
    // With the length kept the tail's whole blocks are shared too: all but
    // the blocks the change lies in.
    if (c.keeps_length) {
      EXPECT_GE(sharing.shared(), static_cast<long long>(c.text.size()) - 3 * default_block);
    }
  }
}

TEST(SharedBlocks, AProfileWrittenBackUnchangedIsSharedWhole) {
  TempDir dir;
  std::string path = dir.file("profile.ini");
  const std::string text = big_profile("\r\n");
  write_file(path, text);
  SharingFileSystem sharing(Share::yes);
  // The key is not there: the text is written back as it was.
  Outcome outcome = write_profile(sharing, mode_delete_key, "Section5", "absent", nullptr,
                                  path.c_str(), NameRules::exact(), file_replacer());
  EXPECT_EQ(outcome.reason, Reason::nothing_to_remove);
  EXPECT_EQ(read_file(path), text);
  EXPECT_EQ(sharing.shared(), static_cast<long long>(text.size()));
}

TEST(SharedBlocks, ARefusedShareCopiesAndAFailedOneLeavesTheOldFile) {
  const Case c = cases().front();
  TempDir dir;
  Utf8TextFileSystem plain;
  Result expected = write_with(plain, dir, c);

  SharingFileSystem refused(Share::refused);
  Result copied = write_with(refused, dir, c);
  EXPECT_EQ(copied.outcome.reason, Reason::done);
  EXPECT_EQ(copied.bytes, expected.bytes);
  EXPECT_EQ(refused.shared(), 0);

  SharingFileSystem failing(Share::fails);
  Result failed = write_with(failing, dir, c);
  EXPECT_EQ(failed.outcome.reason, Reason::io_error);
  EXPECT_EQ(failed.outcome.error, HostError::no_space);
  EXPECT_EQ(failed.bytes, c.text);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"profile.ini"});

  // The old file cut by another program before its blocks are shared: the
  // write is refused for it, and the other program's cut stays.
  SharingFileSystem cutting(Share::cut);
  cutting.cut_path = dir.file("profile.ini");
  Result cut = write_with(cutting, dir, c);
  EXPECT_EQ(cut.outcome.reason, Reason::changed_meanwhile);
  EXPECT_EQ(cut.bytes, c.text.substr(0, c.text.size() / 2));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"profile.ini"});
}

TEST(SharedBlocks, ABatchSharesAsOneWriteDoes) {
  TempDir dir;
  std::string path = dir.file("profile.ini");
  const std::string text = big_profile("\r\n");
  const std::vector<Edit> edits = {
      {mode_plain, "Section20000", std::string("key0"), std::string("first")},
      {mode_delete_section, "Section25000", std::nullopt, std::nullopt},
  };
  write_file(path, text);
  Utf8TextFileSystem plain;
  ASSERT_TRUE(apply_edits(plain, path.c_str(), edits, NameRules::exact(), file_replacer()).ok());
  const std::string expected = read_file(path);

  write_file(path, text);
  SharingFileSystem sharing(Share::yes);
  EXPECT_TRUE(apply_edits(sharing, path.c_str(), edits, NameRules::exact(), file_replacer()).ok());
  EXPECT_EQ(read_file(path), expected);
  EXPECT_FALSE(sharing.misaligned());
  EXPECT_GT(sharing.shared(), static_cast<long long>(text.size()) / 2);
}

// Small texts with blocks of a few bytes, so that every kind of line end,
// a byte-order mark, runs of CRs and a final 0x1A meet block edges: each
// command gives the same bytes whether or not the host shares blocks.
TEST(SharedBlocks, SmallBlocksGiveTheSameBytesOnEveryEdge) {
  const char* const ends[] = {"\r\n", "\n", "\r"};
  const char* const pieces[] = {"[A]", "[B]", "k=1", "k = two", ";k=3", "x=", "", "\r\r",
                                "  cont", "[A]"};
  using Run = std::function<Outcome(platform::FileSystem&, const std::string&)>;
  const Run runs[] = {
      [](platform::FileSystem& fs, const std::string& p) {
        return write_profile(fs, mode_plain, "A", "k", "new", p.c_str(), NameRules::exact(),
                             file_replacer());
      },
      [](platform::FileSystem& fs, const std::string& p) {
        return write_profile(fs, mode_delete_key, "B", "k", nullptr, p.c_str(),
                             NameRules::trim(), file_replacer());
      },
      [](platform::FileSystem& fs, const std::string& p) {
        return write_profile(fs, mode_comment_key, "A", "x", nullptr, p.c_str(),
                             NameRules::exact(), file_replacer());
      },
      [](platform::FileSystem& fs, const std::string& p) {
        return write_profile(fs, mode_rename_key, "A", "k", "kk", p.c_str(), NameRules::exact(),
                             file_replacer());
      },
      [](platform::FileSystem& fs, const std::string& p) {
        return write_profile(fs, mode_plain, "B", "k", "v", p.c_str(), NameRules::config(),
                             file_replacer());
      },
      [](platform::FileSystem& fs, const std::string& p) {
        const std::vector<Edit> edits = {
            {mode_plain, "B", std::string("k"), std::string("b")},
            {mode_delete_section, "A", std::nullopt, std::nullopt},
            {mode_plain, "C", std::string("n"), std::string("c")}};
        return apply_edits(fs, p.c_str(), edits, NameRules::exact(), file_replacer());
      },
  };
  std::mt19937 random(29);
  TempDir dir;
  const std::string path = dir.file("p.ini");
  for (int round = 0; round < 60; ++round) {
    std::string text = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    const char* end = ends[round % 3];
    int lines = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      text += pieces[random() % std::size(pieces)];
      text += end;
    }
    if (round % 5 == 0) text += "\x1A";
    for (std::size_t r = 0; r < std::size(runs); ++r) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", command " << r);
      write_file(path, text);
      Utf8TextFileSystem plain;
      Outcome expected = runs[r](plain, path);
      const std::string expected_bytes = read_file(path);
      for (long block : {1L, 3L, 8L}) {
        write_file(path, text);
        SharingFileSystem sharing(Share::yes, block);
        Outcome got = runs[r](sharing, path);
        EXPECT_EQ(got.reason, expected.reason) << "block " << block;
        EXPECT_EQ(read_file(path), expected_bytes) << "block " << block;
        EXPECT_FALSE(sharing.misaligned());
      }
    }
  }
}

}  // namespace
}  // namespace quill::test
