// The editors of the write modes: each mode is carried out by an editor of
// its own, found again by its name, and what the table says a mode does to
// a missing profile is what a write in that mode does to one.
#include "profile/pass/editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "profile/edits/writer.h"
#include "profile/write_mode.h"
#include "support/run_program.h"

namespace {

using namespace quill::profile;
using quill::platform::host_file_system;
using quill::test::TempDir;

TEST(EditorTable, EachModeHasAnEditorOfItsOwnFoundByItsName) {
  std::set<std::string_view> names;
  for (Mode mode : all_modes) {
    const Editor& editor = editor_for(mode);
    SCOPED_TRACE(std::string(editor.name));
    EXPECT_TRUE(names.insert(editor.name).second) << "two modes share an editor";
    EXPECT_EQ(editor_named(editor.name), &editor);
    EXPECT_NE(editor.run, nullptr);
  }
  EXPECT_EQ(names.size(), editors().size()) << "an editor no mode uses";
  EXPECT_EQ(editor_named("no_such_editor"), nullptr);
}

// Only the modes that add a key line make a missing profile; of the others,
// the comment and delete modes report 1 (nothing to do), the uncomment and
// rename modes 0 (no line changed).
TEST(EditorTable, AMissingProfileIsMadeOnlyByTheModesThatAddAKeyLine) {
  struct Case {
    Mode mode;
    bool creates;
    int count;
  };
  const Case cases[] = {
      {mode_plain, true, 1},           {mode_insert, true, 1},
      {mode_append, true, 1},          {mode_quoted, true, 1},
      {mode_blind, true, 1},           {mode_pair, true, 1},
      {mode_comment_key, false, 1},    {mode_delete_key, false, 1},
      {mode_delete_pair, false, 1},    {mode_comment_pair, false, 1},
      {mode_delete_section, false, 1}, {mode_uncomment_key, false, 0},
      {mode_uncomment_pair, false, 0}, {mode_rename_section, false, 0},
      {mode_rename_key, false, 0},
  };
  ASSERT_EQ(std::size(cases), std::size(all_modes));
  TempDir dir;
  for (const Case& c : cases) {
    const Editor& editor = editor_for(c.mode);
    SCOPED_TRACE(std::string(editor.name));
    const std::string path = dir.file(std::string(editor.name) + ".ini");
    EXPECT_EQ(editor.adds_missing, c.creates);
    const char* key = c.mode == mode_delete_section ? nullptr : "k";
    Outcome outcome = write_profile(host_file_system(), c.mode, "S", key, "v", path.c_str(),
                                         NameRules::exact(), file_replacer());
    EXPECT_EQ(outcome.count, c.count);
    EXPECT_EQ(std::filesystem::exists(path), c.creates);
  }
}

}  // namespace
