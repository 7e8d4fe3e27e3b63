// Batches of edits in one replacement: the same bytes as the writes made one
// after the other, and all or nothing when any host call fails. The merge's
// writes, planned from one read of the source, against the merge made of
// single reads and writes.
#include "profile/edits/edit_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/merge_plan.h"
#include "profile/profile.h"
#include "profile/read/reader.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/faulty_file_system.h"
#include "support/run_program.h"

namespace quill::test {
namespace {

using profile::apply_edits;
using quill::profile::Outcome;
using profile::Edit;
using namespace profile;  // the write modes

// Each edit made alone through the writer, as the single commands make them;
// the index of the first that reports 0, or none.
std::optional<std::size_t> write_one_by_one(const std::string& path, const std::vector<Edit>& edits) {
  for (std::size_t i = 0; i < edits.size(); ++i) {
    const Edit& e = edits[i];
    if (write_profile(platform::host_file_system(), e.mode, e.section.c_str(),
                      e.key ? e.key->c_str() : nullptr, e.value ? e.value->c_str() : nullptr,
                      path.c_str(), quill::profile::NameRules::exact(),
                      quill::profile::file_replacer())
            .count == 0)
      return i;
  }
  return std::nullopt;
}

struct BatchCase {
  std::string name;
  std::optional<std::string> before;  // none: the profile is missing
  std::vector<Edit> edits;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchTable : public testing::TestWithParam<BatchCase> {};

TEST_P(BatchTable, GivesTheBytesOfTheWritesMadeOneByOne) {
  const BatchCase& c = GetParam();
  TempDir dir;
  std::string single = dir.file("single.ini");
  std::string batch = dir.file("batch.ini");
  if (c.before) {
    write_file(single, *c.before);
    write_file(batch, *c.before);
  }
  ASSERT_EQ(write_one_by_one(single, c.edits), std::nullopt) << "every edit must succeed alone";
  quill::profile::Outcome outcome =
      apply_edits(platform::host_file_system(), batch.c_str(), c.edits,
                  quill::profile::NameRules::exact(), quill::profile::file_replacer());
  EXPECT_TRUE(outcome.ok());
  std::vector<std::string> names = names_in(dir.path());
  bool single_exists = std::count(names.begin(), names.end(), "single.ini") == 1;
  bool batch_exists = std::count(names.begin(), names.end(), "batch.ini") == 1;
  EXPECT_EQ(batch_exists, single_exists);
  if (single_exists) {
    EXPECT_EQ(read_file(batch), read_file(single));
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(single_exists + batch_exists))
      << "no scratch file may be left beside the profile";
}

Edit write(const char* s, const char* k, const char* v, Mode mode = mode_plain) {
  return {mode, s, std::string(k), std::string(v)};
}
Edit key_only(const char* s, const char* k, Mode mode) { return {mode, s, std::string(k), {}}; }
Edit drop_section(const char* s) { return {mode_plain, s, {}, {}}; }

const std::string base = "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n";

INSTANTIATE_TEST_SUITE_P(
    Batch, BatchTable,
    testing::Values(
        BatchCase{"NewSections", base, {write("N", "k", "v"), write("M", "a", "b"), write("N", "k2", "w")}},
        BatchCase{"KeyWrittenTwice", base,
                  {write("A", "x", "5"), write("a", "X", "6"), write("A", "x", "a b", mode_quoted)}},
        BatchCase{"DeleteOfAKeyAddedEarlier", base,
                  {write("A", "new", "1"), key_only("A", "new", mode_plain), write("B", "y", "3")}},
        BatchCase{"MissingFileCreatedThenChanged", std::nullopt,
                  {key_only("S", "k", mode_comment_key), write("S", "k", "v"), write("S", "j", "w"),
                   write("T", "k", "1", mode_append)}},
        BatchCase{"MissingFileOnlyDeletes", std::nullopt,
                  {key_only("S", "k", mode_plain), drop_section("S")}},
        // After the first [A] goes, the second one is the section of that name.
        BatchCase{"DeletedSectionUncoversItsTwin", "[A]\r\nx=1\r\n[A]\r\nx=2\r\n\r\n",
                  {drop_section("A"), write("A", "x", "3"), write("A", "y", "4")}},
        BatchCase{"EveryMode", base + "; tail\r\n[C]\r\nc=1\r\nc=2\r\n",
                  {write("A", "x", "0;", mode_insert), write("A", "x", ";9", mode_append),
                   write("B", "y", "b", mode_blind), write("C", "c", "3", mode_pair),
                   write("C", "c", "1", mode_delete_pair), write("C", "c", "2", mode_comment_pair),
                   key_only("B", "y", mode_comment_key), key_only("B", "y", mode_uncomment_key),
                   write("C", "c", "2", mode_uncomment_pair), drop_section("A")}}),
    [](const testing::TestParamInfo<BatchCase>& param) { return param.param.name; });

TEST(Batch, AnEditThatReportsZeroLeavesTheFileUntouched) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, base);
  struct {
    std::vector<Edit> edits;
    std::size_t failing;
  } cases[] = {
      {{write("A", "x", "5"), write("A", "y", "")}, 1},                         // an empty value
      {{write("A", "x", "5"), key_only("A", "q", mode_uncomment_key)}, 1},      // nothing to uncomment
      {{write("", "x", "5")}, 0},                                               // no section
      {{write("A", "x", "5"), {mode_pair, "A", std::string("k"), {}}, write("B", "z", "1")}, 1},
  };
  for (const auto& c : cases) {
    quill::profile::Outcome outcome =
        apply_edits(platform::host_file_system(), path.c_str(), c.edits,
                    quill::profile::NameRules::exact(), quill::profile::file_replacer());
    EXPECT_TRUE(outcome.failed_edit);
    EXPECT_EQ(outcome.failed_edit, c.failing);
    EXPECT_EQ(read_file(path), base);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"p.ini"});
  }
}

// An edit that brings in what the file's encoding cannot hold (bytes that
// are no UTF-8, for a UTF-16 file) fails the batch at that edit, as it
// fails alone, in one pass and edit by edit, wherever it stands.
TEST(Batch, AnEditTheEncodingCannotHoldFailsAtThatEdit) {
  TempDir dir;
  std::string path = dir.file("wide.ini");
  std::string wide = "\xFF\xFE";
  for (char c : std::string("[A]\r\nx=1\r\n")) {
    wide += c;
    wide += '\0';
  }
  struct {
    std::vector<Edit> edits;
    std::size_t failing;
  } cases[] = {
      {{write("A", "x", "5"), write("A", "y", "\x8F")}, 1},
      {{write("A", "y", "\x8F"), write("A", "x", "5")}, 0},
      {{write("A", "x", "5"), write("B", "y", "\xC3")}, 1},  // a character cut short
  };
  for (const auto& c : cases) {
    for (bool one_by_one : {false, true}) {
      SCOPED_TRACE(one_by_one ? "one by one" : "batch");
      write_file(path, wide);
      quill::profile::Outcome outcome =
          one_by_one
              ? apply_edits_one_by_one(platform::host_file_system(), path.c_str(), c.edits,
                                       quill::profile::NameRules::exact())
              : apply_edits(platform::host_file_system(), path.c_str(), c.edits,
                            quill::profile::NameRules::exact(), quill::profile::file_replacer());
      EXPECT_TRUE(outcome.failed_edit);
      EXPECT_EQ(outcome.failed_edit, c.failing);
      EXPECT_EQ(outcome.reason, Reason::not_encodable);
      EXPECT_EQ(read_file(path), wide);
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"wide.ini"});
    }
  }
}

// A profile of a few MB whose last section the edits change, so every text
// of the chain crosses many views and read blocks.
std::string large_profile() {
  std::string text;
  for (int s = 0; s < 20000; ++s) {
    text += "[Section" + std::to_string(s) + "]\r\n";
    for (int k = 0; k < 4; ++k) text += "key" + std::to_string(k) + "=some value here\r\n";
    text += "\r\n";
  }
  text += "[Last]\r\nbeta=2\r\n";
  return text;
}

// Fails every host call of a run in turn: the profile is then the old or the
// new text whole, the outcome says which, and nothing is left beside it.
template <typename Run>
void check_every_failure(const std::string& before, const std::string& after, Run run,
                         bool report_no_size) {
  for (int fail_at = 1;; ++fail_at) {
    TempDir dir;
    std::string path = dir.file("profile.ini");
    write_file(path, before);
    FaultyFileSystem fs(fail_at);
    fs.report_no_size = report_no_size;
    bool done = run(fs, path);
    std::string failed = fs.failed_call();
    SCOPED_TRACE("call " + std::to_string(fail_at) + " (" + (failed.empty() ? "none" : failed) +
                 ") fails");
    std::string now = read_file(path);
    if (failed == "sync_directory") {
      // The new name is in place but may not outlast a power loss: reported.
      EXPECT_FALSE(done);
      EXPECT_TRUE(now == after) << "the new text is in place";
    } else if (done) {
      EXPECT_TRUE(now == after) << "a run that reports success holds the new text";
    } else {
      EXPECT_FALSE(failed.empty()) << "a run without a fault must succeed";
      EXPECT_TRUE(now == before) << "a failed run leaves the old text";
    }
    if (failed != "remove") {
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"profile.ini"});
    }
    if (failed.empty()) break;
    ASSERT_LT(fail_at, 20000);
  }
}

TEST(BatchFaults, EveryFailingCallLeavesTheOldOrTheNewText) {
  std::string before = large_profile();
  std::vector<Edit> edits = {write("Last", "beta", "9"), write("Section7", "key1", "x"),
                             write("New", "k", "v"), key_only("Section0", "key0", mode_plain)};
  TempDir reference;
  std::string after_path = reference.file("after.ini");
  write_file(after_path, before);
  ASSERT_EQ(write_one_by_one(after_path, edits), std::nullopt);
  std::string after = read_file(after_path);
  auto run = [&](platform::FileSystem& fs, const std::string& path) {
    return apply_edits(fs, path.c_str(), edits, quill::profile::NameRules::exact(),
                       quill::profile::file_replacer())
        .ok();
  };
  check_every_failure(before, after, run, false);
  check_every_failure(before, after, run, true);
}

// --- Merge ---

// A value read whole, however long.
class WholeValue final : public profile::TextSink {
 public:
  void put(std::string_view run) override { text.append(run); }
  std::string text;
};

// The merge as single reads and writes make it: for each section header of
// the source, each listed key with a non-empty value written to the target,
// stopping the section at the first write that fails. The status: 1 when the
// source has a header. The reader reaches only the first section of a name,
// so this holds for sources without a repeated section (merge_plan_test
// covers those).
int merge_by_single_writes(const std::string& target, const std::string& source) {
  std::vector<char> sections(1 << 16);
  int count = profile_list_sections(sections.data(), static_cast<std::int16_t>(32000), source.c_str());
  std::size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::string section = sections.data() + at;
    at += section.size() + 1;
    if (section.empty()) continue;
    std::vector<char> keys(32000);
    std::int16_t bytes = profile_list_keys(section.c_str(), keys.data(), 32000, source.c_str());
    for (std::size_t k = 0; k < static_cast<std::size_t>(bytes);) {
      std::string key = keys.data() + k;
      k += key.size() + 1;
      if (key.empty()) continue;
      WholeValue value;
      if (!profile::stream_value(platform::host_file_system(), source.c_str(), section.c_str(),
                                 key.c_str(), value, quill::profile::NameRules::exact()))
        continue;
      if (profile_write(section.c_str(), key.c_str(), value.text.c_str(), target.c_str()) == 0)
        break;
    }
  }
  return count != 0;
}

int merge_in_one(platform::FileSystem& fs, const std::string& target, const std::string& source) {
  profile::MergePlan plan =
      profile::plan_merge(fs, source.c_str(), quill::profile::NameRules::exact());
  if (plan.header_count == 0) return 0;
  return apply_edits(fs, target.c_str(), plan.writes, quill::profile::NameRules::exact(),
                     quill::profile::file_replacer())
      .ok();
}

struct MergeCase {
  std::string name;
  std::optional<std::string> target;  // none: missing
  std::optional<std::string> source;  // none: missing
  int status;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTable : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeTable, GivesTheBytesOfTheWritesMadeOneByOne) {
  const MergeCase& c = GetParam();
  TempDir dir;
  std::string single = dir.file("single.ini");
  std::string batch = dir.file("batch.ini");
  std::string source = dir.file("source.ini");
  if (c.target) {
    write_file(single, *c.target);
    write_file(batch, *c.target);
  }
  if (c.source) write_file(source, *c.source);
  EXPECT_EQ(merge_by_single_writes(single, source), c.status);
  EXPECT_EQ(merge_in_one(platform::host_file_system(), batch, source), c.status);
  std::vector<std::string> names = names_in(dir.path());
  bool single_exists = std::count(names.begin(), names.end(), "single.ini") == 1;
  bool batch_exists = std::count(names.begin(), names.end(), "batch.ini") == 1;
  EXPECT_EQ(batch_exists, single_exists);
  if (single_exists) {
    EXPECT_EQ(read_file(batch), read_file(single));
  }
}

const std::string long_value(9000, 'L');

INSTANTIATE_TEST_SUITE_P(
    Merge, MergeTable,
    testing::Values(
        MergeCase{"NewSectionsAndExistingKeys", base, "[B]\r\ny=9\r\nz=8\r\n[N]\r\nk=v\r\n", 1},
        MergeCase{"EmptyValuesSkipped", base, "[A]\r\nx=\r\nw=  \r\nv=1\r\n[E]\r\ne=\r\n", 1},
        MergeCase{"KeyTwiceInTheSource", base, "[A]\r\nx=first\r\nX=second\r\n", 1},
        // A bare key line settles the lookup before the key line listed later.
        MergeCase{"BareKeyShadowsALaterLine", base, "[A]\r\nx\r\nx=7\r\ny=1\r\n", 1},
        MergeCase{"CommentsIndentsAndEmptyNames", base,
                  "; c=1\r\n[A]\r\n;x=2\r\n  y=3\r\n=4\r\n\tz=5\r\nv = 6\r\n[]\r\nq=1\r\n", 1},
        MergeCase{"LongValuesWhole", base,
                  "[A]\r\nlong=" + long_value + "\r\nshort=1\r\n", 1},
        // The source's byte-order mark is no part of its first header.
        MergeCase{"SourceWithByteOrderMark", base, "\xEF\xBB\xBF[A]\r\nx=5\r\n[C]\r\nc=1\r\n", 1},
        MergeCase{"MissingTargetCreated", std::nullopt, "[S]\r\nk=1\r\nj=2\r\n[T]\r\nt=3\r\n", 1},
        MergeCase{"LastSectionTrailingBlanksThenNewSection", "[A]\r\nx=1\r\n\r\n\r\n",
                  "[N]\r\nn=1\r\n[A]\r\ny=2\r\n", 1},
        MergeCase{"SourceWithoutHeaders", base, "x=1\r\n", 0},
        MergeCase{"SourceWhoseValuesAreAllEmpty", base, "[A]\r\nx=\r\n", 1},
        MergeCase{"MissingSource", base, std::nullopt, 0}),
    [](const testing::TestParamInfo<MergeCase>& param) { return param.param.name; });

TEST(MergeFaults, AFailedReplacementLeavesTheTargetUntouchedWithStatusZero) {
  std::string before = large_profile();
  const std::string source_text = "[Last]\r\nbeta=9\r\ngamma=3\r\n[Section5]\r\nkey2=z\r\n[New]\r\nn=1\r\n";
  TempDir reference;
  std::string source = reference.file("source.ini");
  write_file(source, source_text);
  std::string after_path = reference.file("after.ini");
  write_file(after_path, before);
  ASSERT_EQ(merge_by_single_writes(after_path, source), 1);
  std::string after = read_file(after_path);
  auto run = [&](platform::FileSystem& fs, const std::string& path) {
    return merge_in_one(fs, path, source) == 1;
  };
  check_every_failure(before, after, run, false);
}

}  // namespace
}  // namespace quill::test
