// The writer and its entry points on real files: new and empty profiles,
// argument checks, the write mode at rest after every call, and what the
// replacement leaves in the profile's directory.
#include "profile/edits/writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/profile.h"
#include "profile/pass/rewrite.h"
#include "support/run_program.h"
#include "writer_test_support.h"

namespace {

using namespace quill::profile::test;
using quill::platform::host_file_system;
using quill::profile::WriteMode;
using quill::test::names_in;
using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;
namespace fs = std::filesystem;


// Calls the profile entry points, and in places write_profile itself, on files in a temporary
// directory made for each test, then checks the returned number, the file's exact bytes and the
// directory listing. Many calls come from the table in the support header, one by name through
// entry_point() or the whole set through entry_points(). Calls within a test often build on the
// file the last one left, so their order matters. The write mode is shared global state, which the
// fixture checks once more after each test.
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
    // Makes the file missing again for the next case; on the first pass there is nothing to remove
    // and the call does no harm.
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
  // The last three cases belong here because profile_write without a value deletes the key, and
  // without a key deletes the section, whether or not a value is given.
  static const Case cases[] = {
      {"profile_comment_key", "k", nullptr},  {"profile_delete_key", "k", nullptr},
      {"profile_delete_section", nullptr, nullptr}, {"profile_delete_pair", "k", "v"},
      {"profile_comment_pair", "k", "v"},     {"profile_write", "k", nullptr},
      {"profile_write", nullptr, nullptr},    {"profile_write", nullptr, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // A removal with no file to work on counts as success, so the result is 1 and not 0.
    EXPECT_EQ(entry_point(c.entry).call("S", c.key, c.value, profile_.c_str()), 1);
    EXPECT_TRUE(names_in(dir_.path()).empty());
  }
}

TEST_F(WriterTest, MissingFileInMissingDirectoryIsNotCreated) {
  const std::string inside = dir_.file("no/such/app.ini");
  // Directories on the way are not made, so adding fails with 0, while the delete below still
  // succeeds because there is nothing to delete.
  EXPECT_EQ(profile_write("S", "k", "v", inside.c_str()), 0);
  EXPECT_EQ(profile_delete_key("S", "k", inside.c_str()), 1);
  EXPECT_TRUE(names_in(dir_.path()).empty());
}

TEST_F(WriterTest, EmptyFileGetsTheAddedSectionForm) {
  write_file(profile_, "");
  EXPECT_EQ(profile_write("S", "k", "v", profile_.c_str()), 1);
  // A file that exists but is empty gets a blank line before the header; a missing file starts
  // with the header itself.
  EXPECT_EQ(read_file(profile_), "\r\n[S]\r\nk=v\r\n");
  write_file(profile_, "");
  // Returns 1, the length of v: a line newly added in quoted mode leaves its quotes out of the
  // count.
  EXPECT_EQ(profile_write_quoted("S", "k", "v", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "\r\n[S]\r\nk=\"v\"\r\n");
  write_file(profile_, "");
  EXPECT_EQ(profile_delete_section("S", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "");
  EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
}

TEST_F(WriterTest, EmptyValueWritesKeyLineButReturnsZero) {
  // Here 0 is the length of the value and not a failure. The return alone can't tell the two
  // apart, so the file is read to show that the line was written.
  EXPECT_EQ(profile_write("S", "k", "", profile_.c_str()), 0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\r\n");
  fs::remove(profile_);
  EXPECT_EQ(profile_write_quoted("S", "k", "", profile_.c_str()), 0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\"\"\r\n");
  EXPECT_EQ(profile_write_quoted("S", "j", "", profile_.c_str()), 0);
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\"\"\r\nj=\"\"\r\n");
  // Only a quoted replacement counts its quotes.
  EXPECT_EQ(profile_write_quoted("S", "k", "", profile_.c_str()), 2);
  // The text is the same as before the call, so the 2 counts the quotes written and not a change
  // in the file.
  EXPECT_EQ(read_file(profile_), "[S]\r\nk=\"\"\r\nj=\"\"\r\n");
}

TEST_F(WriterTest, ExistingFileResultIsTheEngineCount) {
  write_file(profile_, "[A]\r\nx=1\r\nx=2\r\n[B]\r\n");
  // Three characters and two quotes make 5. Only the first x line is replaced; the second one
  // stays.
  EXPECT_EQ(profile_write_quoted("A", "x", "abc", profile_.c_str()), 5);
  EXPECT_EQ(read_file(profile_), "[A]\r\nx=\"abc\"\r\nx=2\r\n[B]\r\n");
  // The new text goes in front of the old value, whose quotes stay, and the count covers only the
  // 2 characters inserted.
  EXPECT_EQ(profile_insert("A", "x", "12", profile_.c_str()), 2);
  EXPECT_EQ(read_file(profile_), "[A]\r\nx=12\"abc\"\r\nx=2\r\n[B]\r\n");
  // Commenting takes in each line with the key, not just the first, and its count is one more than
  // the lines changed: two lines give 3.
  EXPECT_EQ(
      quill::profile::write_profile(host_file_system(), quill::profile::mode_comment_key, "A", "x",
                                    nullptr, profile_.c_str(), quill::profile::NameRules::exact(),
                                    quill::profile::file_replacer())
          .count,
      3);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=12\"abc\"\r\n;x=2\r\n[B]\r\n");
}

TEST_F(WriterTest, CommentKeyReportsSuccessForAnyCount) {
  // One commented line makes the writer's count 2, which is success too.
  write_file(profile_, "[A]\r\nx=1\r\n");
  EXPECT_EQ(profile_comment_key("A", "x", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=1\r\n");
  write_file(profile_, "[A]\r\nx=1\r\nX=2\r\n");
  // Keys match without regard to case, so x also comments out the X line.
  EXPECT_EQ(profile_comment_key("A", "x", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=1\r\n;X=2\r\n");
  // A key that isn't there is still a success, and so is a missing file below; only the empty
  // section name is turned down with 0.
  EXPECT_EQ(profile_comment_key("A", "q", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[A]\r\n;x=1\r\n;X=2\r\n");
  EXPECT_EQ(profile_comment_key("A", "x", dir_.file("missing.ini").c_str()), 1);
  EXPECT_EQ(profile_comment_key("", "x", profile_.c_str()), 0);
}

// An edit that takes lines away says whether it found any: the front end
// tells "nothing to take" from a change by the reason alone.
TEST_F(WriterTest, RemovingEditsThatFindNothingSaySo) {
  using quill::profile::Mode;
  using quill::profile::Reason;
  struct Case {
    Mode mode;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {quill::profile::mode_delete_key, "x", nullptr},
      {quill::profile::mode_comment_key, "x", nullptr},
      {quill::profile::mode_delete_pair, "x", "1"},
      {quill::profile::mode_comment_pair, "x", "1"},
      {quill::profile::mode_delete_section, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // Holds the case's mode and key fixed and leaves section and value open, so the same edit can
    // be aimed first at nothing and then at the line that exists.
    auto write = [&](const char* section, const char* value) {
      return quill::profile::write_profile(host_file_system(), c.mode, section, c.key, value,
                                           profile_.c_str(), quill::profile::NameRules::exact(),
                                           quill::profile::file_replacer());
    };
    // Written anew for each case, because the previous one ended by taking the line or the section
    // away.
    write_file(profile_, "[A]\r\nx=1\r\n");  // x=1 in A
    EXPECT_EQ(write("B", c.value).reason, Reason::nothing_to_remove);
    // Only the pair modes carry a value. For them the right key with the wrong value, 2 against
    // x=1, must also count as nothing found.
    if (c.value) {
      EXPECT_EQ(write("A", "2").reason, Reason::nothing_to_remove);
    }
    EXPECT_EQ(read_file(profile_), "[A]\r\nx=1\r\n");
    EXPECT_EQ(write("A", c.value).reason, Reason::done);
    // Asks only that the text changed, since deleting and commenting leave different text behind.
    EXPECT_NE(read_file(profile_), "[A]\r\nx=1\r\n");
  }
}

TEST_F(WriterTest, WriteWithoutKeyDeletesSectionEvenWithValue) {
  write_file(profile_, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  // The name a finds [A], so sections match without regard to case, and the value v is ignored
  // once the key is absent. Header and lines go together.
  EXPECT_EQ(profile_write("a", nullptr, "v", profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[B]\r\ny=2\r\n");
  // With a key but no value only the key's line goes; the header stays even though its section is
  // now empty.
  EXPECT_EQ(profile_write("B", "y", nullptr, profile_.c_str()), 1);
  EXPECT_EQ(read_file(profile_), "[B]\r\n");
}

TEST_F(WriterTest, AbsentKeyOrValueInAddingAndPairModesTouchesNothing) {
  // The entry points for which an absent key or value is an error. profile_write is not among
  // them, since it takes either as a request to delete.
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
    // Nor may a refused call create a file: the listing below would show missing.ini.
    EXPECT_EQ(call("S", nullptr, "v", missing.c_str()), 0);
    EXPECT_EQ(call("S", "k", nullptr, missing.c_str()), 0);
    // A call that is turned down early must put the mode back as well, or the next plain write
    // would run in the wrong one.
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
    // A result of 0 marks a refusal here even for the removing calls, which return 1 when they
    // merely find nothing.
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
    // The three calls leave by different ways: a file that exists, one that is missing, and an
    // argument that is refused. The mode must be back to plain after each.
    e.call("S", "k", "2", profile_.c_str());
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    e.call("S", "k", "2", dir_.file("missing.ini").c_str());
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    e.call("", "k", "2", profile_.c_str());
    EXPECT_EQ(WriteMode, quill::profile::mode_plain);
    // The adding entry points have just created this file, and it must be missing again for the
    // next one. After the removing ones there is nothing to remove.
    fs::remove(dir_.file("missing.ini"));
    // The next plain write neither quotes, nor inserts, nor deletes.
    write_file(profile_, "[S]\r\nk=1\r\n");
    // Checks the effect as well as the variable: a leftover mode would show in the bytes of an
    // ordinary write.
    EXPECT_EQ(profile_write("S", "k", "v", profile_.c_str()), 1);
    EXPECT_EQ(read_file(profile_), "[S]\r\nk=v\r\n");
  }
}

TEST_F(WriterTest, ReplacementLeavesOnlyTheProfile) {
  write_file(profile_, "[A]\r\nx=1\r\n");
  write_file(dir_.file("other.txt"), "keep");
  // The profile is not restored between calls, so later ones work on what earlier ones left, and
  // some may find nothing to change. Only the listing is checked here.
  for (const EntryPoint& e : entry_points()) {
    SCOPED_TRACE(e.name);
    e.call("A", "x", "2", profile_.c_str());
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(names_in(dir_.path()), (Names{"app.ini", "other.txt"}));
  }
  EXPECT_EQ(profile_clean_up(profile_.c_str()), 1);
  EXPECT_EQ(names_in(dir_.path()), (Names{"app.ini", "other.txt"}));
  EXPECT_EQ(read_file(dir_.file("other.txt")), "keep");
}

TEST_F(WriterTest, LongIndentedLinesInTargetSectionPassThrough) {
  // Lines that continue a value are written in their place as they are
  // read, however long: the write goes ahead and changes one line only.
  std::string before = "[A]\r\nx=1\r\n";
  // A tab and 4 MiB of h. Five such lines put about 20 MiB between the first key and the one to
  // change.
  const std::string held = std::string(1, '\t') + std::string(4u << 20, 'h') + "\r\n";
  for (int i = 0; i < 5; ++i) before += held;
  // Copied before the last line is added to before, so the two texts differ only in y=2 against
  // y=1.
  std::string after = before + "y=2\r\n";
  before += "y=1\r\n";
  write_file(profile_, before);
  EXPECT_EQ(profile_write("A", "y", "2", profile_.c_str()), 1);
  // EXPECT_TRUE keeps a failure from printing both texts of some 20 MiB.
  EXPECT_TRUE(read_file(profile_) == after);
  EXPECT_EQ(names_in(dir_.path()), Names{"app.ini"});
}

}  // namespace
