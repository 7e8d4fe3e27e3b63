// The program's peak memory while it rewrites a profile whose target
// section holds a 20 MB line: the line is copied, never held, and the
// write succeeds with the line kept byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using quill::test::read_file;
using quill::test::TempDir;
using quill::test::write_file;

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

struct Measured {
  int status = -1;
  long peak_kib = 0;
};

// Runs the built program with args under the peak-memory helper.
Measured run_measured(const std::vector<std::string>& args) {
  std::vector<std::string> all = {QUILL_PEAK_MEMORY, QUILL_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  quill::test::ProgramRun run = quill::test::run_program(QUILL_PEAK_MEMORY, all);
  Measured m;
  m.status = run.status;
  m.peak_kib = std::stol(run.err.empty() ? std::string("-1") : run.err);
  return m;
}

TEST(RewriteMemory, TwentyMegabyteLinesInTargetSectionStayOutOfMemory) {
  if (sanitized) GTEST_SKIP() << "peak memory is not meaningful under the address sanitizer";
  const std::string long_text = " " + std::string(20u << 20, 'c');
  const std::string long_white(20u << 20, ' ');
  // A continuation line, a line of white space held until the section
  // ends, and the key behind them.
  const std::string before = "[A]\nx=1\n" + long_text + "\n\n" + long_white + "\ny=1\n[B]\nz=1\n";
  const std::string after = "[A]\nx=1\n" + long_text + "\n\n" + long_white + "\ny=2\n[B]\nz=1\n";
  TempDir dir;
  const std::string path = dir.file("big.ini");
  write_file(path, before);
  Measured m = run_measured({"write", path, "A", "y", "2"});
  EXPECT_EQ(m.status, 1);
  EXPECT_TRUE(read_file(path) == after);
  EXPECT_LT(m.peak_kib, 8 * 1024) << "peak " << m.peak_kib << " KiB";

  // A key added behind the held line, at the end of the file.
  const std::string tail = "[A]\nx=1\n" + long_text + "\n" + long_white + "\n";
  write_file(path, tail);
  m = run_measured({"write", path, "A", "q", "1"});
  EXPECT_EQ(m.status, 1);
  EXPECT_TRUE(read_file(path) == "[A]\nx=1\n" + long_text + "\nq=1\n" + long_white + "\n");
  EXPECT_LT(m.peak_kib, 8 * 1024) << "peak " << m.peak_kib << " KiB";
}

}  // namespace
