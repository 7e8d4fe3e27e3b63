// A host call that fails a replacement is named in the outcome by the step
// of the change it failed at, beside its error, for a single write and for
// a batch alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/edits/edit_batch.h"
#include "profile/edits/writer.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using platform::HostError;
using profile::Outcome;
using profile::Reason;

// Makes one host call fail for each table row and replaces k=old with k=new through it, once by
// write_profile and once by apply_edits with that same edit as a batch of one. Both routes must
// come back with the row's reason, the host error as it was raised, and the step's name, which
// tells apart failures that share a reason, such as io_error for create, flush and rename. The
// file is written anew for each run, so no run starts from what an earlier one left.
TEST(OutcomeStep, AFailedHostCallIsNamedByItsStep) {
  struct Case {
    const char* call;  // the host call made to fail
    HostError error;
    Reason reason;
    const char* step;
  } cases[] = {
      {"lock_directory", HostError::permission, Reason::no_lock, "lock"},
      {"open_existing", HostError::permission, Reason::not_writable, "open"},
      {"create_file", HostError::no_space, Reason::io_error, "create"},
      {"sync", HostError::other, Reason::io_error, "flush"},
      {"replace", HostError::other, Reason::io_error, "rename"},
      {"sync_directory", HostError::other, Reason::directory_not_flushed, "flush directory"},
  };
  TempDir dir;
  const std::string path = dir.file("p.ini");
  const std::string before = "[S]\r\nk=old\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    for (bool batch : {false, true}) {
      SCOPED_TRACE(batch ? "batch" : "single write");
      write_file(path, before);
      FaultyFileSystem fs(c.call, c.error);
      std::vector<profile::Edit> edits{{profile::mode_plain, "S", std::string("k"),
                                        std::string("new")}};
      Outcome outcome =
          batch ? profile::apply_edits(fs, path.c_str(), edits, quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer())
                : profile::write_profile(fs, profile::mode_plain, "S", "k", "new", path.c_str(),
                                         quill::profile::NameRules::exact(),
                                         quill::profile::file_replacer());
      EXPECT_EQ(outcome.reason, c.reason);
      EXPECT_EQ(outcome.error, c.error);
      EXPECT_EQ(outcome.step, c.step);
      // The failure belongs to the change as a whole, so no edit is named, and nothing counts as
      // changed.
      EXPECT_FALSE(outcome.failed_edit);
      EXPECT_EQ(outcome.count, 0);
      // Failures up to the rename must leave the old bytes in place; for the directory flush the
      // test leaves the file's text open.
      if (c.reason != Reason::directory_not_flushed) {
        EXPECT_EQ(read_file(path), before);
      }
    }
  }
}

}  // namespace
}  // namespace quill::test
