// File services on Windows. Paths arrive as UTF-8 and go to the wide entry
// points; a directory opened as a lock keeps its path, and names inside it are
// joined to that path. The replacement is one MoveFileExW over the target,
// which either happens whole or leaves both files under their own names.
#include <aclapi.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/host_handle_win32.h"
#include "platform/owned_handle_win32.h"
#include "platform/wide_text_win32.h"

namespace quill::platform {

namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

constexpr DWORD disk_quota_exceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, missing from some headers

// The one place a host error code becomes an error value.
HostError error_of(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return HostError::none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      return HostError::not_found;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return HostError::exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_NOT_READY:
      return HostError::permission;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case disk_quota_exceeded:
    case ERROR_FILE_TOO_LARGE:
      return HostError::no_space;
    default:
      return HostError::other;
  }
}

HostError last_error() { return error_of(GetLastError()); }

HostError outcome(BOOL ok) { return ok ? HostError::none : last_error(); }

template <typename T>
HostResult<T> failure() {
  return HostResult<T>{T{}, last_error()};
}

// The path of name inside an open directory.
std::wstring inside(const FileHandle& directory, const std::string& name) {
  return host_handle(directory).directory + to_wide(name);
}

// A fresh name for a temporary file: the prefix (QL for a new profile, QS
// for a scratch file) and six letters or digits.
std::string temporary_name(const char* prefix = "QL") {
  static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::random_device seed;
  static std::mt19937_64 random(seed() ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32));
  std::string name = prefix;
  for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
  return name;
}

// A name for the lock of a directory from its identity (volume and file
// index), so every spelling of the directory and every link to it meet on
// the same kernel object.
std::wstring lock_name(HANDLE directory) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(directory, &info)) return {};
  wchar_t name[80];
  swprintf(name, 80, L"quill-profile-writers-%08lx-%08lx%08lx",
           static_cast<unsigned long>(info.dwVolumeSerialNumber),
           static_cast<unsigned long>(info.nFileIndexHigh),
           static_cast<unsigned long>(info.nFileIndexLow));
  return name;
}

FileId id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A path without the "\\?\" prefix the host puts on resolved names.
std::wstring plain_resolved(std::wstring name) {
  if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + name.substr(8);
  if (name.rfind(L"\\\\?\\", 0) == 0) return name.substr(4);
  return name;
}

// Another process holds the file open without sharing its deletion (a
// reader, an editor, a scanner): worth waiting for, briefly, as such holds
// are short.
bool is_transient_hold(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION;
}
constexpr int hold_retries = 40;
constexpr DWORD hold_retry_ms = 25;

// The attributes a replacement keeps; the archive attribute is set, as the
// content has changed since any backup, and a read-only file never gets
// this far.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class Win32FileSystem final : public FileSystem {
 public:
  explicit Win32FileSystem(NewTextFiles new_files) : new_files_(new_files) {}

  bool exists(const char* path) override {
    return path && GetFileAttributesW(to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  HostResult<FileHandle> open_read(const std::string& path) override {
    // Sharing everything, deletion included, so a reader never keeps a
    // writer from replacing the file; a directory is refused by the host,
    // as access denied, and taken for no file.
    const std::wstring wide = to_wide(path);
    FileHandle file = adopt_handle(CreateFileW(wide.c_str(), GENERIC_READ, share_all, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (file.valid()) return {std::move(file), HostError::none};
    HostError error = last_error();
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      error = HostError::not_found;
    return {FileHandle{}, error};
  }

  long read(const FileHandle& file, char* buffer, std::size_t size) override {
    DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    DWORD got = 0;
    if (ReadFile(native_handle(file), buffer, want, &got, nullptr)) return static_cast<long>(got);
    // The writer of a pipe has gone: the end of its input.
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    return -1;
  }

  long read_at(const FileHandle& file, long long offset, char* buffer, std::size_t size) override {
    HANDLE h = native_handle(file);
    if (GetFileType(h) != FILE_TYPE_DISK || offset < 0) return -1;
    // A positioned read moves the position of a synchronous handle: it is
    // put back afterwards.
    LARGE_INTEGER zero{}, position{};
    if (!SetFilePointerEx(h, zero, &position, FILE_CURRENT)) return -1;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
    DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
    DWORD got = 0;
    BOOL ok = ReadFile(h, buffer, want, &got, &at);
    DWORD error = GetLastError();
    if (!SetFilePointerEx(h, position, nullptr, FILE_BEGIN)) return -1;
    if (ok) return static_cast<long>(got);
    return error == ERROR_HANDLE_EOF ? 0 : -1;
  }

  long long regular_size(const FileHandle& file) override {
    HANDLE h = native_handle(file);
    if (GetFileType(h) != FILE_TYPE_DISK) return -1;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) return -1;
    return static_cast<long long>(size.QuadPart);
  }

  // The host has no call that copies a range between two open files inside
  // it on every file system: the caller copies through its buffer.
  CopyResult copy_range(const FileHandle&, long long, const FileHandle&, std::size_t) override {
    CopyResult result;
    result.unsupported = true;
    return result;
  }

  HostResult<FileHandle> lock_directory(const std::string& directory) override {
    std::wstring path = to_wide(directory);
    HANDLE opened = CreateFileW(path.empty() ? L"." : path.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                share_all, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                nullptr);
    if (opened == INVALID_HANDLE_VALUE) return failure<FileHandle>();
    OwnedHandle dir(opened);
    // A named mutex: the host releases it when its owner ends, however it
    // ends, and it leaves nothing on disk. Writers in other sessions meet in
    // the global namespace where they may; else those of this session do.
    std::wstring name = lock_name(dir.get());
    if (name.empty()) return failure<FileHandle>();
    HANDLE mutex = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
    if (!mutex) mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
    if (!mutex) return failure<FileHandle>();
    OwnedHandle lock(mutex);
    // An abandoned mutex is ours too: its last owner ended while holding it,
    // and the replacement it was making is complete or abandoned whole.
    DWORD waited = WaitForSingleObject(lock.get(), INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return failure<FileHandle>();
    return {adopt_handle(dir.release(), path, lock.release()), HostError::none};
  }

  DirectoryEntry look_at(const FileHandle& directory, const std::string& name) override {
    DirectoryEntry entry;
    std::wstring path = inside(directory, name);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      entry.kind = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                       ? PathKind::missing
                       : PathKind::unknown;
      return entry;
    }
    FindClose(search);
    bool is_link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                   (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                    found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if (is_link) {
      // The file the link leads to, resolved by the host to a full path.
      OwnedHandle target(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_all, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
      if (!target.valid()) return entry;  // unknown: a link that leads nowhere is not followed
      std::wstring resolved(32768, L'\0');
      DWORD length = GetFinalPathNameByHandleW(target.get(), resolved.data(), 32768,
                                               FILE_NAME_NORMALIZED);
      if (length == 0 || length >= 32768) return entry;
      resolved.resize(length);
      entry.kind = PathKind::link;
      entry.link_target = to_utf8(plain_resolved(resolved));
      return entry;
    }
    entry.kind = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::other
                                                                     : PathKind::regular;
    return entry;
  }

  HostResult<FileId> identity(const FileHandle& directory, const std::string& name) override {
    // Opened for its attributes alone, sharing everything, so no other
    // program's use of the file is disturbed.
    OwnedHandle file(CreateFileW(inside(directory, name).c_str(), FILE_READ_ATTRIBUTES, share_all,
                                 nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                 nullptr));
    if (!file.valid()) return failure<FileId>();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return failure<FileId>();
    return {id_of(info), HostError::none};
  }

  // No directory on this host takes new names but refuses to give them up.
  bool names_fixed(const FileHandle&) override { return false; }

  HostResult<FileHandle> open_existing(const FileHandle& directory,
                                       const std::string& name) override {
    // The open itself is the rights check: it honours the read-only
    // attribute and the file's access list alike. Sharing everything, so a
    // concurrent reader is not shut out.
    FileHandle file = adopt_handle(CreateFileW(inside(directory, name).c_str(),
                                               GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                                               share_all, nullptr, OPEN_EXISTING,
                                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return failure<FileHandle>();
    if (GetFileType(native_handle(file)) != FILE_TYPE_DISK) return {FileHandle(), HostError::other};
    // The host refuses a read-only file to this open by itself; looked at
    // again, as an emulation of the host may let its superuser through.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(native_handle(file), &info)) return failure<FileHandle>();
    if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) return {FileHandle(), HostError::permission};
    return {std::move(file), HostError::none};
  }

  HostResult<FileHandle> duplicate(const FileHandle& file) override {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), native_handle(file), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS))
      return failure<FileHandle>();
    return {adopt_handle(copy), HostError::none};
  }

  HostResult<FileFacts> facts(const FileHandle& file) override {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(native_handle(file), &info)) return failure<FileFacts>();
    FileFacts facts;
    facts.regular = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                    GetFileType(native_handle(file)) == FILE_TYPE_DISK;
    // The attributes stand in for the permission bits; owners are kept with
    // the security descriptor instead.
    facts.protection = info.dwFileAttributes;
    facts.links = info.nNumberOfLinks;
    unsigned long long size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                              info.nFileSizeLow;
    facts.size = static_cast<long long>(size);
    facts.id = id_of(info);
    // The change time covers the attributes and the security descriptor as
    // well as the content; where the file system keeps none, the time of
    // the last write stands in.
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandleEx(native_handle(file), FileBasicInfo, &basic, sizeof basic) &&
        basic.ChangeTime.QuadPart != 0)
      facts.changed = {static_cast<long long>(basic.ChangeTime.QuadPart), 0};
    else
      facts.changed = {static_cast<long long>(info.ftLastWriteTime.dwHighDateTime),
                       static_cast<long long>(info.ftLastWriteTime.dwLowDateTime)};
    return {facts, HostError::none};
  }

  HostResult<NewFile> create_file(const FileHandle& directory) override {
    // No unnamed files on this host: a fresh name, created exclusively
    // (CREATE_NEW never opens an existing name or link). Deletion is shared
    // so the file can be renamed while open.
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = temporary_name();
      HANDLE created = CreateFileW(inside(directory, name).c_str(),
                                   GENERIC_READ | GENERIC_WRITE | WRITE_DAC | READ_CONTROL,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
      if (created != INVALID_HANDLE_VALUE) {
        NewFile file;
        file.handle = adopt_handle(created);
        file.name = name;
        return {std::move(file), HostError::none};
      }
      DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return failure<NewFile>();
    }
    return {NewFile{}, HostError::exists};
  }

  HostResult<FileHandle> create_scratch(const std::string& directory) override {
    // No unnamed files here either: a fresh name, created exclusively and
    // deleted by the host when its last handle closes, which it does for a
    // process however it ends. Marked temporary, so its pages tend to stay
    // in memory, and hidden, as no one is meant to see it.
    std::wstring folder = to_wide(directory);
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::wstring path = folder + to_wide(temporary_name("QS"));
      HANDLE created = CreateFileW(
          path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
          FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (created != INVALID_HANDLE_VALUE) return {adopt_handle(created), HostError::none};
      DWORD error = GetLastError();
      if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
        return failure<FileHandle>();
    }
    return {FileHandle{}, HostError::exists};
  }

  HostError rewind(const FileHandle& file) override {
    LARGE_INTEGER start{};
    return outcome(SetFilePointerEx(native_handle(file), start, nullptr, FILE_BEGIN));
  }

  HostError cut_at_position(const FileHandle& file) override {
    return outcome(SetEndOfFile(native_handle(file)));
  }

  HostError write(const FileHandle& file, const char* data, std::size_t size) override {
    while (size > 0) {
      DWORD want = static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
      DWORD put = 0;
      if (!WriteFile(native_handle(file), data, want, &put, nullptr)) return last_error();
      if (put == 0) return HostError::other;
      data += put;
      size -= put;
    }
    return HostError::none;
  }

  HostError sync(const FileHandle& file) override {
    return outcome(FlushFileBuffers(native_handle(file)));
  }

  // Owners travel with the security descriptor (copy_extended_attributes).
  HostError set_owner(const FileHandle&, long, long) override { return HostError::none; }

  HostError set_protection(const FileHandle& file, unsigned mode) override {
    FILE_BASIC_INFO basic{};  // times of 0 are left as they are
    basic.FileAttributes = (static_cast<DWORD>(mode) & kept_attributes) | FILE_ATTRIBUTE_ARCHIVE;
    return outcome(
        SetFileInformationByHandle(native_handle(file), FileBasicInfo, &basic, sizeof basic));
  }

  unsigned default_protection() override { return FILE_ATTRIBUTE_ARCHIVE; }

  HostError copy_extended_attributes(const FileHandle& from, const FileHandle& to) override {
    // The old file's own access entries; the inherited ones come again from
    // the directory. A new file belongs to its creator, so this process may
    // always set its access list; the owner stays the writer, as only a
    // process with the restore privilege may give a file away.
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(native_handle(from), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
      return HostError::none;  // nothing this process can see to keep
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    DWORD result = ERROR_SUCCESS;
    if (dacl) {
      SECURITY_INFORMATION what =
          DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED)
                                           ? PROTECTED_DACL_SECURITY_INFORMATION
                                           : UNPROTECTED_DACL_SECURITY_INFORMATION);
      result = SetSecurityInfo(native_handle(to), SE_FILE_OBJECT, what, nullptr, nullptr, dacl,
                               nullptr);
    }
    LocalFree(descriptor);
    return error_of(result);
  }

  HostResult<bool> same_extended_attributes(const FileHandle& from,
                                            const FileHandle& to) override {
    // The entries of the old file's own that copy_extended_attributes gave
    // the new one, in order; inherited ones come from the directory.
    // A list this process can't see, or none at all, was not copied.
    std::vector<std::string> kept, carried;
    if (!own_access_entries(native_handle(from), kept) || kept.empty())
      return {true, HostError::none};
    if (!own_access_entries(native_handle(to), carried)) return failure<bool>();
    return {kept == carried, HostError::none};
  }

  HostError close(FileHandle& file) override {
    if (!file.valid()) return HostError::other;
    return close_host_handle(file.release()) ? HostError::none : HostError::other;
  }

  // The new file has its temporary name from the start.
  HostError name_temporary(const FileHandle&, NewFile&) override { return HostError::none; }

  HostError name_new(const FileHandle& directory, NewFile& file,
                     const std::string& name) override {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is
    // taken, so a file that appeared meanwhile is never overwritten.
    if (!MoveFileExW(inside(directory, file.name).c_str(), inside(directory, name).c_str(),
                     MOVEFILE_WRITE_THROUGH))
      return last_error();
    file.name = name;
    return HostError::none;
  }

  HostError replace(const FileHandle& directory, const std::string& from,
                    const std::string& to) override {
    std::wstring source = inside(directory, from);
    std::wstring target = inside(directory, to);
    for (int attempt = 0;; ++attempt) {
      if (MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return HostError::none;
      DWORD error = GetLastError();
      // Where the target is merely open with its deletion shared (as this
      // run holds it), a rename of the POSIX kind replaces it all the same.
      if (is_transient_hold(error) && rename_over_open_target(source, target))
        return HostError::none;
      if (!is_transient_hold(error) || attempt == hold_retries) return error_of(error);
      Sleep(hold_retry_ms);
    }
  }

  HostError remove(const FileHandle& directory, const std::string& name) override {
    return outcome(DeleteFileW(inside(directory, name).c_str()));
  }

  // The moves are written through; a directory has no buffers of its own
  // to flush here.
  HostError sync_directory(const FileHandle&) override { return HostError::none; }

  // Text without a mark is in the ANSI code page, as the Windows profile
  // functions read and write it; new files too, unless UTF-8 was chosen.
  const TextCodec* text_code_page() override { return file_code_page(); }
  const TextCodec* new_text_code_page() override {
    return new_files_ == NewTextFiles::utf8 ? nullptr : file_code_page();
  }

 private:
  // The access entries file has of its own (not inherited), each as its
  // bytes, behind the list's protection against inheritance; none for a
  // file without an access list; false when it can't be read.
  static bool own_access_entries(HANDLE file, std::vector<std::string>& entries) {
    entries.clear();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                        nullptr, &descriptor) != ERROR_SUCCESS)
      return false;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    if (dacl) entries.push_back((control & SE_DACL_PROTECTED) ? "protected" : "inheriting");
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
      void* entry = nullptr;
      if (!GetAce(dacl, i, &entry)) continue;
      const auto* header = static_cast<const ACE_HEADER*>(entry);
      if (header->AceFlags & INHERITED_ACE) continue;
      entries.emplace_back(static_cast<const char*>(entry), header->AceSize);
    }
    LocalFree(descriptor);
    return true;
  }

  // Renames source over target with the POSIX semantics newer file systems
  // offer: the name moves at once even while target is open. False where
  // the host or the file system lacks them.
  static bool rename_over_open_target(const std::wstring& source, const std::wstring& target) {
    OwnedHandle file(CreateFileW(source.c_str(), DELETE | SYNCHRONIZE, share_all, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return false;
    std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<std::uint64_t> storage(bytes / sizeof(std::uint64_t) + 1, 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
    // The flags share the first field with the older ReplaceIfExists.
    constexpr DWORD replace_if_exists = 0x1;  // FILE_RENAME_FLAG_REPLACE_IF_EXISTS
    constexpr DWORD posix_semantics = 0x2;    // FILE_RENAME_FLAG_POSIX_SEMANTICS
    const DWORD flags = replace_if_exists | posix_semantics;
    std::memcpy(storage.data(), &flags, sizeof flags);
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    target.copy(rename->FileName, target.size());
    constexpr auto rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);  // FileRenameInfoEx
    if (!SetFileInformationByHandle(file.get(), rename_info_ex, rename, static_cast<DWORD>(bytes)))
      return false;
    FlushFileBuffers(file.get());
    return true;
  }

  NewTextFiles new_files_;
};

}  // namespace

FileSystem& host_file_system() { return host_file_system(NewTextFiles::host_page); }

FileSystem& host_file_system(NewTextFiles new_files) {
  static Win32FileSystem in_host_page(NewTextFiles::host_page);
  static Win32FileSystem in_utf8(NewTextFiles::utf8);
  return new_files == NewTextFiles::utf8 ? in_utf8 : in_host_page;
}

}  // namespace quill::platform
