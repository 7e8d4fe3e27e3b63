// A file of this process's own in a directory of its own, rewritten for each
// fuzz input, so that the file-based entry points can be driven. The
// directory lies in TMPDIR when that is set, else in /dev/shm where that is
// a directory that takes it (memory-backed files keep flushes cheap), else
// in the system's temporary directory.
#pragma once

#include <string>
#include <string_view>

namespace quill::fuzz {

class ScratchFile {
 public:
  // name tells apart several files of one target.
  explicit ScratchFile(std::string_view name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const char* path() const { return path_.c_str(); }
  // Replaces the file's content with bytes; aborts when that fails, since
  // every later check would be meaningless.
  void write(std::string_view bytes) const;
  // The file's content; aborts when it cannot be read.
  std::string read() const;
  // Removes the file (nothing when it is missing); aborts when that fails.
  void remove() const;
  bool exists() const;
  // The names in the file's directory other than the file itself, which a
  // replacement must not leave behind.
  bool directory_holds_only_the_file() const;

 private:
  std::string directory_;
  std::string path_;
};

// Reports a broken property with the given text and aborts, which the fuzzer
// records as a finding and the replay as a failure.
[[noreturn]] void fail(std::string_view what);
inline void check(bool holds, std::string_view what) {
  if (!holds) fail(what);
}

}  // namespace quill::fuzz
