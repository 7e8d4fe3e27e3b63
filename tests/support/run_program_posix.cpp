// Runs a program on POSIX hosts: fork, pipes for the three streams, exec.
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Starts a child with its three standard streams on pipes, or standard input on the null device,
// and collects what it writes until both output pipes end or the deadline passes. The parent
// writes the input first, then polls the two outputs through drain, and reaps the child last to
// get its status. Text passes through unchanged here, so raw_line_ends plays no part.
extern char** environ;

namespace quill::test {

namespace {
// Does one read of up to 65536 bytes; at end of stream or on error the string stays as it was,
// which run_program takes as the stream's end.
void drain(int fd, std::string& into) {
  char chunk[65536];
  ssize_t n = read(fd, chunk, sizeof chunk);
  if (n > 0) into.append(chunk, static_cast<std::size_t>(n));
}
}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const RunOptions& options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (options.detach_terminal) setsid();
    if (options.input) {
      dup2(in_pipe[0], 0);
    } else {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The duplicates on 0, 1 and 2 remain. If the child kept in_pipe[1], its own standard input
    // would never reach an end.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    for (const std::string& entry : options.environment) putenv(strdup(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), environ);
    _exit(127);
  }
  close(in_pipe[0]);
  // While the parent held a write end, reads would not report the end after the child exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  // A child that exits without reading its input then makes write fail, ending the loop below,
  // instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
  if (options.input) {
    const std::string& data = *options.input;
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = write(in_pipe[1], data.data() + done, data.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  close(in_pipe[1]);

  ProgramRun run;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    int ready = poll(fds, 2, 200);
    if (ready > 0) {
      for (int i = 0; i < 2; ++i) {
        // POLLHUP counts too: a closed pipe may report it without POLLIN, and the read is what
        // detects the end.
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        std::string& into = i == 0 ? run.out : run.err;
        std::size_t before = into.size();
        drain(fds[i].fd, into);
        if (into.size() == before) (i == 0 ? out_open : err_open) = false;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  // Exit codes 126 and 127 can come from the child branch above, when chdir or execve fails; death
  // by signal, including the timeout's SIGKILL, gives -1.
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return run;
}

std::string as_text_mode(const std::string& bytes) { return bytes; }

std::string console_text(const std::string& text) { return text; }

platform::FileHandle open_output_file(const std::string& path) {
  return platform::FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

void set_environment(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

}  // namespace quill::test
