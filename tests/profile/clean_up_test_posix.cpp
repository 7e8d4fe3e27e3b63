// The clean-up keeps the POSIX permission bits of the file it replaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "profile/profile.h"
#include "support/run_program.h"

namespace {

using quill::test::TempDir;
using quill::test::write_file;
namespace fs = std::filesystem;

TEST(CleanUp, KeepsPermissionBits) {
  TempDir dir;
  const std::string file = dir.file("app.ini");
  write_file(file, ";c\r\n[A]\r\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(profile_clean_up(file.c_str()), 1);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
