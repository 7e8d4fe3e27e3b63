// What the response-file tests share: standard output captured while the
// expansion runs, and a fixture that expands a file's lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "front/response_file.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "support/run_program.h"

namespace quill::front::test {

using quill::test::TempDir;
using quill::test::write_file;

// A line of a file without a byte-order mark as the program reads it: in
// the console's code page, where the host has one (as it is on POSIX).
inline std::string as_console_line(const std::string& bytes) {
  const quill::platform::TextCodec* page = quill::platform::console_code_page();
  if (!page) return bytes;
  std::string text;
  auto decoder = page->decoder();
  decoder->decode(bytes, text);
  decoder->finish(text);
  return text;
}

// Points standard output at a temporary file for the object's lifetime, in
// a directory of its own (the runtime's tmpfile() names can collide between
// parallel test processes).
class StandardOutputCapture {
 public:
  StandardOutputCapture() : file_(std::fopen(directory_.file("capture").c_str(), "w+b")) {
    if (!file_) std::abort();
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(fileno(file_), 1);
  }
  ~StandardOutputCapture() { finish(); }
  std::string finish() {
    if (saved_ >= 0) {
      std::fflush(stdout);
      dup2(saved_, 1);
      close(saved_);
      saved_ = -1;
      std::rewind(file_);
      int c;
      while ((c = std::fgetc(file_)) != EOF) text_.push_back(static_cast<char>(c));
      std::fclose(file_);
      text_ = quill::test::as_text_mode(text_);
    }
    return text_;
  }

 private:
  TempDir directory_;
  std::FILE* file_;
  int saved_ = -1;
  std::string text_;
};

class ResponseFile : public ::testing::Test {
 protected:
  // Runs the expansion on a command line of entry 0, '@' followed by
  // name, and extra; returns whether it succeeded.
  bool expand(const std::string& name, std::vector<std::string> extra = {},
              quill::platform::FileSystem* fs = nullptr) {
    std::vector<std::string> line{program_, "@" + name};
    line.insert(line.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : line) argv.push_back(a.data());
    argv.push_back(nullptr);
    StandardOutputCapture capture;
    read_ =
        expand_response_file(argv.data(), result_, fs ? *fs : quill::platform::host_file_system(),
                             quill::platform::host_console());
    printed_ = capture.finish();
    bool ok = read_ == ResponseRead::done;
    if (ok) {
      // Entry 0 is the command line's own, and the vector is closed by null.
      EXPECT_EQ(result_.vector()[0], argv[0]);
      EXPECT_EQ(result_.vector()[result_.count() + 1], nullptr);
    }
    return ok;
  }

  bool expand_bytes(const std::string& bytes, std::vector<std::string> extra = {}) {
    write_file(dir_.file("args"), bytes);
    return expand(dir_.file("args"), std::move(extra));
  }

  // The arguments whole; the vector's entries hold the same text up to a
  // NUL byte.
  std::vector<std::string> arguments() {
    for (int i = 1; i <= result_.count(); ++i) {
      const std::string& whole = result_.arguments()[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(std::string(result_.vector()[i]), whole.substr(0, whole.find('\0')));
    }
    return result_.arguments();
  }

  TempDir dir_;
  std::string program_ = "/x/quill";
  ResponseArguments result_;
  ResponseRead read_ = ResponseRead::done;
  std::string printed_;
};

using Args = std::vector<std::string>;

}  // namespace quill::front::test
