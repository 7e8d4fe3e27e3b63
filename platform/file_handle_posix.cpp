// File handles on POSIX hosts are file descriptors.
#include <unistd.h>

#include "platform/file_handle.h"

namespace quill::platform {

FileHandle::Native FileHandle::invalid_native() { return -1; }

bool FileHandle::is_valid_native(Native native) { return native >= 0; }

void FileHandle::close_native(Native native) { ::close(static_cast<int>(native)); }

}  // namespace quill::platform
