// The copies of unchanged text made inside the host, checked: a host that
// copies none or fewer bytes than asked for at any call leaves the result
// byte for byte what a faultless host gives; one that fails, or reports
// more than it copied, refuses the write with the old file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/merge_plan.h"
#include "profile/pass/rewrite.h"
#include "profile/edits/writer.h"
#include "support/forwarding_file_system.h"
#include "support/run_program.h"
#include "support/utf8_text_file_system.h"

namespace quill::test {
namespace {

using platform::CopyResult;
using platform::FileHandle;
using platform::HostError;
using namespace profile;  // the write modes

enum class CopyFault {
  none,
  nothing,      // copies no byte and says so
  fewer,        // copies a third of what was asked for and says so
  failure,      // fails with a host error
  overstated,   // copies half but reports all
};

const char* name_of(CopyFault fault) {
  switch (fault) {
    case CopyFault::none: return "none";
    case CopyFault::nothing: return "nothing copied";
    case CopyFault::fewer: return "fewer copied";
    case CopyFault::failure: return "a failure";
    case CopyFault::overstated: return "more reported than copied";
  }
  return "?";
}

// Copies inside "the host" by reading and writing through the host's file
// services, so the same counts come on every host (text taken as it lies,
// which a copy can carry on any host); the fault strikes at one call, or at
// every call from it on.
class CopyFaults final : public quill::test::Utf8TextFileSystem {
 public:
  CopyFaults(CopyFault fault = CopyFault::none, int at_call = 0, bool from_then_on = false)
      : fault_(fault), at_call_(at_call), from_then_on_(from_then_on) {}

  CopyResult copy_range(const FileHandle& from, long long offset, const FileHandle& to,
                        std::size_t size) override {
    ++calls_;
    bool strikes = calls_ == at_call_ || (from_then_on_ && calls_ > at_call_ && at_call_ > 0);
    CopyResult result;
    switch (strikes ? fault_ : CopyFault::none) {
      case CopyFault::none:
        result.count = copy(from, offset, to, size);
        break;
      case CopyFault::nothing:
        break;
      case CopyFault::fewer:
        result.count = copy(from, offset, to, size / 3);
        break;
      case CopyFault::failure:
        result.error = HostError::no_space;
        break;
      case CopyFault::overstated:
        copy(from, offset, to, size / 2);
        result.count = static_cast<long>(size);
        break;
    }
    if (result.count < 0) {
      result = {};
      result.error = HostError::other;
    }
    return result;
  }

  int calls() const { return calls_; }

 private:
  // The bytes copied, fewer at the end of from; -1 on a failure.
  long copy(const FileHandle& from, long long offset, const FileHandle& to, std::size_t size) {
    std::vector<char> block(1 << 20);
    long done = 0;
    while (static_cast<std::size_t>(done) < size) {
      std::size_t want = std::min(block.size(), size - static_cast<std::size_t>(done));
      long n = read_at(from, offset + done, block.data(), want);
      if (n < 0) return -1;
      if (n == 0) break;
      if (!platform::succeeded(write(to, block.data(), static_cast<std::size_t>(n)))) return -1;
      done += n;
    }
    return done;
  }

  CopyFault fault_;
  int at_call_;
  bool from_then_on_;
  int calls_ = 0;
};

// About 5 MB in 50,000 sections, so the unchanged text spans many blocks.
const std::string& big_profile() {
  static const std::string text = [] {
    std::string t;
    for (int s = 0; s < 50000; ++s) {
      t += "[Section" + std::to_string(s) + "]\r\n";
      t += "key0=some value here\r\n  Key1 = \"quoted value\"\r\n;comment\r\n\r\n";
    }
    return t;
  }();
  return text;
}

// A merge source: keys for sections at the start, middle and end of the
// profile, and one it lacks.
// Sections of the profile only, none at its end: the text behind the last
// one the merge changes is not read, and so is copied inside the host.
const char* const merge_source =
    "[Section0]\r\nkey0=merged\r\n[Section25000]\r\nadded=1\r\n"
    "[Section30000]\r\nkey1=later\r\n[Section10]\r\nk=v\r\n";

struct Operation {
  const char* name;  // as the test is named
  // Runs the command on path through fs: its result, 0 for a refusal.
  std::function<int(platform::FileSystem& fs, const std::string& path, const TempDir& dir)> run;
};

void PrintTo(const Operation& op, std::ostream* os) { *os << op.name; }

int batch_result(const quill::profile::Outcome& outcome) {
  return outcome.ok() ? 1 : 0;
}

std::vector<Edit> scattered_edits() {
  return {
      {mode_plain, "Section0", std::string("key0"), std::string("first")},
      {mode_plain, "Section20000", std::string("key0"), std::string("middle")},
      {mode_delete_section, "Section30000", std::nullopt, std::nullopt},
      {mode_append, "Section49999", std::string("key0"), std::string("+end")},
  };
}

const Operation operations[] = {
    {"WriteIntoTheFirstSection",
     [](platform::FileSystem& fs, const std::string& path, const TempDir&) {
       return int{write_profile(fs, mode_plain, "Section0", "key0", "new", path.c_str(),
                                quill::profile::NameRules::exact(), quill::profile::file_replacer())
                      .count};
     }},
    {"WriteIntoAMiddleSection",
     [](platform::FileSystem& fs, const std::string& path, const TempDir&) {
       return int{write_profile(fs, mode_plain, "Section25000", "key0", "new", path.c_str(),
                                quill::profile::NameRules::exact(), quill::profile::file_replacer())
                      .count};
     }},
    {"WriteUnderTheTrimRules",
     [](platform::FileSystem& fs, const std::string& path, const TempDir&) {
       return int{write_profile(fs, mode_plain, " section10 ", "KEY1", "trimmed", path.c_str(),
                                NameRules::trim(), quill::profile::file_replacer())
                      .count};
     }},
    {"ApplyAScatteredBatch",
     [](platform::FileSystem& fs, const std::string& path, const TempDir&) {
       return batch_result(apply_edits(fs, path.c_str(), scattered_edits(),
                                       quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer()));
     }},
    {"ApplyAScatteredBatchUnderTheTrimRules",
     [](platform::FileSystem& fs, const std::string& path, const TempDir&) {
       return batch_result(apply_edits(fs, path.c_str(), scattered_edits(), NameRules::trim(),
                                       quill::profile::file_replacer()));
     }},
    {"Merge",
     [](platform::FileSystem& fs, const std::string& path, const TempDir& dir) {
       MergePlan plan =
           plan_merge(fs, dir.file("source.ini").c_str(), quill::profile::NameRules::exact());
       if (plan.header_count != 4) return -1;
       return batch_result(apply_edits(fs, path.c_str(), plan.writes,
                                       quill::profile::NameRules::exact(),
                                       quill::profile::file_replacer()));
     }},
};

struct Outcome {
  int result = 0;
  std::string bytes;
  std::vector<std::string> names;
  int copies = 0;
};

Outcome run(const Operation& op, CopyFaults& fs) {
  TempDir dir;
  std::string path = dir.file("p.ini");
  write_file(path, big_profile());
  write_file(dir.file("source.ini"), merge_source);
  Outcome done;
  done.result = op.run(fs, path, dir);
  done.bytes = read_file(path);
  done.names = names_in(dir.path());
  done.copies = fs.calls();
  return done;
}

class CopiesChecked : public testing::TestWithParam<Operation> {};

TEST_P(CopiesChecked, ZeroAndShortCopiesGiveTheSameBytesAndFailuresRefuse) {
  const Operation& op = GetParam();
  CopyFaults faultless;
  const Outcome expected = run(op, faultless);
  ASSERT_GT(expected.result, 0);
  ASSERT_NE(expected.bytes, big_profile());
  ASSERT_GE(expected.copies, 1) << "the unchanged text must be copied inside the host";
  const std::vector<std::string> names{"p.ini", "source.ini"};
  ASSERT_EQ(expected.names, names);

  for (CopyFault fault :
       {CopyFault::nothing, CopyFault::fewer, CopyFault::failure, CopyFault::overstated}) {
    for (int at_call = 1; at_call <= expected.copies; ++at_call) {
      for (bool from_then_on : {false, true}) {
        SCOPED_TRACE(std::string(name_of(fault)) + " at copy " + std::to_string(at_call) +
                     (from_then_on ? " and after" : ""));
        CopyFaults fs(fault, at_call, from_then_on);
        Outcome got = run(op, fs);
        EXPECT_EQ(got.names, names);
        if (fault == CopyFault::nothing || fault == CopyFault::fewer) {
          EXPECT_EQ(got.result, expected.result);
          EXPECT_TRUE(got.bytes == expected.bytes)
              << got.bytes.size() << " bytes, not " << expected.bytes.size();
        } else {
          EXPECT_EQ(got.result, 0) << "reported done";
          EXPECT_TRUE(got.bytes == big_profile()) << "the old file changed";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CopiesChecked, testing::ValuesIn(operations),
                         [](const testing::TestParamInfo<Operation>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace quill::test
