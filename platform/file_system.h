// The host's file services behind one small interface, so the profile engine
// can be driven against the real host or a wrapper that injects faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quill::platform {

// An open file, directory or lock on the host; -1 when none. Wide enough
// for a descriptor or a Windows handle.
struct FileHandle {
  std::intptr_t value = -1;
  bool valid() const { return value >= 0; }
};

// A read-only window onto part of an open file.
struct FileView {
  const char* data = nullptr;  // the first byte asked for
  std::size_t size = 0;
  void* base = nullptr;  // the host's own record of the window
  std::size_t base_size = 0;
};

enum class PathKind {
  missing,  // nothing under the name
  regular,  // a regular file, or a symbolic link to one
  other,    // a directory, device, FIFO or socket
  unknown,  // the host could not tell (an error other than "not found")
};

// What a replacement needs to know of the file it replaces.
struct FileFacts {
  PathKind kind = PathKind::unknown;
  std::string target;  // the file to rewrite: symbolic links followed
  unsigned mode = 0;   // permission bits
  long owner = -1;
  long group = -1;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The attribute query: true for an existing file or directory; never opens.
  virtual bool exists(const char* path) = 0;
  // Classifies path and, for a regular file, fills in its target and attributes.
  virtual FileFacts inspect(const std::string& path) = 0;

  // Opens a file for reading; refuses directories.
  virtual FileHandle open_read(const std::string& path) = 0;
  // Reads up to size bytes: the count, 0 at the end, -1 on an error.
  virtual long read(FileHandle file, char* buffer, std::size_t size) = 0;
  // The size of an open regular file, or -1 for a pipe or device.
  virtual long long regular_size(FileHandle file) = 0;
  // A read-only view of size bytes of file from offset on; data null when
  // the host can't give one (the caller reads instead). Should the file
  // shrink under the view, the lost bytes read as NULs and the view reports
  // itself damaged.
  virtual FileView map_view(FileHandle file, long long offset, std::size_t size) = 0;
  // True when no byte of the view was lost.
  virtual bool view_intact(const FileView& view) = 0;
  virtual void unmap_view(FileView& view) = 0;

  // Creates a new file with a unique name in directory (empty for the
  // current one), exclusively: never through an existing name or link.
  virtual FileHandle create_temporary(const std::string& directory, std::string& path) = 0;
  // Writes all of data, or fails.
  virtual bool write(FileHandle file, const char* data, std::size_t size) = 0;
  // Flushes a file's data to the disk.
  virtual bool sync(FileHandle file) = 0;
  // Gives a new file the old file's permission bits, and owner and group where allowed.
  virtual bool copy_attributes(FileHandle file, const FileFacts& from) = 0;
  // Gives a new file the permission bits a newly created file gets by default.
  virtual bool apply_default_mode(FileHandle file) = 0;
  virtual bool close(FileHandle file) = 0;

  // Renames from over to in one step.
  virtual bool replace(const std::string& from, const std::string& to) = 0;
  // Gives from the name to, failing when to exists.
  virtual bool place_new(const std::string& from, const std::string& to) = 0;
  virtual bool remove(const std::string& path) = 0;
  // Makes a change of directory entries durable.
  virtual bool sync_directory(const std::string& directory) = 0;

  // Takes the advisory lock that serialises writers in directory; waits for
  // it. Invalid handle when no lock can be taken.
  virtual FileHandle lock_directory(const std::string& directory) = 0;
  virtual void unlock(FileHandle lock) = 0;
};

// The real file services of this host.
FileSystem& host_file_system();

}  // namespace quill::platform
