// File services on Windows. Paths arrive as UTF-8 and go to the wide entry
// points. The replacement is one MoveFileExW over the target, which either
// happens whole or leaves both files under their own names.
#include <windows.h>
#include <aclapi.h>

#include <string>

#include "platform/file_system.h"
#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"

namespace quill::platform {

namespace {

HANDLE handle_in(FileHandle h) { return reinterpret_cast<HANDLE>(h.value); }

FileHandle handle_of(OwnedHandle owned) {
  if (!owned.valid()) return {};
  return FileHandle{reinterpret_cast<std::intptr_t>(owned.release())};
}

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Attributes a replacement carries over; the read-only one never comes this
// far (such a file is refused), and the others belong to the file's storage.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool is_not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Another process holds the file open without sharing its deletion: worth
// waiting for, briefly, as such holds (a reader, a scanner) are short.
bool is_transient_hold(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}
constexpr int hold_retries = 40;
constexpr DWORD hold_retry_ms = 25;

// A path without the "\\?\" prefix the host puts on resolved names.
std::wstring plain_resolved(std::wstring name) {
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + name.substr(8);
  if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
  return name;
}

// True when the file may be opened for writing: neither read-only nor denied
// by its security descriptor. A sharing violation says nothing of rights.
bool writable(const std::wstring& path) {
  OwnedHandle probe(CreateFileW(path.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (probe.valid()) return true;
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

// A name for the lock of a directory from its identity (volume and file
// index), so every spelling of the directory and every link to it meet on
// the same kernel object.
std::wstring lock_name(const std::string& directory) {
  std::wstring wide = to_wide(directory.empty() ? std::string(".") : directory);
  OwnedHandle dir(CreateFileW(wide.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!dir.valid()) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(dir.get(), &info)) return {};
  wchar_t name[96];
  swprintf(name, 96, L"quill-profile-writers-%08lx-%08lx%08lx",
           static_cast<unsigned long>(info.dwVolumeSerialNumber),
           static_cast<unsigned long>(info.nFileIndexHigh),
           static_cast<unsigned long>(info.nFileIndexLow));
  return name;
}

class Win32FileSystem final : public FileSystem {
 public:
  bool exists(const char* path) override {
    return path && GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  FileFacts inspect(const std::string& path) override {
    FileFacts facts;
    std::wstring wide = to_wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      if (is_not_found(GetLastError())) {
        facts.kind = PathKind::missing;
        facts.target = path;
      }
      return facts;
    }
    // Open the file itself (links followed) to learn what it is.
    OwnedHandle file(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) {
      if (is_not_found(GetLastError())) {  // a dangling link
        facts.kind = PathKind::missing;
        facts.target = path;
      }
      return facts;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return facts;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
      facts.kind = PathKind::other;
      return facts;
    }
    facts.target = path;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A symbolic link: the file to rewrite is the one it leads to.
      wchar_t resolved[32768];
      DWORD length = GetFinalPathNameByHandleW(file.get(), resolved, 32768, FILE_NAME_NORMALIZED);
      if (length == 0 || length >= 32768) return facts;  // unknown
      facts.target = to_utf8(plain_resolved(std::wstring(resolved, length)));
    }
    facts.kind = PathKind::regular;
    facts.mode = info.dwFileAttributes;
    return facts;
  }

  FileHandle open_read(const std::string& path) override {
    // Sharing everything, deletion included, so a reader never keeps another
    // run from replacing the file.
    OwnedHandle file(CreateFileW(to_wide(path).c_str(), GENERIC_READ, share_all, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return handle_of(std::move(file));  // a directory is refused by the host
  }

  long read(FileHandle file, char* buffer, std::size_t size) override {
    DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    DWORD got = 0;
    if (ReadFile(handle_in(file), buffer, want, &got, nullptr)) return static_cast<long>(got);
    DWORD error = GetLastError();
    // The writer of a pipe has gone: the end of its input.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return -1;
  }

  long long regular_size(FileHandle file) override {
    if (GetFileType(handle_in(file)) != FILE_TYPE_DISK) return -1;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_in(file), &size)) return -1;
    return static_cast<long long>(size.QuadPart);
  }

  // Files are read in blocks here: no views.
  FileView map_view(FileHandle, long long, std::size_t) override { return {}; }
  bool view_intact(const FileView&) override { return true; }
  void unmap_view(FileView& view) override { view = FileView{}; }

  FileHandle create_temporary(const std::string& directory, std::string& path) override {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    static unsigned long long counter = 0;
    unsigned long long seed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                              GetTickCount64() ^ reinterpret_cast<std::uintptr_t>(&path);
    for (int attempt = 0; attempt < 100; ++attempt) {
      unsigned long long n = seed + 0x9E3779B97F4A7C15ull * ++counter;
      n ^= n >> 29;
      std::string name = directory + "QL";
      for (int i = 0; i < 6; ++i, n >>= 5) name += digits[n & 31];
      // CREATE_NEW: never through an existing name, a link included.
      OwnedHandle file(CreateFileW(to_wide(name).c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
      if (file.valid()) {
        path = name;
        return handle_of(std::move(file));
      }
      if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
  }

  bool write(FileHandle file, const char* data, std::size_t size) override {
    while (size > 0) {
      DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
      DWORD put = 0;
      if (!WriteFile(handle_in(file), data, want, &put, nullptr) || put == 0) return false;
      data += put;
      size -= put;
    }
    return true;
  }

  bool sync(FileHandle file) override { return FlushFileBuffers(handle_in(file)) != 0; }

  bool copy_attributes(FileHandle file, const FileFacts& from) override {
    // The old file's security descriptor (its own access entries; inherited
    // ones come again from the directory), where this process may set it.
    // As with the owner on POSIX, a refusal leaves the new file with the
    // directory's defaults and the content safe.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring target = to_wide(from.target);
    if (GetNamedSecurityInfoW(target.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS) {
      SECURITY_DESCRIPTOR_CONTROL control = 0;
      DWORD revision = 0;
      GetSecurityDescriptorControl(descriptor, &control, &revision);
      SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION |
                                  ((control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION);
      if (dacl) SetSecurityInfo(handle_in(file), SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
      LocalFree(descriptor);
    }
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(handle_in(file), FileBasicInfo, &basic, sizeof basic))
      return false;
    DWORD attributes = (from.mode & kept_attributes);
    basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle_in(file), FileBasicInfo, &basic, sizeof basic) != 0;
  }

  // A new file already has the directory's inherited defaults.
  bool apply_default_mode(FileHandle) override { return true; }

  bool close(FileHandle file) override { return CloseHandle(handle_in(file)) != 0; }

  bool replace(const std::string& from, const std::string& to) override {
    std::wstring source = to_wide(from);
    std::wstring target = to_wide(to);
    // A read-only or write-protected profile is refused, as a write to it
    // would be; the rename alone would need only the right to delete it.
    if (!writable(target)) return false;
    for (int attempt = 0;; ++attempt) {
      if (MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
      if (!is_transient_hold(GetLastError()) || attempt == hold_retries) return false;
      Sleep(hold_retry_ms);
    }
  }

  bool place_new(const std::string& from, const std::string& to) override {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name exists,
    // so a file that appeared meanwhile is never overwritten.
    return MoveFileExW(to_wide(from).c_str(), to_wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool remove(const std::string& path) override { return DeleteFileW(to_wide(path).c_str()) != 0; }

  // The moves are written through; a directory has no buffers of its own to flush.
  bool sync_directory(const std::string&) override { return true; }

  FileHandle lock_directory(const std::string& directory) override {
    // A named mutex: the host releases it when its owner ends however it
    // ends, and it leaves nothing in the directory.
    std::wstring name = lock_name(directory);
    if (name.empty()) return {};
    OwnedHandle mutex(CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str()));
    if (!mutex.valid()) mutex = OwnedHandle(CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str()));
    if (!mutex.valid()) return {};
    DWORD waited = WaitForSingleObject(mutex.get(), INFINITE);
    // An abandoned mutex is ours too: its last owner ended while holding it,
    // and the replacement it was making is complete or abandoned whole.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return {};
    return handle_of(std::move(mutex));
  }

  void unlock(FileHandle lock) override {
    if (!lock.valid()) return;
    ReleaseMutex(handle_in(lock));
    CloseHandle(handle_in(lock));
  }
};

}  // namespace

FileSystem& host_file_system() {
  static Win32FileSystem instance;
  return instance;
}

}  // namespace quill::platform
