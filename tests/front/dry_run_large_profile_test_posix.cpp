// A dry run on a large profile: what it shows is the diff of the whole
// texts before and after the real run, wherever the change lies and when
// nothing changes, and its memory stays far below the file's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/whole_text_diff.h"

namespace quill::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// About 24 MB of sections, the last named Last.
std::string large_profile() {
  std::string text;
  text.reserve(25u << 20);
  for (int i = 0; text.size() < (24u << 20); ++i) {
    text += "[Section" + std::to_string(i) + "]\r\n";
    for (int k = 0; k < 10; ++k)
      text += "key" + std::to_string(k) + "=value " + std::to_string(i * 10 + k) + "\r\n";
  }
  return text + "[Last]\r\nalpha=1\r\nbeta=2\r\n";
}

TEST(DryRunLargeProfile, ShowsTheWholeTextsDiffInLittleMemory) {
  if (sanitized) GTEST_SKIP() << "peak memory is not meaningful under the address sanitizer";
  const std::string before = large_profile();
  const std::vector<std::vector<std::string>> commands = {
      {"write", "Section0", "key1", "changed"},
      {"write", "Last", "beta", "3"},
      {"write", "Last", "beta", "2"},  // the value it has: nothing changes
      {"delete", "Section1"},
      {"write", "Section5000", "added", "1"},
  };
  TempDir dir;
  const std::string shown_path = dir.file("shown.ini");
  const std::string made_path = dir.file("made.ini");
  write_file(shown_path, before);
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0] + " " + command[1]);
    std::vector<std::string> args = {QUILL_PEAK_MEMORY, QUILL_BINARY, command[0], shown_path};
    args.insert(args.end(), command.begin() + 1, command.end());
    RunOptions dry;
    dry.environment = {"QUILL_DRY_RUN=1"};
    ProgramRun shown = run_program(QUILL_PEAK_MEMORY, args, dry);

    write_file(made_path, before);
    std::vector<std::string> real = {QUILL_BINARY, command[0], made_path};
    real.insert(real.end(), command.begin() + 1, command.end());
    ProgramRun made = run_program(QUILL_BINARY, real);
    const std::string after = read_file(made_path);

    // The helper's last line is the peak; what the program said is before it.
    std::string said = shown.err;
    said.pop_back();
    const std::size_t peak_at = said.rfind('\n') + 1;
    const long peak_kib = std::stol(said.substr(peak_at));
    said.resize(peak_at);
    EXPECT_EQ(shown.status, made.status);
    EXPECT_EQ(said, made.err);
    EXPECT_TRUE(shown.out == whole_text_diff(before, after, shown_path));
    EXPECT_EQ(shown.out.empty(), after == before);
    EXPECT_GT(peak_kib, 0);
    EXPECT_LT(peak_kib, 8 * 1024) << "peak " << peak_kib << " KiB";
  }
  EXPECT_TRUE(read_file(shown_path) == before);
}

}  // namespace
}  // namespace quill::test
