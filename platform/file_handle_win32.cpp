// File handles on Windows point to a record of the host's handles.
#include "platform/file_handle.h"

#include "platform/host_handle_win32.h"

namespace quill::platform {

// Takes over both handles: they go into the record, or, when handle is null or invalid, lock is
// closed here and the result is empty.
FileHandle adopt_handle(HANDLE handle, std::wstring directory, HANDLE lock) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    if (lock) CloseHandle(lock);
    return FileHandle();
  }
  auto* record = new HostHandle{handle, std::move(directory), lock};
  return FileHandle(reinterpret_cast<FileHandle::Native>(record));
}

bool close_host_handle(FileHandle::Native native) {
  auto* record = reinterpret_cast<HostHandle*>(native);
  if (record->lock) {
    // Closing a mutex handle does not give up ownership, so the release comes first; it succeeds
    // only on the owning thread.
    ReleaseMutex(record->lock);
    CloseHandle(record->lock);
  }
  bool closed = CloseHandle(record->handle) != 0;
  delete record;
  return closed;
}

// Zero is the null record pointer; adopt_handle keeps INVALID_HANDLE_VALUE out of records.
FileHandle::Native FileHandle::invalid_native() { return 0; }

bool FileHandle::is_valid_native(Native native) { return native != 0; }

void FileHandle::close_native(Native native) { close_host_handle(native); }

}  // namespace quill::platform
