// The preview a dry run is made of: the writers run into a comparison with
// the old text, the change it finds is the one from the old file to what the
// real replacement writes, and the file and its directory stay exactly as
// they were.
#include "profile/replace/replacement_preview.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/temporary_directory.h"
#include "profile/edits/edit_batch.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/run_program.h"
#include "support/whole_text_diff.h"

namespace quill::test {
namespace {

using profile::Reason;
using profile::ReplacementPreview;
using profile::Replacer;

// One change, run with the replacer given.
using Change = std::function<profile::Outcome(Replacer&, const std::string& path)>;

profile::Outcome written(profile::Mode mode, const char* section, const char* key,
                                const char* value, Replacer& replacer, const std::string& path) {
  return profile::write_profile(platform::host_file_system(), mode, section, key, value,
                                path.c_str(), profile::NameRules::exact(), replacer);
}

// A profile larger than the blocks text is read and copied in, with the
// change in its first section, so most of it is copied as it lies.
std::string large_profile() {
  std::string text = "[First]\r\nkey=old\r\n";
  for (int i = 0; text.size() < 3 * 1024 * 1024; ++i)
    text += "[S" + std::to_string(i) + "]\r\nname=" + std::string(200, 'v') + "\r\n; note\r\n";
  return text;
}

// The hunks of the diff from before to after, as the whole texts give them.
std::string hunks_between(std::optional<std::string_view> before, std::string_view after) {
  std::string diff = whole_text_diff(before, after, "app.ini");
  if (diff.empty()) return diff;
  return diff.substr(diff.find("\n+++ app.ini\n") + std::string_view("\n+++ app.ini\n").size());
}

struct PreviewCase {
  const char* what;
  std::string before;
  Change change;
};

TEST(ReplacementPreview, GivesTheTextTheReplacementWritesAndTouchesNothing) {
  const std::string base = "\xEF\xBB\xBF[A]\r\nx=1\r\n; c\r\n\r\n[B]\ny=2\n\x1A";
  std::vector<PreviewCase> cases = {
      {"write", base,
       [](Replacer& r, const std::string& p) { return written(profile::mode_plain, "B", "y", "3", r, p); }},
      {"add a section", base,
       [](Replacer& r, const std::string& p) { return written(profile::mode_plain, "N", "k", "v", r, p); }},
      {"delete a section", base,
       [](Replacer& r, const std::string& p) {
         return written(profile::mode_plain, "A", nullptr, nullptr, r, p);
       }},
      {"rename a key", base,
       [](Replacer& r, const std::string& p) {
         return written(profile::mode_rename_key, "A", "x", "z", r, p);
       }},
      {"clean up", base,
       [](Replacer& r, const std::string& p) {
         return profile::clean_up_profile(platform::host_file_system(), p.c_str(),
                                          profile::NameRules::exact(), r);
       }},
      {"a batch", base,
       [](Replacer& r, const std::string& p) {
         std::vector<profile::Edit> edits = {{profile::mode_plain, "A", "x", "2"},
                                             {profile::mode_comment_key, "B", "y", std::nullopt},
                                             {profile::mode_plain, "C", "k", "v"}};
         return profile::apply_edits(platform::host_file_system(), p.c_str(), edits,
                                     profile::NameRules::exact(), r);
       }},
      {"a large file", large_profile(),
       [](Replacer& r, const std::string& p) {
         return written(profile::mode_plain, "First", "key", "new", r, p);
       }},
      {"a large file changed edit by edit, through scratch files", large_profile(),
       [](Replacer& r, const std::string& p) {
         // A deleted section followed by another edit is made one edit at a time.
         std::vector<profile::Edit> edits = {{profile::mode_plain, "S5", std::nullopt, std::nullopt},
                                             {profile::mode_plain, "First", "key", "new"}};
         return profile::apply_edits(platform::host_file_system(), p.c_str(), edits,
                                     profile::NameRules::exact(), r);
       }},
  };
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string previewed = dir.file("previewed.ini");
    std::string replaced = dir.file("replaced.ini");
    write_file(previewed, c.before);
    write_file(replaced, c.before);

    ReplacementPreview preview;
    profile::Outcome shown = c.change(preview, previewed);
    profile::Outcome made = c.change(profile::file_replacer(), replaced);
    ASSERT_EQ(made.reason, Reason::done);
    EXPECT_EQ(shown.reason, Reason::done);
    ASSERT_TRUE(preview.change());
    EXPECT_TRUE(preview.change()->old_file);
    const std::string after = read_file(replaced);
    ASSERT_NE(after, c.before);
    EXPECT_EQ(preview.change()->hunks, hunks_between(c.before, after));
    EXPECT_EQ(shown.old_size, made.old_size);
    EXPECT_EQ(shown.new_size, made.new_size);
    // The previewed file is as it was, and nothing came beside it.
    EXPECT_TRUE(read_file(previewed) == c.before);
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"previewed.ini", "replaced.ini"}));
  }
}

TEST(ReplacementPreview, AMissingFile) {
  TempDir dir;
  std::string path = dir.file("new.ini");
  ReplacementPreview preview;
  profile::Outcome created =
      written(profile::mode_plain, "Main", "Title", "Hello", preview, path);
  EXPECT_EQ(created.reason, Reason::done);
  ASSERT_TRUE(preview.change());
  EXPECT_FALSE(preview.change()->old_file);
  EXPECT_EQ(preview.change()->hunks, "@@ -0,0 +1,2 @@\n+[Main]\r\n+Title=Hello\r\n");
  EXPECT_EQ(created.old_size, -1);

  // Nothing to do where nothing is to be created; no change is kept.
  profile::Outcome deleted = written(profile::mode_plain, "Main", "Title", nullptr, preview, path);
  EXPECT_EQ(deleted.reason, Reason::nothing_to_do);
  EXPECT_FALSE(preview.change());

  // A file in a directory that does not exist could not be created.
  std::string nowhere = dir.file("no/such/dir/new.ini");
  profile::Outcome refused =
      written(profile::mode_plain, "Main", "Title", "Hello", preview, nowhere);
  EXPECT_EQ(refused.reason, Reason::io_error);
  EXPECT_EQ(refused.error, platform::HostError::not_found);
  EXPECT_FALSE(preview.change());
  EXPECT_TRUE(names_in(dir.path()).empty());
}

TEST(ReplacementPreview, WhatCannotBeReadIsRefusedAsTheReplacementWouldBe) {
  TempDir dir;
  std::string wide = dir.file("wide.ini");
  // UTF-32, which the replacement does not keep either.
  write_file(wide, std::string("\xFF\xFE\0\0[\0\0\0A\0\0\0]\0\0\0", 16));
  ReplacementPreview preview;
  EXPECT_EQ(written(profile::mode_plain, "A", "k", "v", preview, wide).reason,
            Reason::unsupported_encoding);
  EXPECT_FALSE(preview.change());

  EXPECT_EQ(written(profile::mode_plain, "A", "k", "v", preview, dir.path()).reason,
            Reason::io_error);

  std::string path = dir.file("app.ini");
  write_file(path, "[A]\r\nk=1\r\n");
  FaultyFileSystem fs("read", platform::HostError::other);
  profile::Outcome failed = profile::write_profile(fs, profile::mode_plain, "A", "k", "2",
                                                        path.c_str(), profile::NameRules::exact(),
                                                        preview);
  EXPECT_EQ(failed.reason, Reason::io_error);
  EXPECT_FALSE(preview.change());

  // A writer that gives up leaves no change.
  profile::Outcome declined =
      written(profile::mode_uncomment_key, "A", "k", nullptr, preview, path);
  EXPECT_EQ(declined.reason, Reason::nothing_to_uncomment);
  EXPECT_FALSE(preview.change());
  EXPECT_EQ(read_file(path), "[A]\r\nk=1\r\n");
}

// Records where scratch files are made.
class ScratchRecorder final : public ForwardingFileSystem {
 public:
  platform::HostResult<platform::FileHandle> create_scratch(const std::string& directory) override {
    directories.push_back(directory);
    return ForwardingFileSystem::create_scratch(directory);
  }
  std::vector<std::string> directories;
};

// The steps of a batch pass through scratch files: beside the profile for a
// real change, in the host's temporary directory for a preview, which must
// make nothing where the profile is (a directory the user may not write).
TEST(ReplacementPreview, ABatchKeepsItsStepsOutOfTheProfilesDirectory) {
  const std::vector<profile::Edit> edits = {{profile::mode_plain, "A", "x", "2"},
                                            {profile::mode_plain, "A", "y", "3"},
                                            {profile::mode_rename_section, "A", "B", std::nullopt}};
  for (bool previewed : {true, false}) {
    SCOPED_TRACE(previewed ? "preview" : "real");
    TempDir dir;
    std::string path = dir.file("app.ini");
    write_file(path, "[A]\r\nx=1\r\n");
    ScratchRecorder fs;
    ReplacementPreview preview;
    Replacer& replacer = previewed ? static_cast<Replacer&>(preview) : profile::file_replacer();
    quill::profile::Outcome outcome =
        profile::apply_edits(fs, path.c_str(), edits, profile::NameRules::exact(), replacer);
    EXPECT_TRUE(outcome.ok());
    ASSERT_FALSE(fs.directories.empty());
    for (const std::string& directory : fs.directories)
      EXPECT_EQ(directory, previewed ? platform::temporary_directory() : dir.path() + "/");
    const std::string expected = "[B]\r\nx=2\r\ny=3\r\n";
    if (previewed)
      EXPECT_EQ(preview.change()->hunks, hunks_between("[A]\r\nx=1\r\n", expected));
    else
      EXPECT_EQ(read_file(path), expected);
  }
}

}  // namespace
}  // namespace quill::test
