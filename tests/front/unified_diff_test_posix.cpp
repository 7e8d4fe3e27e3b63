// The dry run's diff applied by the real patch program: a copy of the old
// profile patched gives the new one byte for byte, a diff of no old file
// creates the file, and the header names lead patch to the file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "front/unified_diff.h"
#include "support/run_program.h"

namespace {

using quill::front::unified_diff;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_program;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

// have_patch checks the same path that run_patch starts, so a patch elsewhere on the search path
// is not used.
const char* const patch_program = "/usr/bin/patch";

bool have_patch() { return access(patch_program, X_OK) == 0; }

bool exists(const std::string& path) {
  // A failure of stat for any reason counts as "not there".
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// Patches the file the diff names, relative to dir, as a user would: patch
// -p0 in that directory, with no fuzz allowed; or the target file, when one
// is given. Returns what patch said when it failed.
std::string run_patch(const TempDir& dir, const std::string& diff, const std::string& target = "") {
  write_file(dir.file("change.diff"), diff);
  RunOptions options;
  // The names in the diff's headers and "change.diff" are relative, so patch must run inside the
  // directory.
  options.directory = dir.path();
  // The first word is the program's own name. -p0 keeps the directories in a header name, without
  // which "sub dir/app.ini" would not be found; -F0 makes patch refuse a hunk whose context does
  // not match exactly; -s keeps it quiet unless something goes wrong.
  std::vector<std::string> args = {"patch", "-p0", "-F0", "-s", "-i", "change.diff"};
  // A file given here takes the place of the names in the headers.
  if (!target.empty()) args.push_back(target);
  ProgramRun run = run_program(patch_program, args, options);
  // Success is the empty string, so a caller compares with "" and a failed comparison shows what
  // patch said.
  if (run.status == 0) return "";
  return "status " + std::to_string(run.status) + ": " + run.out + run.err;
}

// old (none: no file), then new, each patched from old to new.
struct Change {
  // Not owned: the text must outlive the Change.
  const char* what;
  std::optional<std::string> old_text;
  std::string new_text;
};

// Uses a directory of its own, so cases cannot affect one another. The two texts must differ. A
// failed ASSERT leaves this function alone, and a caller's loop goes on to its next case.
void expect_patch_gives_new(const Change& change, const std::string& name = "app.ini") {
  SCOPED_TRACE(change.what);
  TempDir dir;
  // With no old text nothing is written, and patch has to create the file from the diff.
  if (change.old_text) write_file(dir.file(name), *change.old_text);
  std::optional<std::string_view> old_text;
  if (change.old_text) old_text = *change.old_text;
  const std::string diff = unified_diff(old_text, change.new_text, name);
  // An empty diff would leave patch nothing to apply.
  ASSERT_FALSE(diff.empty());
  // The diff is cut at 2000 characters, as the large cases can produce very long ones.
  ASSERT_EQ(run_patch(dir, diff), "") << diff.substr(0, 2000);
  // This matters when everything is deleted: the file must remain, with no bytes in it.
  ASSERT_TRUE(exists(dir.file(name)));
  std::string patched = read_file(dir.file(name));
  EXPECT_EQ(patched.size(), change.new_text.size());
  // Compared as a bool, since EXPECT_EQ would print both texts in full, megabytes of them for the
  // large files.
  EXPECT_TRUE(patched == change.new_text) << "the patched file differs";
}

// An empty string in the list makes a blank line, and the last line gets its end like the others.
std::string lines(std::initializer_list<const char*> each, const char* end = "\n") {
  std::string text;
  for (const char* line : each) {
    text += line;
    text += end;
  }
  return text;
}

class PatchApplies : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test's body from running, so a host without patch reports skipped
    // tests and not failures.
    if (!have_patch()) GTEST_SKIP() << "patch is not installed (" << patch_program << ")";
  }
};

TEST_F(PatchApplies, EachKindOfChange) {
  const std::string profile = lines({"; settings", "[Main]", "Title=Order Desk", "Size=12", "",
                                     "[Window]", "Left=10", "Top=20", "Width=640", "Height=480",
                                     "", "[Recent]", "File1=a.txt", "File2=b.txt"},
                                    "\r\n");
  const std::string unix_profile = lines({"[Main]", "Title=Order Desk", "Size=12", "", "[Window]", "Left=10"});
  // Works on a copy and changes the first match only. from must occur in the text: otherwise find
  // gives npos and replace throws.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  // The profile has fourteen lines. Changing the first and the last leaves twelve unchanged
  // between them, more than two contexts of three can cover, so patch gets two hunks there. An
  // unset old text asks patch to create the file, while an empty one has it fill a file that
  // exists.
  const Change changes[] = {
      {"a value changed, CR LF line ends", profile, replaced(profile, "Size=12", "Size=14")},
      {"a key added at the end of a section", profile, replaced(profile, "Height=480\r\n", "Height=480\r\nMax=1\r\n")},
      {"a section deleted", profile, replaced(profile, "[Window]\r\nLeft=10\r\nTop=20\r\nWidth=640\r\nHeight=480\r\n\r\n", "")},
      {"changes at the first and the last line", profile,
       replaced(replaced(profile, "; settings", ";"), "File2=b.txt", "File2=c.txt")},
      {"two changes near each other and one far", profile,
       replaced(replaced(replaced(profile, "Title=Order Desk", "Title=x"), "Left=10", "Left=0"), "File1=a.txt", "")},
      {"the comment and empty lines cleaned up", profile,
       lines({"[Main]", "Title=Order Desk", "Size=12", "[Window]", "Left=10", "Top=20", "Width=640",
              "Height=480", "[Recent]", "File1=a.txt", "File2=b.txt"}, "\r\n")},
      {"one line end changed from CR LF to LF", profile, replaced(profile, "Top=20\r\n", "Top=20\n")},
      {"LF line ends", unix_profile, replaced(unix_profile, "Size=12", "Size=1")},
      {"a last line without a line end gets one", std::string("[Main]\nk=v"), "[Main]\nk=v\n"},
      {"a last line loses its line end", std::string("[Main]\nk=v\n"), "[Main]\nk=v"},
      {"a last line without a line end changed", std::string("[Main]\r\nk=v"), "[Main]\r\nk=w"},
      {"a line added after a last line without a line end", std::string("[Main]\r\nk=v"),
       "[Main]\r\nk=v\r\nl=w"},
      {"a change before a last line without a line end", std::string("a\nb\nc\nd"), "A\nb\nc\nd"},
      {"an empty old file", std::string(""), "[Main]\r\nk=v\r\n"},
      {"everything deleted", profile, ""},
      {"a new file", std::nullopt, "[Main]\r\nTitle=Order Desk\r\n"},
      {"a new file without a line end", std::nullopt, "[Main]\r\nTitle=Order Desk"},
      {"repeated lines moved about", lines({"", "", "[a]", "", "x=1", "", "", "[a]", "x=1", ""}),
       lines({"[a]", "", "", "x=1", "[a]", "", "", "", "x=1", "", "[a]"})},
  };
  for (const Change& change : changes) expect_patch_gives_new(change);
}

TEST_F(PatchApplies, TheHeaderNamesLeadToTheFile) {
  const Change change{"one value changed", std::string("[Main]\r\nk=v\r\n"), "[Main]\r\nk=w\r\n"};
  for (const char* name : {"my settings.ini", "tab\there.ini", " lead.ini", "\"q\".ini", "back\\slash.ini",
                           "\xC3\xA9t\xC3\xA9.ini", "sub dir/app.ini"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    // The directory has to exist before the file can be written into it.
    if (std::string(name).find('/') != std::string::npos) mkdir(dir.file("sub dir").c_str(), 0700);
    write_file(dir.file(name), *change.old_text);
    // This ASSERT stands in the test itself, so a name that fails ends the whole test, unlike one
    // inside expect_patch_gives_new.
    ASSERT_EQ(run_patch(dir, unified_diff(std::string_view(*change.old_text), change.new_text, name)), "");
    EXPECT_EQ(read_file(dir.file(name)), change.new_text);
  }
  // An absolute name, as a command names the file it was given: patch
  // follows no absolute name of its own accord, so the file is named to it.
  TempDir dir;
  write_file(dir.file("abs.ini"), *change.old_text);
  ASSERT_EQ(run_patch(dir, unified_diff(std::string_view(*change.old_text), change.new_text, dir.file("abs.ini")),
                      dir.file("abs.ini")),
            "");
  EXPECT_EQ(read_file(dir.file("abs.ini")), change.new_text);
}

// A small deterministic generator, so a failing case can be run again.
class Lines {
 public:
  explicit Lines(std::uint32_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t below) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on; the same seed gives the
    // same edits.
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) % below;
  }
  // One of a few lines, so that equal lines abound.
  std::string line() {
    // "x=1\r" becomes a CR LF line once the line end is added, so one text mixes both kinds. The
    // bound of 8 below must match the number of entries.
    static const char* const pool[] = {"", "[Main]", "[Other]", "k=v", "k=w", "; note", "x=1\r", "y=2"};
    return std::string(pool[next(8)]) + "\n";
  }

 private:
  std::uint32_t state_;
};

TEST_F(PatchApplies, RandomEditsOfTextsFullOfRepeatedLines) {
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    Lines random(seed);
    std::vector<std::string> old_lines;
    // Each third seed takes a long text and each fourth may take up to 2000 edits, so seeds 12 and
    // 24 combine the two.
    const std::uint32_t count = seed % 3 == 0 ? 3000 : 60;
    for (std::uint32_t i = 0; i < count; ++i) old_lines.push_back(random.line());
    std::vector<std::string> new_lines = old_lines;
    const std::uint32_t edits = 1 + random.next(seed % 4 == 0 ? 2000 : 12);
    for (std::uint32_t e = 0; e < edits; ++e) {
      // One past the last line is a valid place to insert; the deletion and the replacement below
      // skip it.
      std::size_t at = random.next(static_cast<std::uint32_t>(new_lines.size() + 1));
      switch (random.next(3)) {
        case 0:
          new_lines.insert(new_lines.begin() + static_cast<long>(at), random.line());
          break;
        case 1:
          if (at < new_lines.size()) new_lines.erase(new_lines.begin() + static_cast<long>(at));
          break;
        default:
          if (at < new_lines.size()) new_lines[at] = random.line();
      }
    }
    std::string old_text, new_text;
    for (const std::string& line : old_lines) old_text += line;
    for (const std::string& line : new_lines) new_text += line;
    // Takes off the final "\n" alone, so a last line "x=1\r\n" keeps its CR. The check for an
    // empty text is needed because pop_back must not be called on one.
    if (seed % 5 == 0 && !new_text.empty()) new_text.pop_back();  // no line end at the end
    // Edits can cancel out, or replace a line by an equal one; the diff would then be empty, which
    // expect_patch_gives_new counts as a failure.
    if (old_text == new_text) continue;
    // Kept in a variable because the Change holds only a pointer to its characters.
    const std::string what = "seed " + std::to_string(seed);
    expect_patch_gives_new({what.c_str(), old_text, new_text});
  }
}

TEST_F(PatchApplies, LargeFiles) {
  std::string old_text;
  for (int i = 0; i < 200000; ++i) old_text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
  std::string one = old_text;
  // The ten characters replaced are "key123456=", so the old value stays behind the new word:
  // "key123456=changed value 123456".
  one.replace(one.find("key123456="), 10, "key123456=changed ");
  expect_patch_gives_new({"one line of 200,000 changed", old_text, one});
  std::string scattered;
  for (int i = 0; i < 200000; ++i)
    scattered += "key" + std::to_string(i) + (i % 997 == 0 ? "=new\r\n" : "=value " + std::to_string(i) + "\r\n");
  expect_patch_gives_new({"every 997th line of 200,000 changed", old_text, scattered});
  std::string other;
  // Seven distinct lines repeat through the new text, and none of them occurs in the old one, so
  // the whole file is replaced.
  for (int i = 0; i < 30000; ++i) other += "other" + std::to_string(i % 7) + "\r\n";
  expect_patch_gives_new({"30,000 lines replaced by repeated others", old_text.substr(0, old_text.find("key30000=")), other});
}

}  // namespace
