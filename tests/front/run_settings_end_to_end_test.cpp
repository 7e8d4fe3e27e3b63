// The settings as a user meets them: each spelling of the dry-run switch
// either shows the change or makes it, and any other value of any variable
// refuses the command with its line and leaves the file as it was. A dry
// run reads a profile as the real run does, so a UTF-16 profile's change
// is shown as its text with the status and lines the real run gives, and
// a dry run of read_to_environment leaves the parent environment alone.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "env/parent_environment.h"
#include "platform/unicode_text.h"
#include "support/run_in_process.h"
#include "support/run_program.h"
#include "support/whole_text_diff.h"

namespace quill::test {
namespace {

const std::string profile_text = "[Main]\r\nTitle=Old\r\n";
const std::string written_text = "[Main]\r\nTitle=New\r\n";
const std::string diff_text =
    "--- app.ini\n+++ app.ini\n@@ -1,2 +1,2 @@\n [Main]\r\n-Title=Old\r\n+Title=New\r\n";

ProgramRun write_title(const TempDir& dir, std::vector<std::string> environment) {
  RunOptions options;
  options.directory = dir.path();
  options.environment = std::move(environment);
  return run_quill({"write", "app.ini", "Main", "Title", "New"}, options);
}

TEST(DryRunSetting, EachSpellingShowsOrMakesTheChange) {
  for (const char* on : {"1", "true", "TRUE", "yes", "Yes", "on", "On"}) {
    SCOPED_TRACE(on);
    TempDir dir;
    write_file(dir.file("app.ini"), profile_text);
    ProgramRun run = write_title(dir, {std::string("QUILL_DRY_RUN=") + on});
    EXPECT_EQ(run.out, console_text(diff_text));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file(dir.file("app.ini")), profile_text);
  }
  for (const char* off : {"", "0", "false", "No", "OFF"}) {
    SCOPED_TRACE(std::string("[") + off + "]");
    TempDir dir;
    write_file(dir.file("app.ini"), profile_text);
    ProgramRun run = write_title(dir, {std::string("QUILL_DRY_RUN=") + off});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file(dir.file("app.ini")), written_text);
  }
}

// A safety switch it cannot read never falls back to acting: the command
// is refused, under either set of statuses, and the file stays as it was.
TEST(DryRunSetting, AnyOtherValueRefusesTheCommand) {
  for (const char* value : {"2", "maybe", "y", " 1", "1 ", "dry"}) {
    for (bool posix : {false, true}) {
      SCOPED_TRACE(std::string("[") + value + "]" + (posix ? " posix" : ""));
      TempDir dir;
      write_file(dir.file("app.ini"), profile_text);
      std::vector<std::string> environment = {std::string("QUILL_DRY_RUN=") + value};
      if (posix) environment.push_back("QUILL_STATUS=posix");
      ProgramRun run = write_title(dir, environment);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, std::string("quill : QUILL_DRY_RUN='") + value +
                             "' is not a value it takes (1, true, yes, on; 0, false, no, off); "
                             "the command was not carried out.\n");
      EXPECT_EQ(run.status, posix ? 2 : 0);
      EXPECT_EQ(read_file(dir.file("app.ini")), profile_text);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"app.ini"});
    }
  }
}

TEST(UnknownSettings, EachVariableRefusesAValueItDoesNotTake) {
  struct Case {
    const char* setting;
    const char* line;
    int status;
  };
  const Case cases[] = {
      {"QUILL_RULES=ini",
       "quill : QUILL_RULES='ini' is not a value it takes (exact, windows, config, php or auto); the "
       "command was not carried out.\n",
       0},
      {"QUILL_TRIM=trim",
       "quill : QUILL_TRIM='trim' is not a value it takes (1, true, yes, on; 0, false, no, off); "
       "the command was not carried out.\n",
       0},
      {"QUILL_ENCODING=latin-1",
       "quill : QUILL_ENCODING='latin-1' is not a value it takes (utf-8); the command was not "
       "carried out.\n",
       0},
      // Which statuses the caller reads is not known: 2, a usage error in both.
      {"QUILL_STATUS=sh",
       "quill : QUILL_STATUS='sh' is not a value it takes (posix); the command was not carried "
       "out.\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TempDir dir;
    write_file(dir.file("app.ini"), profile_text);
    ProgramRun run = write_title(dir, {c.setting});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(read_file(dir.file("app.ini")), profile_text);
  }
  // Every unknown value is named; the accepted ones in any letter case work.
  TempDir dir;
  write_file(dir.file("app.ini"), profile_text);
  ProgramRun both = write_title(dir, {"QUILL_RULES=ini", "QUILL_DRY_RUN=perhaps"});
  EXPECT_EQ(both.err.find("QUILL_RULES='ini'"), 0u + std::string("quill : ").size());
  EXPECT_NE(both.err.find("\nquill : QUILL_DRY_RUN='perhaps'"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("app.ini")), profile_text);
  ProgramRun accepted = write_title(dir, {"QUILL_RULES=Windows", "QUILL_ENCODING=UTF-8"});
  EXPECT_EQ(accepted.err, "");
  EXPECT_EQ(accepted.status, 1);
  EXPECT_EQ(read_file(dir.file("app.ini")), written_text);
}

std::string utf16_of(std::string_view ascii, platform::ByteOrder order) {
  std::string bytes = order == platform::ByteOrder::little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    if (order == platform::ByteOrder::little_endian) {
      bytes += c;
      bytes += '\0';
    } else {
      bytes += '\0';
      bytes += c;
    }
  }
  return bytes;
}

// The real run's result, read back as text: what the dry run must show.
std::string text_of(const std::string& bytes, platform::ByteOrder order) {
  std::string text;
  std::unique_ptr<platform::TextDecoder> decoder = platform::Utf16Codec(order).decoder();
  decoder->decode(bytes, text);
  decoder->finish(text);
  return text;
}

TEST(DryRunEncodings, AUtf16ChangeIsShownAsItsTextWithTheRealRunsStatus) {
  const struct {
    platform::ByteOrder order;
    const char* name;
  } orders[] = {{platform::ByteOrder::little_endian, "UTF-16 LE"},
                {platform::ByteOrder::big_endian, "UTF-16 BE"}};
  for (const auto& o : orders) {
    for (const char* command : {"write", "delete"}) {
      SCOPED_TRACE(std::string(o.name) + " " + command);
      TempDir dir;
      const std::string old_bytes = utf16_of(profile_text, o.order);
      write_file(dir.file("app.ini"), old_bytes);
      std::vector<std::string> args = {command, "app.ini", "Main", "Title"};
      if (std::string(command) == "write") args.push_back("New");
      RunOptions dry;
      dry.directory = dir.path();
      dry.environment = {"QUILL_DRY_RUN=1"};
      ProgramRun shown = run_quill(args, dry);
      EXPECT_EQ(read_file(dir.file("app.ini")), old_bytes);

      RunOptions real;
      real.directory = dir.path();
      ProgramRun made = run_quill(args, real);
      const std::string new_bytes = read_file(dir.file("app.ini"));
      ASSERT_NE(new_bytes, old_bytes);
      EXPECT_EQ(shown.status, made.status);
      EXPECT_EQ(shown.err, made.err);
      EXPECT_EQ(shown.out,
                console_text("# app.ini is in " + std::string(o.name) +
                             "; the lines below show its text, not its bytes.\n" +
                             whole_text_diff(text_of(old_bytes, o.order),
                                             text_of(new_bytes, o.order), "app.ini")));
    }
  }
}

// The encodings the real run keeps as bytes show no such line; what it
// refuses is refused alike, with the same line.
TEST(DryRunEncodings, OtherEncodingsAgreeWithTheRealRun) {
  const std::string utf8_mark = "\xEF\xBB\xBF";
  const struct {
    const char* name;
    std::string bytes;
    bool changed;
  } cases[] = {
      {"UTF-8 with its mark", utf8_mark + profile_text, true},
      {"UTF-32", std::string("\xFF\xFE\0\0[\0\0\0", 8), false},
      {"UTF-16 of an odd number of bytes",
       utf16_of(profile_text, platform::ByteOrder::little_endian) + "x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir.file("app.ini"), c.bytes);
    ProgramRun shown = write_title(dir, {"QUILL_DRY_RUN=1"});
    EXPECT_EQ(read_file(dir.file("app.ini")), c.bytes);
    ProgramRun made = write_title(dir, {});
    EXPECT_EQ(shown.status, made.status);
    EXPECT_EQ(shown.err, made.err);
    EXPECT_EQ(read_file(dir.file("app.ini")) != c.bytes, c.changed);
    if (c.changed)
      EXPECT_EQ(shown.out, console_text(whole_text_diff(c.bytes, read_file(dir.file("app.ini")),
                                                            "app.ini")));
    else
      EXPECT_EQ(shown.out, "");
    EXPECT_EQ(made.err.empty(), c.changed);  // a refusal says why, in both runs
  }
}

// A parent environment that only notes what it is asked to set.
class NotedEnvironment final : public env::ParentEnvironment {
 public:
  void set_variable(std::string name, const char* value) override {
    sets.push_back(name + "=" + value);
  }
  std::vector<std::string> sets;
};

TEST(DryRunEnvironment, ReadToEnvironmentSetsNothingInADryRun) {
  TempDir dir;
  const std::string path = dir.file("app.ini");
  write_file(path, profile_text);
  for (bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry" : "real");
    NotedEnvironment parent;
    front::RunContext context =
        host_context(platform::host_file_system(), profile::NameRules::exact());
    front::RunContext run_context{context.fs,    context.replacer, context.console,
                                  context.shell, parent,           context.rules};
    run_context.dry_run = dry;
    ProgramRun run =
        run_entry_in_process({"read_to_environment", path, "Main", "Title", "title"}, run_context);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(parent.sets,
              dry ? std::vector<std::string>{} : std::vector<std::string>{"title=Old"});
  }
}

}  // namespace
}  // namespace quill::test
