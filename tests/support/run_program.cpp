// The host-neutral half of the test support: files, directories, and the
// built program as the runner of each host starts it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/run_program.h"

namespace quill::test {

// Gives tests the pieces that need no host-specific code: starting the built program, whole-file
// access, sorted listings and scratch directories. run_quill puts the binary's path ahead of the
// arguments and passes both to run_program, so callers supply only what follows the program name.
// An unreadable file reads as empty and a directory that can't be opened lists no names, while
// TempDir throws if it can't create one.
ProgramRun run_quill(const std::vector<std::string>& args, const RunOptions& options) {
  std::vector<std::string> full{QUILL_BINARY};
  full.insert(full.end(), args.begin(), args.end());
  return run_program(QUILL_BINARY, full, options);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TempDir::TempDir() {
  static std::mt19937_64 random{std::random_device{}()};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    // At most nine digits follow the prefix; a name already taken makes create_directory return
    // false, and the next attempt draws another.
    std::filesystem::path candidate = base / ("quill-test-" + std::to_string(random() % 1000000000));
    std::error_code error;
    // Only a directory this call made is ours.
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Owner access comes back first, because a test may have removed it and remove_all could then
  // not empty the directory.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quill::test
