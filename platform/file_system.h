// The host's file services behind one small interface, so the profile engine
// can be driven against the real host or a wrapper that injects faults.
#pragma once

#include <cstddef>
#include <string>

#include "platform/file_handle.h"
#include "platform/host_error.h"
#include "platform/text_codec.h"

namespace quill::platform {

enum class PathKind {
  missing,  // nothing under the name
  regular,  // a regular file
  link,     // a symbolic link
  other,    // a directory, device, FIFO or socket
  unknown,  // the host could not tell (an error other than "not found")
};

// A name in a directory, as it stands: links are not followed.
struct DirectoryEntry {
  PathKind kind = PathKind::unknown;
  std::string link_target;  // for a link: the text it points to
  // For a link: false where the host's rules forbid following it (a link
  // of another user in a shared directory such as /tmp).
  bool may_follow = true;
};

// Which file a name or handle leads to: the same pair means the same file,
// as long as that file exists.
struct FileId {
  unsigned long long volume = 0;  // the device or volume
  unsigned long long index = 0;   // the file's number on it
  bool operator==(const FileId&) const = default;
};

// What a replacement needs to know of an open file.
struct FileFacts {
  bool regular = false;
  // The file's protection as the host keeps it (the permission bits on
  // POSIX, the file attributes on Windows): taken from one file and given
  // to another whole, never looked into outside the host's own file.
  unsigned protection = 0;
  long owner = -1;
  long group = -1;
  unsigned long links = 0;  // names the file has
  long long size = 0;       // bytes
  FileId id;
  // When the file's content or facts last changed, as the host keeps it
  // (seconds and nanoseconds on POSIX, the change time's ticks on Windows):
  // only ever compared with another reading of the same file's.
  struct ChangeTime {
    long long whole = 0;
    long long part = 0;
    bool operator==(const ChangeTime&) const = default;
  } changed;
  // Two readings of one file's facts are the same while nothing changed it.
  bool operator==(const FileFacts&) const = default;
};

// What one copy inside the host did.
struct CopyResult {
  // Bytes copied: 0 at the end of from, or when the host copied none this
  // time; fewer than asked for whenever the host so chooses.
  long count = 0;
  HostError error = HostError::none;  // why the copy failed, if it did
  bool unsupported = false;  // the host can't copy between these files: none copied
};

// A file being created: unnamed until it is given a name, where the host
// can make one so; otherwise it has a temporary name from the start.
struct NewFile {
  FileHandle handle;
  std::string name;  // its name in the directory; empty while unnamed
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The attribute query: true for an existing file or directory; never opens.
  virtual bool exists(const char* path) = 0;

  // --- Reading ---
  // Opens a file for reading, or says why it can't: not_found for a name
  // that leads to no file and for a directory (neither is a file to read),
  // another error where the file is there but the host refused or failed
  // to open it (no right to read it, an I/O error).
  virtual HostResult<FileHandle> open_read(const std::string& path) = 0;
  // Reads up to size bytes: the count, 0 at the end, -1 on an error.
  virtual long read(const FileHandle& file, char* buffer, std::size_t size) = 0;
  // Reads up to size bytes from offset on, leaving the file's position
  // alone: the count, 0 at the end, -1 on an error or where the file can't
  // be read at an offset (a pipe).
  virtual long read_at(const FileHandle& file, long long offset, char* buffer,
                       std::size_t size) = 0;
  // The size of an open regular file, or -1 for a pipe or device.
  virtual long long regular_size(const FileHandle& file) = 0;
  // Copies up to size bytes of from, starting at offset, to the end of what
  // has been written to to, inside the host. Where it can't, the caller
  // copies through its own buffer instead.
  virtual CopyResult copy_range(const FileHandle& from, long long offset, const FileHandle& to,
                                std::size_t size) = 0;
  // The count of a buffered copy (TextOutput::copy_from) where the host
  // copied none because it can't.
  static constexpr long copy_unsupported = -2;
  // The block size by which new files in file's file system can share
  // ranges of file's (their extents) instead of holding copies; 0 where
  // they can't (the default).
  virtual long clone_block_size(const FileHandle& file) {
    (void)file;
    return 0;
  }
  // Makes size bytes of from, starting at offset, the next bytes of to (at
  // its position, which then moves past them), sharing from's blocks: all
  // of them or none. offset and to's position lie on block boundaries, and
  // size is whole blocks or runs to from's end. unsupported where the host
  // refuses these files or this range; the caller then copies instead.
  virtual CopyResult clone_range(const FileHandle& from, long long offset, const FileHandle& to,
                                 std::size_t size) {
    (void)from, (void)offset, (void)to, (void)size;
    CopyResult refused;
    refused.unsupported = true;
    return refused;
  }

  // --- Replacing ---
  // The lock's contract: while a writer holds the lock of a file's
  // directory, no other writer of that file gets it; a writer waiting for
  // it can still be interrupted. Opens directory and takes its lock,
  // waiting for it; the lock goes with the handle. Each host meets the
  // contract its own way.
  virtual HostResult<FileHandle> lock_directory(const std::string& directory) = 0;
  // What name stands for in directory.
  virtual DirectoryEntry look_at(const FileHandle& directory, const std::string& name) = 0;
  // Which file name stands for in directory now, links not followed.
  virtual HostResult<FileId> identity(const FileHandle& directory, const std::string& name) = 0;
  // True where the host lets no name in directory be renamed or removed
  // (an append-only or immutable directory), though files may be made.
  virtual bool names_fixed(const FileHandle& directory) = 0;
  // Opens an existing file for reading and writing, as the user's rights on
  // it allow; never follows a link.
  virtual HostResult<FileHandle> open_existing(const FileHandle& directory,
                                               const std::string& name) = 0;
  // A second handle onto the same open file.
  virtual HostResult<FileHandle> duplicate(const FileHandle& file) = 0;
  virtual HostResult<FileFacts> facts(const FileHandle& file) = 0;

  // Creates a new file for writing in directory, never through an existing
  // name or link: unnamed where the host can, else under a fresh name.
  virtual HostResult<NewFile> create_file(const FileHandle& directory) = 0;

  // --- Scratch files ---
  // Creates a file for reading and writing in directory (empty for the
  // current one) that has no name, so it is gone once closed, whatever ends
  // the process. For intermediate content that never replaces anything.
  virtual HostResult<FileHandle> create_scratch(const std::string& directory) = 0;
  // Moves an open file's position back to its first byte.
  virtual HostError rewind(const FileHandle& file) = 0;
  // Cuts an open file off at its current position.
  virtual HostError cut_at_position(const FileHandle& file) = 0;

  // Writes all of data, or fails.
  virtual HostError write(const FileHandle& file, const char* data, std::size_t size) = 0;
  // Flushes a file's data to the disk.
  virtual HostError sync(const FileHandle& file) = 0;
  // Gives file the owner and group given; fails where the user may not.
  virtual HostError set_owner(const FileHandle& file, long owner, long group) = 0;
  // Gives file the protection another file's facts hold.
  virtual HostError set_protection(const FileHandle& file, unsigned protection) = 0;
  // The protection a newly created file gets by default.
  virtual unsigned default_protection() = 0;
  // Copies every extended attribute of from (the access list among them)
  // onto to; fails when one cannot be copied.
  virtual HostError copy_extended_attributes(const FileHandle& from, const FileHandle& to) = 0;
  // Whether to carries every extended attribute of from with the same value
  // (and the access list as copy_extended_attributes leaves it), read back
  // from both files.
  virtual HostResult<bool> same_extended_attributes(const FileHandle& from,
                                                    const FileHandle& to) = 0;
  // Closes file and reports whether everything written reached the file.
  virtual HostError close(FileHandle& file) = 0;

  // Gives an unnamed new file a fresh temporary name in directory (a named
  // one keeps its name).
  virtual HostError name_temporary(const FileHandle& directory, NewFile& file) = 0;
  // Gives the new file the name name in directory, failing with "exists"
  // when the name is taken; never overwrites.
  virtual HostError name_new(const FileHandle& directory, NewFile& file,
                             const std::string& name) = 0;
  // Renames from over to in directory in one step.
  virtual HostError replace(const FileHandle& directory, const std::string& from,
                            const std::string& to) = 0;
  virtual HostError remove(const FileHandle& directory, const std::string& name) = 0;
  // Makes a change of directory entries durable.
  virtual HostError sync_directory(const FileHandle& directory) = 0;

  // --- Text ---
  // The code page text files without a byte-order mark are in on this
  // host, as its own programs read and write them; null for UTF-8, taken
  // as it lies.
  virtual const TextCodec* text_code_page() = 0;
  // The code page a new text file is written in; null for UTF-8.
  virtual const TextCodec* new_text_code_page() = 0;
};

// The encoding new text files are written in: the one the host's own
// programs write (on Windows the ANSI code page), or UTF-8.
enum class NewTextFiles { host_page, utf8 };

// The real file services of this host, new text files written as the
// host's programs write them.
FileSystem& host_file_system();
// The same, new text files written as new_files says.
FileSystem& host_file_system(NewTextFiles new_files);

}  // namespace quill::platform
