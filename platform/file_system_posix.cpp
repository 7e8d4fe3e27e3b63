// File services on POSIX hosts.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#ifdef __linux__
#include <linux/fs.h>
#include <sys/vfs.h>
#endif

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/retry_posix.h"

namespace quill::platform {

namespace {

int fd_of(const FileHandle& h) { return static_cast<int>(h.native()); }

std::string directory_or_dot(const std::string& directory) {
  return directory.empty() ? std::string(".") : directory;
}

// The one place errno becomes an error value.
HostError error_of(int code) {
  switch (code) {
    case 0:
      return HostError::none;
    case ENOENT:
    case ENOTDIR:
      return HostError::not_found;
    case EEXIST:
      return HostError::exists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return HostError::permission;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return HostError::no_space;
    default:
      return HostError::other;
  }
}

HostError last_error() { return error_of(errno); }

HostError outcome(int rc) { return rc == 0 ? HostError::none : last_error(); }

FileId id_of(const struct stat& st) {
  return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

template <typename T>
HostResult<T> failure() {
  return HostResult<T>{T{}, last_error()};
}

// The way a descriptor is named for linkat when the host has /proc.
std::string descriptor_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A fresh name for a temporary file: QL and six letters or digits.
std::string temporary_name() {
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device seed;
  static std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(::getpid()) << 32));
  std::string name = "QL";
  for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
  return name;
}

class PosixFileSystem final : public FileSystem {
 public:
  bool exists(const char* path) override {
    struct stat st;
    return path && ::stat(path, &st) == 0;
  }

  HostResult<FileHandle> open_read(const std::string& path) override {
    int fd = retry_interrupted([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) return failure<FileHandle>();
    FileHandle file(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) return failure<FileHandle>();
    if (S_ISDIR(st.st_mode)) return {FileHandle{}, HostError::not_found};
    return {std::move(file), HostError::none};
  }

  long read(const FileHandle& file, char* buffer, std::size_t size) override {
    return static_cast<long>(
        retry_interrupted([&] { return ::read(fd_of(file), buffer, size); }));
  }

  long read_at(const FileHandle& file, long long offset, char* buffer,
               std::size_t size) override {
    return static_cast<long>(retry_interrupted(
        [&] { return ::pread(fd_of(file), buffer, size, static_cast<off_t>(offset)); }));
  }

  CopyResult copy_range(const FileHandle& from, long long offset, const FileHandle& to,
                        std::size_t size) override {
    CopyResult result;
#ifdef __linux__
    off_t in_offset = static_cast<off_t>(offset);
    ssize_t n = retry_interrupted(
        [&] { return ::copy_file_range(fd_of(from), &in_offset, fd_of(to), nullptr, size, 0); });
    if (n >= 0) {
      result.count = static_cast<long>(n);
      return result;
    }
    // Kernels and file systems without it, or files it can't pair up.
    if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP ||
        errno == EBADF)
      result.unsupported = true;
    else
      result.error = last_error();
#else
    (void)from, (void)offset, (void)to, (void)size;
    result.unsupported = true;
#endif
    return result;
  }

  long clone_block_size(const FileHandle& file) override {
#ifdef __linux__
    // The file systems known to share extents between files on request.
    constexpr long xfs_magic = 0x58465342;
    constexpr long btrfs_magic = 0x9123683E;
    struct statfs fs;
    if (::fstatfs(fd_of(file), &fs) != 0) return 0;
    long type = static_cast<long>(fs.f_type);
    if (type != xfs_magic && type != btrfs_magic) return 0;
    return fs.f_bsize > 0 ? static_cast<long>(fs.f_bsize) : 0;
#else
    (void)file;
    return 0;
#endif
  }

  CopyResult clone_range(const FileHandle& from, long long offset, const FileHandle& to,
                         std::size_t size) override {
    CopyResult result;
#if defined(__linux__) && defined(FICLONERANGE)
    off_t at = ::lseek(fd_of(to), 0, SEEK_CUR);
    if (at < 0) {
      result.error = last_error();
      return result;
    }
    struct file_clone_range range {};
    range.src_fd = fd_of(from);
    range.src_offset = static_cast<__u64>(offset);
    range.src_length = static_cast<__u64>(size);
    range.dest_offset = static_cast<__u64>(at);
    if (retry_interrupted([&] { return ::ioctl(fd_of(to), FICLONERANGE, &range); }) != 0) {
      // Files, ranges or file systems it can't pair up: nothing was shared.
      if (errno == EOPNOTSUPP || errno == EXDEV || errno == EINVAL || errno == ENOTTY ||
          errno == EBADF || errno == EPERM || errno == ETXTBSY)
        result.unsupported = true;
      else
        result.error = last_error();
      return result;
    }
    if (::lseek(fd_of(to), at + static_cast<off_t>(size), SEEK_SET) < 0) {
      result.error = last_error();
      return result;
    }
    result.count = static_cast<long>(size);
#else
    (void)from, (void)offset, (void)to, (void)size;
    result.unsupported = true;
#endif
    return result;
  }

  long long regular_size(const FileHandle& file) override {
    struct stat st;
    if (::fstat(fd_of(file), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
  }

  HostResult<FileHandle> lock_directory(const std::string& directory) override {
    // flock needs a directory opened for reading: a directory the user may
    // search and write but not read gives no lock, and the caller refuses.
    int fd = retry_interrupted([&] {
      return ::open(directory_or_dot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    });
    if (fd < 0) return failure<FileHandle>();
    FileHandle lock(fd);
    // A wait that a caught signal interrupts is retried, as every call here
    // is; a signal that ends the process (the interrupt key, a termination)
    // ends the wait with it, which is what an interrupt asks for.
    if (retry_interrupted([&] { return ::flock(fd, LOCK_EX); }) != 0) return failure<FileHandle>();
    return {std::move(lock), HostError::none};
  }

  DirectoryEntry look_at(const FileHandle& directory, const std::string& name) override {
    DirectoryEntry entry;
    struct stat st;
    if (::fstatat(fd_of(directory), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.kind = errno == ENOENT ? PathKind::missing : PathKind::unknown;
      return entry;
    }
    if (S_ISREG(st.st_mode)) {
      entry.kind = PathKind::regular;
    } else if (S_ISLNK(st.st_mode)) {
      std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
      ssize_t n = ::readlinkat(fd_of(directory), name.c_str(), text.data(), text.size());
      if (n < 0 || static_cast<std::size_t>(n) >= text.size()) return entry;  // unknown
      entry.kind = PathKind::link;
      entry.link_target.assign(text.data(), static_cast<std::size_t>(n));
      // The kernel's rule for links in sticky, world-writable directories:
      // followed only when they belong to the user or the directory's owner.
      struct stat dir;
      if (::fstat(fd_of(directory), &dir) != 0) return DirectoryEntry{};
      bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
      entry.may_follow = !shared || st.st_uid == ::geteuid() || st.st_uid == dir.st_uid;
    } else {
      entry.kind = PathKind::other;
    }
    return entry;
  }

  HostResult<FileId> identity(const FileHandle& directory, const std::string& name) override {
    struct stat st;
    if (::fstatat(fd_of(directory), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return failure<FileId>();
    return {id_of(st), HostError::none};
  }

  bool names_fixed(const FileHandle& directory) override {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS)
    // The kernel takes an int here, whatever the request's declared type.
    int flags = 0;
    if (::ioctl(fd_of(directory), FS_IOC_GETFLAGS, &flags) != 0) return false;  // none kept
    return (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
#else
    (void)directory;
    return false;
#endif
  }

  HostResult<FileHandle> open_existing(const FileHandle& directory,
                                       const std::string& name) override {
    // The open itself is the rights check: it honours the permission bits,
    // access lists, read-only mounts and immutable files alike.
    int fd = retry_interrupted([&] {
      return ::openat(fd_of(directory), name.c_str(),
                      O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    });
    if (fd < 0) return failure<FileHandle>();
    FileHandle file(fd);
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return failure<FileHandle>();
    return {std::move(file), HostError::none};
  }

  HostResult<FileHandle> duplicate(const FileHandle& file) override {
    int fd = ::fcntl(fd_of(file), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return failure<FileHandle>();
    return {FileHandle(fd), HostError::none};
  }

  HostResult<FileFacts> facts(const FileHandle& file) override {
    struct stat st;
    if (::fstat(fd_of(file), &st) != 0) return failure<FileFacts>();
    FileFacts facts;
    facts.regular = S_ISREG(st.st_mode);
    facts.protection = static_cast<unsigned>(st.st_mode & 07777);
    facts.owner = static_cast<long>(st.st_uid);
    facts.group = static_cast<long>(st.st_gid);
    facts.links = static_cast<unsigned long>(st.st_nlink);
    facts.size = static_cast<long long>(st.st_size);
    facts.id = id_of(st);
#ifdef __APPLE__
    const struct timespec& changed = st.st_ctimespec;
#else
    const struct timespec& changed = st.st_ctim;
#endif
    facts.changed = {static_cast<long long>(changed.tv_sec),
                     static_cast<long long>(changed.tv_nsec)};
    return {facts, HostError::none};
  }

  HostResult<NewFile> create_file(const FileHandle& directory) override {
    NewFile file;
#ifdef O_TMPFILE
    // Unnamed until the commit, so no ending of the process before then can
    // leave it behind. Naming it needs /proc (see name_new).
    if (::access("/proc/self/fd", X_OK) == 0) {
      int fd = retry_interrupted(
          [&] { return ::openat(fd_of(directory), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
      if (fd >= 0) {
        file.handle = FileHandle(fd);
        return {std::move(file), HostError::none};
      }
      // Only a file system without unnamed files falls back to a name.
      if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure<NewFile>();
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name();
      int fd = retry_interrupted([&] {
        return ::openat(fd_of(directory), name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      });
      if (fd >= 0) {
        file.handle = FileHandle(fd);
        file.name = name;
        return {std::move(file), HostError::none};
      }
      if (errno != EEXIST) return failure<NewFile>();
    }
    return {NewFile{}, HostError::exists};
  }

  HostResult<FileHandle> create_scratch(const std::string& directory) override {
#ifdef O_PATH
    constexpr int directory_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int directory_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int dir = retry_interrupted(
        [&] { return ::open(directory_or_dot(directory).c_str(), directory_flags); });
    if (dir < 0) return failure<FileHandle>();
    FileHandle dir_handle(dir);
#ifdef O_TMPFILE
    int fd = retry_interrupted(
        [&] { return ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (fd >= 0) return {FileHandle(fd), HostError::none};
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return failure<FileHandle>();
#endif
    // Without unnamed files: a fresh name, removed at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name();
      int named = retry_interrupted([&] {
        return ::openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0600);
      });
      if (named >= 0) {
        FileHandle file(named);
        if (::unlinkat(dir, name.c_str(), 0) != 0) return failure<FileHandle>();
        return {std::move(file), HostError::none};
      }
      if (errno != EEXIST) return failure<FileHandle>();
    }
    return {FileHandle{}, HostError::exists};
  }

  HostError rewind(const FileHandle& file) override {
    return ::lseek(fd_of(file), 0, SEEK_SET) == 0 ? HostError::none : last_error();
  }

  HostError cut_at_position(const FileHandle& file) override {
    off_t at = ::lseek(fd_of(file), 0, SEEK_CUR);
    if (at < 0) return last_error();
    return outcome(retry_interrupted([&] { return ::ftruncate(fd_of(file), at); }));
  }

  HostError write(const FileHandle& file, const char* data, std::size_t size) override {
    while (size > 0) {
      ssize_t n = retry_interrupted([&] { return ::write(fd_of(file), data, size); });
      if (n < 0) return last_error();
      if (n == 0) return HostError::other;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return HostError::none;
  }

  HostError sync(const FileHandle& file) override {
    return outcome(retry_interrupted([&] { return ::fsync(fd_of(file)); }));
  }

  HostError set_owner(const FileHandle& file, long owner, long group) override {
    return outcome(
        ::fchown(fd_of(file), static_cast<uid_t>(owner), static_cast<gid_t>(group)));
  }

  HostError set_protection(const FileHandle& file, unsigned mode) override {
    return outcome(::fchmod(fd_of(file), static_cast<mode_t>(mode)));
  }

  unsigned default_protection() override {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<unsigned>(0666 & ~mask);
  }

  HostError copy_extended_attributes(const FileHandle& from, const FileHandle& to) override {
    std::vector<char> names;
    if (!list_attributes(from, names)) return last_error();
    std::vector<char> value, present;
    bool has_access_list = false;
    for (std::size_t at = 0; at < names.size();) {
      const char* name = names.data() + at;
      at += std::strlen(name) + 1;
      if (std::strcmp(name, access_list_name) == 0) has_access_list = true;
      if (!read_attribute(from, name, value)) return last_error();
      // An attribute the new file already has with the same value (a
      // security label given to every new file) needs no setting.
      if (read_attribute(to, name, present) && present == value) continue;
      if (::fsetxattr(fd_of(to), name, value.data(), value.size(), 0) != 0) return last_error();
    }
    // A new file in a directory with a default access list is given one;
    // the old file had none, so neither may its replacement.
    if (!has_access_list && ::fremovexattr(fd_of(to), access_list_name) != 0 &&
        errno != ENODATA && errno != ENOTSUP)
      return last_error();
    return HostError::none;
  }

  HostResult<bool> same_extended_attributes(const FileHandle& from,
                                            const FileHandle& to) override {
    std::vector<char> names;
    if (!list_attributes(from, names)) return failure<bool>();
    std::vector<char> value, copied;
    bool has_access_list = false;
    for (std::size_t at = 0; at < names.size();) {
      const char* name = names.data() + at;
      at += std::strlen(name) + 1;
      if (std::strcmp(name, access_list_name) == 0) has_access_list = true;
      if (!read_attribute(from, name, value)) return failure<bool>();
      if (!read_attribute(to, name, copied)) {
        if (errno == ENODATA) return {false, HostError::none};
        return failure<bool>();
      }
      if (copied != value) return {false, HostError::none};
    }
    // Attributes the host gives every new file (a security label) may
    // stand beside them; an access list the old file had none of may not.
    if (!has_access_list && read_attribute(to, access_list_name, copied))
      return {false, HostError::none};
    return {true, HostError::none};
  }

  HostError close(FileHandle& file) override {
    // The descriptor is gone whatever close reports, so it is never retried.
    return outcome(::close(static_cast<int>(file.release())));
  }

  HostError name_temporary(const FileHandle& directory, NewFile& file) override {
    if (!file.name.empty()) return HostError::none;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name();
      HostError e = name_new(directory, file, name);
      if (e != HostError::exists) return e;
    }
    return HostError::exists;
  }

  HostError name_new(const FileHandle& directory, NewFile& file,
                     const std::string& name) override {
    int rc;
    if (file.name.empty()) {
      // linkat never replaces: a name that exists fails with EEXIST.
      rc = ::linkat(AT_FDCWD, descriptor_path(fd_of(file.handle)).c_str(), fd_of(directory),
                    name.c_str(), AT_SYMLINK_FOLLOW);
    } else {
      // A hard link fails when the name exists, so a file that appeared
      // meanwhile is never overwritten.
      rc = ::linkat(fd_of(directory), file.name.c_str(), fd_of(directory), name.c_str(), 0);
      if (rc == 0) {
        ::unlinkat(fd_of(directory), file.name.c_str(), 0);
      } else if (errno != EEXIST) {
#ifdef RENAME_NOREPLACE
        // File systems without hard links can still rename without replacing.
        rc = ::renameat2(fd_of(directory), file.name.c_str(), fd_of(directory), name.c_str(),
                         RENAME_NOREPLACE);
#endif
      }
    }
    if (rc != 0) return last_error();
    file.name = name;
    return HostError::none;
  }

  HostError replace(const FileHandle& directory, const std::string& from,
                    const std::string& to) override {
    return outcome(::renameat(fd_of(directory), from.c_str(), fd_of(directory), to.c_str()));
  }

  HostError remove(const FileHandle& directory, const std::string& name) override {
    return outcome(::unlinkat(fd_of(directory), name.c_str(), 0));
  }

  HostError sync_directory(const FileHandle& directory) override {
    int rc = retry_interrupted([&] { return ::fsync(fd_of(directory)); });
    // Some file systems cannot sync a directory; theirs is durable already
    // or never will be.
    return rc == 0 || errno == EINVAL ? HostError::none : last_error();
  }

  // Text files are UTF-8 here, and taken as they lie.
  const TextCodec* text_code_page() override { return nullptr; }
  const TextCodec* new_text_code_page() override { return nullptr; }


 private:
  static constexpr const char* access_list_name = "system.posix_acl_access";

  // The names of file's attributes, each ended by a NUL; none where the
  // file system keeps none.
  static bool list_attributes(const FileHandle& file, std::vector<char>& names) {
    for (;;) {
      ssize_t size = ::flistxattr(fd_of(file), nullptr, 0);
      if (size < 0 && errno == ENOTSUP) size = 0;
      if (size <= 0) {
        names.clear();
        return size == 0;
      }
      names.resize(static_cast<std::size_t>(size));
      size = ::flistxattr(fd_of(file), names.data(), names.size());
      if (size >= 0) {
        names.resize(static_cast<std::size_t>(size));
        return true;
      }
      if (errno != ERANGE) return false;  // grew meanwhile: ask again
    }
  }

  static bool read_attribute(const FileHandle& file, const char* name, std::vector<char>& value) {
    for (;;) {
      ssize_t size = ::fgetxattr(fd_of(file), name, nullptr, 0);
      if (size < 0) return false;
      value.resize(static_cast<std::size_t>(size));
      if (size == 0) return true;
      size = ::fgetxattr(fd_of(file), name, value.data(), value.size());
      if (size >= 0) {
        value.resize(static_cast<std::size_t>(size));
        return true;
      }
      if (errno != ERANGE) return false;
    }
  }
};

}  // namespace

// New text files are UTF-8 here whichever is asked for.
FileSystem& host_file_system() {
  static PosixFileSystem instance;
  return instance;
}

FileSystem& host_file_system(NewTextFiles) { return host_file_system(); }

}  // namespace quill::platform
