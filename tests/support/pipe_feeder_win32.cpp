// Named pipes of the host (\\.\pipe\...), served by a writer thread that
// waits a while for the reader to connect.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"
#include "support/pipe_feeder.h"

namespace quill::test {

namespace {

using platform::OwnedHandle;

std::string fresh_pipe_name() {
  static std::atomic<unsigned> counter{0};
  return "\\\\.\\pipe\\quill-test-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++counter);
}

// Waits for the reader to connect (30 seconds at most), then writes the
// chunks, pausing between them. What the reader has not read yet stays in
// the pipe for it when the writer's end is closed.
void serve(HANDLE pipe, const std::vector<std::string>& chunks) {
  OVERLAPPED connecting{};
  OwnedHandle connected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  connecting.hEvent = connected.get();
  if (!ConnectNamedPipe(pipe, &connecting)) {
    DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) {
      if (WaitForSingleObject(connected.get(), 30000) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        return;
      }
    } else if (error != ERROR_PIPE_CONNECTED) {
      return;
    }
  }
  for (const std::string& chunk : chunks) {
    std::size_t done = 0;
    while (done < chunk.size()) {
      OVERLAPPED writing{};
      writing.hEvent = connected.get();
      ResetEvent(connected.get());
      DWORD put = 0;
      DWORD want = static_cast<DWORD>(chunk.size() - done);
      if (!WriteFile(pipe, chunk.data() + done, want, nullptr, &writing) &&
          GetLastError() != ERROR_IO_PENDING)
        return;  // the reader has gone
      if (WaitForSingleObject(connected.get(), 30000) != WAIT_OBJECT_0) {
        CancelIo(pipe);
        return;
      }
      if (!GetOverlappedResult(pipe, &writing, &put, FALSE) || put == 0) return;
      done += put;
    }
    Sleep(2);
  }
}

void through_named_pipe(const std::vector<std::string>& chunks, const PipeFeeder::Reader& reader) {
  const std::string name = fresh_pipe_name();
  OwnedHandle pipe(CreateNamedPipeW(platform::to_wide(name).c_str(),
                                    PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                    PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr));
  ASSERT_TRUE(pipe.valid());
  std::thread writer([&] {
    serve(pipe.get(), chunks);
    pipe.reset();  // the end of the input
  });
  reader(name);
  writer.join();
}

}  // namespace

PipeFeeder::PipeFeeder(std::vector<std::string> chunks) : chunks_(std::move(chunks)) {}

void PipeFeeder::through_dev_fd(const Reader& reader) { through_named_pipe(chunks_, reader); }

void PipeFeeder::through_fifo(const Reader& reader) { through_named_pipe(chunks_, reader); }

}  // namespace quill::test
