// Feeds bytes to code that opens a file by name, through a pipe of the host,
// from a thread of its own: chunk by chunk with a pause between them, so
// reads come back short. The writer gives up, rather than hang, when no one
// opens or reads the pipe for a long time.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quill::test {

class PipeFeeder {
 public:
  using Reader = std::function<void(const std::string& path)>;

  explicit PipeFeeder(std::vector<std::string> chunks);

  // Calls reader with the name of a pipe the chunks are fed into; returns
  // once the reader has returned and the writer has ended. Where the host
  // offers two kinds of named pipe (an anonymous pipe named through the
  // descriptor file system, and a FIFO), these use one each; elsewhere both
  // use the host's one kind.
  void through_dev_fd(const Reader& reader);
  void through_fifo(const Reader& reader);

 private:
  std::vector<std::string> chunks_;
};

}  // namespace quill::test
