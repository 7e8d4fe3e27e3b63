// Writes on a real file system that shares extents between files (XFS made
// with reflink on, mounted from an image file): the new profile holds what
// a write anywhere else gives, and its unchanged blocks are the old file's
// own. Runs where the machine lets the test make and mount the file system
// (as root, with mkfs.xfs); skips with a line elsewhere.
#include <gtest/gtest.h>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace quill::test {
namespace {

#ifdef __linux__

// The bytes of the file at path that share their extents with another file.
long long shared_bytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  constexpr unsigned count = 512;
  std::vector<char> room(sizeof(fiemap) + count * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(room.data());
  map->fm_start = 0;
  map->fm_length = FIEMAP_MAX_OFFSET;
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = count;
  long long shared = -1;
  if (::ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
    shared = 0;
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
      if (map->fm_extents[i].fe_flags & FIEMAP_EXTENT_SHARED)
        shared += static_cast<long long>(map->fm_extents[i].fe_length);
  }
  ::close(fd);
  return shared;
}

bool runs(const std::string& command) { return std::system(command.c_str()) == 0; }

// An XFS with reflink, mounted for the suite's tests, taken down after.
class SharedExtents : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (::geteuid() != 0) {
      why_not_ = "mounting a file system needs root";
      return;
    }
    dir_ = new TempDir;
    const std::string image = dir_->file("xfs.img");
    mount_ = dir_->file("mnt");
    if (!runs("command -v mkfs.xfs >/dev/null 2>&1")) {
      why_not_ = "mkfs.xfs is not installed";
      return;
    }
    if (!runs("truncate -s 400M '" + image + "' && mkfs.xfs -q -m reflink=1 '" + image +
              "' >/dev/null 2>&1 && mkdir -p '" + mount_ + "'") ||
        !runs("mount -o loop '" + image + "' '" + mount_ + "' >/dev/null 2>&1")) {
      why_not_ = "the machine refused to make or mount an XFS image";
      return;
    }
    mounted_ = true;
  }
  static void TearDownTestSuite() {
    if (mounted_) runs("umount '" + mount_ + "'");
    mounted_ = false;
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!mounted_) GTEST_SKIP() << "no file system that shares extents here: " << why_not_;
  }

  static inline TempDir* dir_ = nullptr;
  static inline std::string mount_;
  static inline bool mounted_ = false;
  static inline std::string why_not_;
};

// About 5 MB in 100,000 sections.
std::string big_profile() {
  std::string text;
  for (int s = 0; s < 100000; ++s)
    text += "[Section" + std::to_string(s) + "]\r\nkey0=some value\r\nkey1=another one\r\n\r\n";
  return text;
}

struct Change {
  const char* name;
  const char* section;
  const char* value;
  bool tail_shared;  // the change keeps the length: the tail lies as before
};

TEST_F(SharedExtents, AWriteSharesTheBlocksItDoesNotChange) {
  const std::string text = big_profile();
  const Change changes[] = {
      {"near the end", "Section99990", "changed value", false},
      {"in the middle, keeping the length", "Section50000", "ANOTHER ONE", true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // The same write on the test's own disk gives the bytes to expect.
    const std::string elsewhere = dir_->file("elsewhere.ini");
    write_file(elsewhere, text);
    ASSERT_EQ(run_quill({"write", elsewhere, c.section, "key1", c.value}).status, 1);
    const std::string expected = read_file(elsewhere);

    const std::string profile = mount_ + "/profile.ini";
    const std::string kept = mount_ + "/kept.ini";
    write_file(profile, text);
    // A shared copy of the old file, so its extents outlive the write and
    // sharing shows in the new file's.
    ASSERT_TRUE(runs("cp --reflink=always '" + profile + "' '" + kept + "'"));
    ProgramRun run = run_quill({"write", profile, c.section, "key1", c.value});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(profile), expected);
    EXPECT_EQ(read_file(kept), text);
    const long long shared = shared_bytes(profile);
    const long long size = static_cast<long long>(text.size());
    if (c.tail_shared) {
      EXPECT_GT(shared, size - 64 * 1024);
    } else {
      // Everything in front of the section, less a block or two.
      EXPECT_GT(shared, size * 9 / 10);
      EXPECT_LT(shared, size);
    }
    ::unlink(kept.c_str());
    ::unlink(profile.c_str());
  }
}

#else

TEST(SharedExtents, AWriteSharesTheBlocksItDoesNotChange) {
  GTEST_SKIP() << "extents are shared on request only on Linux here";
}

#endif

}  // namespace
}  // namespace quill::test
