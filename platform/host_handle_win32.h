// What a FileHandle holds on Windows: a small record with the host's handle
// and, for a directory opened as a lock, its path (the wide entry points name
// a file by its path, not relative to an open directory) and the mutex that
// serialises its writers. The record goes when the FileHandle closes.
#pragma once

#include <windows.h>

#include <string>

#include "platform/file_handle.h"

namespace quill::platform {

struct HostHandle {
  HANDLE handle = nullptr;
  std::wstring directory;  // a directory's path, as names are joined to it
  HANDLE lock = nullptr;   // the mutex held while this directory is locked
};

// Takes over handle (and lock); an invalid handle gives an invalid FileHandle.
FileHandle adopt_handle(HANDLE handle, std::wstring directory = {}, HANDLE lock = nullptr);

// The record of a valid FileHandle.
inline HostHandle& host_handle(const FileHandle& file) {
  return *reinterpret_cast<HostHandle*>(file.native());
}
inline HANDLE native_handle(const FileHandle& file) { return host_handle(file).handle; }

// Closes the record's handles, the lock released first; false when closing
// the file handle failed (data may not have reached the file).
bool close_host_handle(FileHandle::Native native);

}  // namespace quill::platform
