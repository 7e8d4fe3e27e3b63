// Times a command as a whole process over several runs, with its output
// discarded, and prints the minimum and median wall time in milliseconds and
// the largest peak resident size in KiB. Given a second command after --vs,
// runs the two in turn (A B A B ...) and adds B's minimum and median and the
// ratio A/B taken pair by pair, so a drift of the machine's speed during the
// runs does not bias it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Run {
  double ms = 0;
  long peak_kib = 0;
};

bool run_once(char** command, Run& run) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    execvp(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.peak_kib = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
    std::fprintf(stderr, "quill_measure: %s did not run\n", command[0]);
    return false;
  }
  return true;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double minimum(const std::vector<double>& values) {
  return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
    std::fprintf(stderr, "usage: quill_measure RUNS -- COMMAND [ARGS...] [--vs COMMAND [ARGS...]]\n");
    return 2;
  }
  int runs = std::atoi(argv[1]);
  if (runs < 1) runs = 1;
  char** a = argv + 3;
  char** b = nullptr;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--vs") == 0) {
      argv[i] = nullptr;
      b = argv + i + 1;
      if (!*b) {
        std::fprintf(stderr, "quill_measure: no command after --vs\n");
        return 2;
      }
      break;
    }
  }
  std::vector<double> a_ms, b_ms, ratios;
  long peak = 0;
  // One run of each first, not counted: it brings the files into the cache.
  Run warm;
  if (!run_once(a, warm) || (b && !run_once(b, warm))) return 1;
  for (int i = 0; i < runs; ++i) {
    Run ra, rb;
    if (!run_once(a, ra)) return 1;
    a_ms.push_back(ra.ms);
    peak = std::max(peak, ra.peak_kib);
    if (b) {
      if (!run_once(b, rb)) return 1;
      b_ms.push_back(rb.ms);
      ratios.push_back(ra.ms / rb.ms);
    }
  }
  if (b)
    std::printf("%.2f %.2f %.2f %.2f %.3f %.3f %ld\n", minimum(a_ms), median(a_ms), minimum(b_ms),
                median(b_ms), minimum(ratios), median(ratios), peak);
  else
    std::printf("%.2f %.2f %ld\n", minimum(a_ms), median(a_ms), peak);
  return 0;
}
