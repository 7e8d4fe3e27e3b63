// Every refusal says why: the line each outcome of a replacement gives, and
// that a single command, apply, merge and clean_up each print it (status 0,
// the file as it was) while a command that found nothing to do prints
// nothing. Reasons that need rights a test run may not lack are injected by
// file services that fail where the test says.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front/messages.h"
#include "support/faulty_file_system.h"
#include "support/forwarding_file_system.h"
#include "support/run_in_process.h"
#include "support/run_program.h"

namespace {

using quill::front::outcome_message;
using quill::platform::HostError;
using quill::profile::Outcome;
using quill::profile::Reason;
using quill::test::FaultyFileSystem;
using quill::test::ForwardingFileSystem;
using quill::test::names_in;
using quill::test::ProgramRun;
using quill::test::read_file;
using quill::test::run_entry_in_process;
using quill::test::run_quill;
using quill::test::RunOptions;
using quill::test::TempDir;
using quill::test::write_file;

// The message function is called directly with a fixed name, so no file is needed and the text
// comes back without the "quill : " that the runs further down find in front of it on standard
// error.
TEST(RefusalMessages, TheWordingOfEveryOutcome) {
  struct Case {
    Outcome outcome;
    const char* line;  // null: nothing is said
  };
  // For io_error the host's error picks the line: not_found, exists, permission and no_space have
  // their own words, while other and none share the general read or write error, which
  // content_not_written gives too. Only directory_not_flushed does not say "was not changed",
  // because by then the new content is already in place.
  const Case cases[] = {
      {Outcome(Reason::done), nullptr},
      {Outcome(Reason::nothing_to_do), nullptr},
      {Outcome(Reason::no_lock, HostError::permission),
       "app.ini was not changed: its directory could not be locked."},
      {Outcome(Reason::not_a_file), "app.ini was not changed: it is not a regular file."},
      {Outcome(Reason::not_writable, HostError::permission),
       "app.ini was not changed: you may not write it."},
      {Outcome(Reason::other_links), "app.ini was not changed: it has other hard links."},
      {Outcome(Reason::owner_not_kept, HostError::permission),
       "app.ini was not changed: its owner and group could not be kept."},
      {Outcome(Reason::attribute_not_copied, HostError::other),
       "app.ini was not changed: an extended attribute or its access list could not be kept."},
      {Outcome(Reason::content_not_written),
       "app.ini was not changed: a read or write error occurred."},
      {Outcome(Reason::unsupported_encoding, HostError::none, "UTF-32"),
       "app.ini was not changed: its encoding (UTF-32) is not supported."},
      {Outcome(Reason::text_not_valid, HostError::none, "UTF-16 BE"),
       "app.ini was not changed: its text is not valid UTF-16 BE."},
      {Outcome(Reason::not_encodable, HostError::none, "code page 1252"),
       "app.ini was not changed: the new text holds a character that code page 1252 cannot hold."},
      {Outcome(Reason::replaced_meanwhile),
       "app.ini was not changed: another program replaced it meanwhile."},
      {Outcome(Reason::changed_meanwhile),
       "app.ini was not changed: another program changed it meanwhile."},
      {Outcome(Reason::directory_not_changeable),
       "app.ini was not changed: files in its directory can be made but not renamed or removed."},
      {Outcome(Reason::directory_not_flushed, HostError::other),
       "app.ini: the new content is in place, but the directory could not be flushed."},
      {Outcome(Reason::io_error, HostError::not_found),
       "app.ini was not changed: its directory does not exist."},
      {Outcome(Reason::io_error, HostError::exists),
       "app.ini was not changed: another program created it meanwhile."},
      {Outcome(Reason::io_error, HostError::permission),
       "app.ini was not changed: you may not write in its directory or follow the link to it."},
      {Outcome(Reason::io_error, HostError::no_space),
       "app.ini was not changed: the disk is full or a size limit was reached."},
      {Outcome(Reason::io_error, HostError::other),
       "app.ini was not changed: a read or write error occurred."},
      {Outcome(Reason::io_error, HostError::none),
       "app.ini was not changed: a read or write error occurred."},
  };
  for (const Case& c : cases) {
    // The text "(nothing)" stands for both a null line here and an empty optional below, so the
    // two can be compared as strings and a null pointer is never turned into one.
    SCOPED_TRACE(c.line ? c.line : "(nothing)");
    std::optional<std::string> line = outcome_message("app.ini", c.outcome, nullptr);
    EXPECT_EQ(line.value_or("(nothing)"), c.line ? c.line : "(nothing)");
  }
}

// The file as it stands, with changes to what the host says of it.
class ChangedFacts final : public ForwardingFileSystem {
 public:
  // The change is kept for the life of the object and applied at every successful query, so a
  // command that asks for the facts more than once gets the same altered answer each time.
  explicit ChangedFacts(std::function<void(quill::platform::FileFacts&)> change)
      : change_(std::move(change)) {}
  quill::platform::HostResult<quill::platform::FileFacts> facts(
      const quill::platform::FileHandle& file) override {
    // The real host is asked first and only the returned copy is altered, so the file on disk
    // stays an ordinary one. A failed query passes through untouched, with the host's own error.
    auto facts = ForwardingFileSystem::facts(file);
    if (facts.ok()) change_(facts.value);
    return facts;
  }

 private:
  std::function<void(quill::platform::FileFacts&)> change_;
};

// One cause of a refusal and the words it must lead to. A factory is held instead of a finished
// object, so that every run gets file services of its own and carries over no state from the run
// before.
struct Injected {
  std::string why;  // behind "was not changed: "
  std::function<std::unique_ptr<quill::platform::FileSystem>()> make;
};

std::vector<Injected> injections() {
  // Builds a factory for file services in which the named call fails with the given error. The
  // inner lambda must capture by value: it runs long after this call has returned, when references
  // to the parameters would dangle.
  auto failing = [](const char* call, HostError error) {
    return [=] { return std::make_unique<FaultyFileSystem>(call, error); };
  };
  // Two of the causes need no failing call: links = 2 and regular = false only alter what the host
  // reports, so the refusal has to come from the check of those facts.
  return {
      {"its directory could not be locked", failing("lock_directory", HostError::permission)},
      {"you may not write it", failing("open_existing", HostError::permission)},
      {"it has other hard links",
       [] { return std::make_unique<ChangedFacts>([](auto& f) { f.links = 2; }); }},
      {"it is not a regular file",
       [] { return std::make_unique<ChangedFacts>([](auto& f) { f.regular = false; }); }},
      {"its owner and group could not be kept", failing("set_owner", HostError::permission)},
      {"an extended attribute or its access list could not be kept",
       failing("copy_extended_attributes", HostError::other)},
      {"you may not write in its directory or follow the link to it",
       failing("create_file", HostError::permission)},
      {"the disk is full or a size limit was reached", failing("write", HostError::no_space)},
      {"a read or write error occurred", failing("sync", HostError::other)},
  };
}

// Each command below must find something to change here, or it would print nothing instead of a
// refusal. For instance, k exists for delete, and its value old differs from both the new of write
// and the merged of merge.
const std::string base = "[S]\r\nk=old\r\n;c\r\n";

// Nine causes times five commands give 45 runs, and for a given cause the line must be the same
// whichever command met it.
TEST(RefusalMessages, EveryKindOfChangePrintsTheRefusal) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  write_file(dir.file("s.txt"), "write S k new\n");
  write_file(dir.file("source.ini"), "[S]\r\nk=merged\r\n");
  const std::vector<std::vector<std::string>> commands = {
      {"write", profile, "S", "k", "new"},
      {"delete", profile, "S", "k"},
      {"apply", profile, dir.file("s.txt")},
      {"merge", profile, dir.file("source.ini")},
      {"clean_up", profile},
  };
  for (const Injected& injected : injections()) {
    for (const auto& args : commands) {
      SCOPED_TRACE(injected.why + " / " + args[0]);
      // Written afresh for each run, so that a run that did change the file fails alone and does
      // not mislead the ones after it.
      write_file(profile, base);
      std::unique_ptr<quill::platform::FileSystem> fs = injected.make();
      ProgramRun run = run_entry_in_process(args, *fs);
      // In the default statuses 0 covers a refusal as well as nothing found, and 1 means done, so
      // the line on standard error is what tells a refusal apart.
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "quill : " + profile + " was not changed: " + injected.why + ".\n");
      EXPECT_EQ(read_file(profile), base);
      // Any extra name fails the test, so a file made beside the profile before a late fault, such
      // as one in sync, has to be gone again when the command ends.
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"p.ini", "s.txt", "source.ini"}));
    }
  }
}

TEST(RefusalMessages, ACreatedFileThatAppearedMeanwhile) {
  TempDir dir;
  // The fault plays the other program's part: no new.ini exists, yet giving the new file its name
  // reports that one does. The directory must therefore be empty afterwards, with neither the
  // target nor a leftover in it.
  FaultyFileSystem fs("name_new", HostError::exists);
  ProgramRun run = run_entry_in_process({"write", dir.file("new.ini"), "S", "k", "v"}, fs);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "quill : " + dir.file("new.ini") +
                         " was not changed: another program created it meanwhile.\n");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// The counterpart of the refusals, run with the built program on the real host: silence is right
// only when there was no work.
TEST(RefusalMessages, NothingToDoIsNoRefusal) {
  TempDir dir;
  const std::string profile = dir.file("p.ini");
  // The causes differ: a key or section that is absent, a profile or merge source that does not
  // exist, and, for write_pair, a value that k already has.
  const std::vector<std::vector<std::string>> commands = {
      {"delete", profile, "S", "missing"},
      {"delete_section", profile, "T"},
      {"write_comment", dir.file("none.ini"), "S", "k"},
      {"write_pair", profile, "S", "k", "old"},
      {"clean_up", dir.file("none.ini")},
      {"merge", profile, dir.file("none.ini")},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    write_file(profile, base);
    ProgramRun run = run_quill(args);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_file(profile), base);
  }
}

// Why a key was not exported, byte refused shown as it is or in hex.
TEST(RefusalMessages, WhyAKeyWasNotExported) {
  using quill::front::not_exported;
  using Kind = quill::platform::AssignmentRefusal::Kind;
  // The byte matters only to the kinds that name one. Visible ASCII such as '9' or '.' is quoted,
  // while a space, a carriage return and 0xC3 appear in hex, since they would be unreadable in the
  // line.
  const struct {
    quill::platform::AssignmentRefusal refusal;
    std::string why;
  } cases[] = {
      {{Kind::empty_name}, "an empty name is no variable name"},
      {{Kind::name_start, '9'}, "a variable name cannot begin with '9'"},
      {{Kind::name_byte, '.'}, "a variable name cannot hold '.'"},
      {{Kind::name_byte, ' '}, "a variable name cannot hold 0x20"},
      {{Kind::name_start, 0xC3}, "a variable name cannot begin with 0xC3"},
      {{Kind::value_byte, '\r'}, "the value holds the byte 0x0D, which cannot be passed on unchanged"},
      {{Kind::line_too_long}, "the assignment would be longer than a batch file line can be"},
      {{Kind::reserved_name}, "the shell or the programs it starts read that variable themselves"},
  };
  // Each refusal is worded twice: when key and variable share a name it is given once, and when
  // they differ, as with k and P_k, the line adds "as 'P_k'".
  for (const auto& c : cases) {
    EXPECT_EQ(not_exported("k", "k", c.refusal), "the key 'k' was not exported: " + c.why + ".");
    EXPECT_EQ(not_exported("k", "P_k", c.refusal),
              "the key 'k' was not exported as 'P_k': " + c.why + ".");
  }
}

}  // namespace
