// Edits whose cost must grow linearly with the file: a write of a key whose
// value goes on over N lines under the config rules, and a merge of a file
// into a copy of itself whose lines end in CR alone, beside the same file
// with LF line ends. Each run writes the file anew before the edit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file_system.h"
#include "profile/edits/edit_batch.h"
#include "profile/edits/merge_plan.h"
#include "profile/edits/writer.h"
#include "profile/rules/name_rules.h"

namespace {

std::string run_file(const std::string& name) {
  const std::string directory = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
  return directory + "quill-linear-" + std::to_string(getpid()) + "-" + name;
}

void put_file(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

// A key whose value goes on over lines lines, then another key.
std::string long_value_profile(long long lines) {
  std::string text = "[s]\nkey = first\n";
  for (long long i = 0; i < lines; ++i) text += "    line " + std::to_string(i) + "\n";
  return text + "other = 1\n";
}

void ConfigWriteOfALongValue(benchmark::State& state) {
  const std::string path = run_file("long-value.ini");
  const std::string text = long_value_profile(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    put_file(path, text);
    state.ResumeTiming();
    auto outcome = quill::profile::write_profile(
        quill::platform::host_file_system(), quill::profile::mode_plain, "s", "key", "new",
        path.c_str(), quill::profile::NameRules::config(), quill::profile::file_replacer());
    benchmark::DoNotOptimize(outcome);
  }
  std::remove(path.c_str());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(ConfigWriteOfALongValue)
    ->RangeMultiplier(2)
    ->Range(10000, 80000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Sections of twenty keys up to kib KiB, lines ending in end.
std::string sections_profile(long long kib, const std::string& end) {
  std::string text;
  for (int s = 0; text.size() < static_cast<std::size_t>(kib) * 1024; ++s) {
    text += "[section" + std::to_string(s) + "]" + end;
    for (int k = 0; k < 20; ++k)
      text += "key" + std::to_string(k) + "=value " + std::to_string(k) + end;
    text += end;
  }
  return text;
}

// Argument 0: the size in KiB; argument 1: lines end in CR (1) or LF (0).
void SelfMerge(benchmark::State& state) {
  const std::string source = run_file("merge-source.ini");
  const std::string target = run_file("merge-target.ini");
  const std::string text = sections_profile(state.range(0), state.range(1) ? "\r" : "\n");
  put_file(source, text);
  auto& fs = quill::platform::host_file_system();
  const auto rules = quill::profile::NameRules::exact();
  for (auto _ : state) {
    state.PauseTiming();
    put_file(target, text);
    state.ResumeTiming();
    quill::profile::MergePlan plan = quill::profile::plan_merge(fs, source.c_str(), rules);
    auto outcome = quill::profile::apply_edits(fs, target.c_str(), plan.writes, rules,
                                               quill::profile::file_replacer());
    benchmark::DoNotOptimize(outcome);
  }
  std::remove(source.c_str());
  std::remove(target.c_str());
  state.SetComplexityN(state.range(0));
}
BENCHMARK(SelfMerge)
    ->ArgsProduct({{256, 512, 1024}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(SelfMerge)
    ->ArgsProduct({{256, 512, 1024}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
