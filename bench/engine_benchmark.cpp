// The engine's two hot paths on a generated 10 MB profile: rewriting a key
// of the last section and reading it, under the exact rules (argument 0)
// and the trim rules (1); and reading behind one long line of "[" bytes,
// whose time must grow linearly with the line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "platform/text_output.h"
#include "profile/rules/name_rules.h"
#include "profile/text/physical_lines.h"
#include "profile/read/reader.h"
#include "profile/pass/rewrite.h"

namespace {

// The trailing slash is needed because run_file appends the file name directly. On Linux /dev/shm
// is held in memory, so where it is writable the timings do not depend on a disk.
std::string benchmark_directory() {
  return access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
}

// Files of this run: named by the process, so runs side by side don't share them.
std::string run_file(const std::string& name) {
  return benchmark_directory() + "quill-engine-" + std::to_string(getpid()) + "-" + name;
}

// A file removed when the run ends.
struct RunFile {
  std::string path;
  ~RunFile() { std::remove(path.c_str()); }
};

// The first call writes the file; later calls, from either benchmark and with either argument, get
// the same path. The static RunFile keeps the returned reference valid until the process exits,
// then removes the file.
const std::string& profile_path() {
  static const RunFile file{[] {
    std::string p = run_file("benchmark.ini");
    std::FILE* out = std::fopen(p.c_str(), "wb");
    for (int s = 0; s < 25000; ++s) {
      std::string block = "[Section" + std::to_string(s) + "]\r\n";
      // A section with a five-digit number takes 488 bytes: 16 for the header line, 470 for the
      // twenty keys and 2 for the blank line. The 25000 sections come to about 12.2 million bytes.
      for (int k = 0; k < 20; ++k) block += "key" + std::to_string(k) + "=value of the key\r\n";
      block += "\r\n";
      std::fwrite(block.data(), 1, block.size(), out);
    }
    // [Last] stands behind every numbered section and beta is its final key, so a search from the
    // front passes nearly the whole file first.
    std::fputs("[Last]\r\nalpha=1\r\nbeta=2\r\n", out);
    std::fclose(out);
    return p;
  }()};
  return file.path;
}

quill::profile::NameRules rules_of(const benchmark::State& state) {
  return state.range(0) == 0 ? quill::profile::NameRules::exact() : quill::profile::NameRules::trim();
}

long long file_size(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  long long size = std::ftell(f);
  std::fclose(f);
  return size;
}

void RewriteLastSection(benchmark::State& state) {
  auto& fs = quill::platform::host_file_system();
  const std::string& path = profile_path();
  // Locked once, ahead of the loop, so taking the lock is not part of the measured time.
  auto directory = fs.lock_directory(benchmark_directory());
  for (auto _ : state) {
    quill::profile::PhysicalLines in(fs);
    in.open(path);
    auto created = fs.create_file(directory.value);
    {
      // The inner scope ends out before the handle it was given is reset below.
      quill::platform::TextOutput out(fs, created.value.handle);
      auto outcome = quill::profile::rewrite_text(in, out, quill::profile::mode_plain, "Last", "beta", "3",
                                             rules_of(state));
      benchmark::DoNotOptimize(outcome);
      // Flushed inside the timed loop, so writing out the buffered text counts as part of the
      // rewrite.
      out.flush();
    }
    created.value.handle.reset();
    // Each iteration creates a file of its own; removing it here keeps copies of the profile from
    // piling up over the run.
    if (!created.value.name.empty()) (void)fs.remove(directory.value, created.value.name);
  }
  // Throughput counts the input's bytes once per iteration, not the output's. The size is taken
  // after the loop and so is not timed.
  state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(RewriteLastSection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void ReadLastSection(benchmark::State& state) {
  const std::string& path = profile_path();
  char value[8192];
  for (auto _ : state) {
    auto length = quill::profile::get_string(quill::platform::host_file_system(), "Last", "beta", "",
                                             value, sizeof value, path.c_str(), rules_of(state));
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(state.iterations() * file_size(path));
}
BENCHMARK(ReadLastSection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A profile whose first line is n bytes of "[" (or of "x"), then [S] k=1.
std::string long_line_profile(std::size_t n, char byte) {
  std::string p = run_file(byte == '[' ? "line-b.ini" : "line-x.ini");
  std::string text(n, byte);
  text += "\r\n[S]\r\nk=1\r\n";
  std::FILE* out = std::fopen(p.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
  return p;
}

// With n = 65536 the file has 65548 bytes: the long line and 12 bytes behind it. The value "1" has
// length 1, so another length means the key was not read, and the run reports an error instead of
// a plausible time.
void read_behind_long_line(benchmark::State& state, char byte) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const std::string path = long_line_profile(n, byte);
  char value[16];
  for (auto _ : state) {
    auto length =
        quill::profile::get_string(quill::platform::host_file_system(), "S", "k", "", value,
                                   sizeof value, path.c_str(), quill::profile::NameRules::exact());
    if (length != 1) state.SkipWithError("the value behind the line was not found");
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(n));
  std::remove(path.c_str());
}

void ReadBehindBracketLine(benchmark::State& state) { read_behind_long_line(state, '['); }
BENCHMARK(ReadBehindBracketLine)->RangeMultiplier(4)->Range(64 << 10, 16 << 20)->Complexity(benchmark::oN);

// The baseline for the bracket line: the same sizes (64 KiB, 256 KiB, 1, 4 and 16 MiB) with no
// byte that could open a section header.
void ReadBehindPlainLine(benchmark::State& state) { read_behind_long_line(state, 'x'); }
BENCHMARK(ReadBehindPlainLine)->RangeMultiplier(4)->Range(64 << 10, 16 << 20)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
