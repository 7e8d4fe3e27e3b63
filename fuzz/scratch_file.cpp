/*
 * Gives a fuzz target a real file to work on and ends the process when a property or a file
 * operation fails. The constructor makes a fresh directory under the first base that accepts one
 * and only fixes the file's path; the file itself appears with the first write. The destructor
 * removes the directory with all it holds, but an abort through fail runs no destructors and
 * leaves it behind.
 */
#include "fuzz/scratch_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <vector>

namespace quill::fuzz {

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> base_directories() {
  std::vector<fs::path> bases;
  const char* chosen = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. When it is set, /dev/shm is not offered, even if the chosen
  // directory proves unusable.
  if (!chosen || !*chosen) {
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) bases.emplace_back("/dev/shm");
  }
  std::error_code error;
  fs::path temporary = fs::temp_directory_path(error);
  if (!error) bases.push_back(temporary);
  return bases;
}

// One directory per process: parallel fuzzing jobs never share files.
fs::path make_directory(std::string_view name) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (const fs::path& base : base_directories()) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate =
          base / ("quill-fuzz-" + std::string(name) + "-" + std::to_string(random()));
      std::error_code error;
      // A name already taken gives false without an error, so another random number is tried.
      if (fs::create_directory(candidate, error)) return candidate;
      if (error) break;  // this base takes no directory; the next may
    }
  }
  fail("no scratch directory can be made");
}

}  // namespace

ScratchFile::ScratchFile(std::string_view name) {
  fs::path directory = make_directory(name);
  directory_ = directory.string();
  path_ = (directory / "profile.ini").string();
}

ScratchFile::~ScratchFile() {
  // The error is dropped, as a destructor must not throw.
  std::error_code error;
  fs::remove_all(directory_, error);
}

void ScratchFile::write(std::string_view bytes) const {
  std::ofstream out(path_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  check(static_cast<bool>(out), "the scratch file cannot be written");
}

std::string ScratchFile::read() const {
  std::ifstream in(path_, std::ios::binary);
  check(static_cast<bool>(in), "the scratch file cannot be opened");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  check(!in.bad(), "the scratch file cannot be read");
  return bytes;
}

void ScratchFile::remove() const {
  std::error_code error;
  fs::remove(path_, error);
  check(!error, "the scratch file cannot be removed");
}

bool ScratchFile::exists() const {
  std::error_code error;
  bool found = fs::exists(path_, error);
  check(!error, "the scratch directory cannot be looked at");
  return found;
}

// Also true for an empty directory, as after remove. Paths compare as strings, which works because
// path_ was built from the same directory.
bool ScratchFile::directory_holds_only_the_file() const {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_, error))
    if (entry.path().string() != path_) return false;
  return !error;
}

void fail(std::string_view what) {
  // A string_view need not end in NUL, so the length is passed along.
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace quill::fuzz
