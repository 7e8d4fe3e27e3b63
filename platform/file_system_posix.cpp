// File services on POSIX hosts.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/file_system.h"
#include "platform/path.h"

namespace quill::platform {

namespace {

int fd_of(FileHandle h) { return static_cast<int>(h.value); }
FileHandle handle_of(int fd) { return FileHandle{fd}; }

std::string directory_or_dot(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

// Views whose file shrank underneath them: a read of a lost page raises
// SIGBUS, which replaces the whole view by zero pages and marks it damaged,
// so the reading goes on and the damage is reported instead of a crash.
struct ActiveView {
  std::atomic<char*> base{nullptr};
  std::atomic<std::size_t> size{0};
  std::atomic<bool> damaged{false};
};
constexpr int max_views = 8;
ActiveView active_views[max_views];
struct sigaction previous_bus_action;

void on_bus_error(int signal_number, siginfo_t* info, void* context) {
  char* address = static_cast<char*>(info->si_addr);
  for (ActiveView& view : active_views) {
    char* base = view.base.load();
    if (base && address >= base && address < base + view.size.load()) {
      ::mmap(base, view.size.load(), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
      view.damaged = true;
      return;
    }
  }
  // Not one of ours: let it take its usual course.
  ::sigaction(SIGBUS, &previous_bus_action, nullptr);
  (void)signal_number;
  (void)context;
}

void watch_bus_errors() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_sigaction = on_bus_error;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previous_bus_action);
}

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const char* path) override {
    struct stat st;
    return path && ::stat(path, &st) == 0;
  }

  FileFacts inspect(const std::string& path) override {
    FileFacts facts;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      facts.kind = errno == ENOENT ? PathKind::missing : PathKind::unknown;
      if (facts.kind == PathKind::missing) {
        // A dangling link or a missing directory component: not found all the same.
        facts.target = path;
      }
      return facts;
    }
    if (!S_ISREG(st.st_mode)) {
      facts.kind = PathKind::other;
      return facts;
    }
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) return facts;  // unknown
    facts.kind = PathKind::regular;
    facts.target = resolved.get();
    facts.mode = static_cast<unsigned>(st.st_mode & 07777);
    facts.owner = static_cast<long>(st.st_uid);
    facts.group = static_cast<long>(st.st_gid);
    return facts;
  }

  FileHandle open_read(const std::string& path) override {
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return {};
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return {};
    }
    return handle_of(fd);
  }

  long read(FileHandle file, char* buffer, std::size_t size) override {
    ssize_t n;
    do n = ::read(fd_of(file), buffer, size);
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
  }

  long read_at(FileHandle file, long long offset, char* buffer, std::size_t size) override {
    ssize_t n;
    do n = ::pread(fd_of(file), buffer, size, static_cast<off_t>(offset));
    while (n < 0 && errno == EINTR);
    return static_cast<long>(n);
  }

  long copy_range(FileHandle from, long long offset, FileHandle to, std::size_t size) override {
#ifdef __linux__
    off_t in_offset = static_cast<off_t>(offset);
    ssize_t n;
    do n = ::copy_file_range(fd_of(from), &in_offset, fd_of(to), nullptr, size, 0);
    while (n < 0 && errno == EINTR);
    if (n >= 0) return static_cast<long>(n);
    // Kernels and file systems without it, or files it can't pair up.
    if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
        errno == EBADF)
      return copy_unsupported;
    return -1;
#else
    (void)from, (void)offset, (void)to, (void)size;
    return copy_unsupported;
#endif
  }

  long long regular_size(FileHandle file) override {
    struct stat st;
    if (::fstat(fd_of(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
  }

  FileView map_view(FileHandle file, long long offset, std::size_t size) override {
    FileView view;
    static const long page = ::sysconf(_SC_PAGESIZE);
    if (size == 0 || offset < 0 || page <= 0) return view;
    long long start = offset - offset % page;
    std::size_t lead = static_cast<std::size_t>(offset - start);
    ActiveView* slot = nullptr;
    for (ActiveView& v : active_views)
      if (!v.base.load()) {
        slot = &v;
        break;
      }
    if (!slot) return view;
    watch_bus_errors();
    void* base = ::mmap(nullptr, size + lead, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd_of(file),
                        static_cast<off_t>(start));
    if (base == MAP_FAILED) return view;
    slot->size = size + lead;
    slot->damaged = false;
    slot->base = static_cast<char*>(base);
    view.base = base;
    view.base_size = size + lead;
    view.data = static_cast<const char*>(base) + lead;
    view.size = size;
    return view;
  }

  bool view_intact(const FileView& view) override {
    for (ActiveView& v : active_views)
      if (v.base.load() == view.base) return !v.damaged.load();
    return true;
  }

  void unmap_view(FileView& view) override {
    if (!view.base) return;
    for (ActiveView& v : active_views)
      if (v.base.load() == view.base) {
        v.base = nullptr;
        v.size = 0;
      }
    ::munmap(view.base, view.base_size);
    view = FileView{};
  }

  FileHandle create_temporary(const std::string& directory, std::string& path) override {
    std::string pattern = directory + "QL" + "XXXXXX";
    int fd = ::mkstemp(pattern.data());  // O_CREAT | O_EXCL, mode 0600
    if (fd < 0) return {};
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    path = pattern;
    return handle_of(fd);
  }

  bool write(FileHandle file, const char* data, std::size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_of(file), data, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  bool sync(FileHandle file) override { return ::fsync(fd_of(file)) == 0; }

  bool copy_attributes(FileHandle file, const FileFacts& from) override {
    if (from.owner >= 0 && (static_cast<uid_t>(from.owner) != ::geteuid() ||
                            static_cast<gid_t>(from.group) != ::getegid())) {
      // Only a privileged process may hand a file to another owner; keeping
      // the group alone may still be allowed. Either way the content is safe.
      if (::fchown(fd_of(file), static_cast<uid_t>(from.owner), static_cast<gid_t>(from.group)) != 0)
        (void)::fchown(fd_of(file), static_cast<uid_t>(-1), static_cast<gid_t>(from.group));
    }
    return ::fchmod(fd_of(file), static_cast<mode_t>(from.mode)) == 0;
  }

  bool apply_default_mode(FileHandle file) override {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd_of(file), static_cast<mode_t>(0666 & ~mask)) == 0;
  }

  bool close(FileHandle file) override { return ::close(fd_of(file)) == 0; }

  bool replace(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool place_new(const std::string& from, const std::string& to) override {
    // A hard link fails when the name exists, so a file that appeared
    // meanwhile is never overwritten.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return true;
    }
    if (errno == EEXIST) return false;
#ifdef RENAME_NOREPLACE
    // File systems without hard links can still rename without replacing.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
#else
    return false;
#endif
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }

  bool sync_directory(const std::string& directory) override {
    int fd = ::open(directory_or_dot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems can't sync a directory
    ::close(fd);
    return ok;
  }

  FileHandle lock_directory(const std::string& directory) override {
    int fd = ::open(directory_or_dot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {};
    int rc;
    do rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      ::close(fd);
      return {};
    }
    return handle_of(fd);
  }

  void unlock(FileHandle lock) override {
    if (lock.valid()) ::close(fd_of(lock));  // closing releases the lock
  }
};

}  // namespace

FileSystem& host_file_system() {
  static PosixFileSystem instance;
  return instance;
}

}  // namespace quill::platform
