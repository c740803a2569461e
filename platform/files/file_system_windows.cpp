// The host's file system on Windows, for the DOS-style file layer: CreateFileW and its kin on
// the UTF-16 form of each UTF-8 name (so names outside ASCII are the files' real names), Win32
// errors as DOS numbers, the read-only attribute as DOS's own, opens shared so that a BBS node
// may read, append to or move a file while it is open here, renames written through, and links
// with their owners.
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <cwchar>

#include "platform/files/file_system.h"
#include "platform/files/windows_errors.h"
#include "platform/pc.h"

namespace pc::fs {
namespace {

// Others may read, write (a node appending to lastcall.bbs), rename and delete meanwhile.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kLargestTransfer = 1u << 30;

// The NUL-terminated UTF-16 form of a UTF-8 path.
struct WidePath {
  wchar_t text[4096];
  const wchar_t* c_str() const { return text; }
};

// 0, or 2 for bytes that are no UTF-8 (no file can have such a name), 3 for a path too long.
// A path whose full form reaches MAX_PATH (a long name in a deep directory) goes in the form
// that has no such limit ("\\?\C:\...", "\\?\UNC\server\..."), made from its full path.
std::uint16_t ToWide(const char* path, WidePath& out) {
  constexpr DWORD kRoom = sizeof out.text / sizeof out.text[0];
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out.text,
                                static_cast<int>(kRoom));
  if (n <= 0) return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER ? kPathNotFound : kFileNotFound;
  constexpr DWORD kShortEnough = MAX_PATH - 12;  // room for an 8.3 name in a directory
  if (std::wcsncmp(out.text, L"\\\\?\\", 4) == 0) return kOk;
  wchar_t full[sizeof out.text / sizeof out.text[0]];
  DWORD length = ::GetFullPathNameW(out.text, kRoom, full, nullptr);
  if (length == 0 || length >= kRoom - 8) return length == 0 ? kOk : kPathNotFound;
  if (length < kShortEnough) return kOk;
  bool unc = full[0] == L'\\' && full[1] == L'\\';
  const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
  std::wcscpy(out.text, prefix);
  std::wcscat(out.text, unc ? full + 1 : full);
  return kOk;
}

std::uint16_t LastError() { return DosErrorForWin32(::GetLastError()); }

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

void Describe(DWORD attributes, NameInfo& info) {
  info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::Directory
              : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? NameKind::Special
                                                           : NameKind::File;
  info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool NameInTheWay(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// The attributes of an open file from its basic information only (the full information also
// carries the name, which some file systems fail to give for long names).
bool OpenAttributes(HANDLE h, DWORD& attributes) {
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return false;
  attributes = basic.FileAttributes;
  return true;
}

bool IsDirectoryHandle(HANDLE h) {
  DWORD attributes = 0;
  return OpenAttributes(h, attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The final path of an open file, for telling two handles apart where the file system gives
// no file index.
bool FinalPath(HANDLE h, wchar_t (&path)[MAX_PATH * 2]) {
  DWORD n = ::GetFinalPathNameByHandleW(h, path, MAX_PATH * 2, FILE_NAME_NORMALIZED);
  return n > 0 && n < MAX_PATH * 2;
}

// The reparse data of a symbolic link, as Windows lays it out.
struct SymbolicLinkData {
  ULONG tag;
  USHORT dataLength;
  USHORT reserved;
  USHORT substituteOffset;
  USHORT substituteLength;
  USHORT printOffset;
  USHORT printLength;
  ULONG flags;
  WCHAR names[1];
};
constexpr ULONG kRelativeLink = 1;  // SYMLINK_FLAG_RELATIVE

// The attributes a sysop gives a bulletin, which the file replacing it keeps.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What an open handle is: a disk file by its attributes; anything else (a pipe, a console, a
// port) is no file.
bool DescribeOpen(HANDLE h, NameInfo& info) {
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    info.kind = NameKind::Special;
    return true;
  }
  DWORD attributes = 0;
  if (!OpenAttributes(h, attributes)) return false;
  Describe(attributes, info);
  return true;
}

// A name opened only to be looked at (links followed unless `ownLink`).
HANDLE OpenToLookAt(const wchar_t* path, DWORD access, bool ownLink) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (ownLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  return ::CreateFileW(path, access, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

bool IsSymbolicLink(const wchar_t* path) {
  HANDLE h = OpenToLookAt(path, FILE_READ_ATTRIBUTES, true);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  bool link = ::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
              tag.ReparseTag == IO_REPARSE_TAG_SYMLINK;
  ::CloseHandle(h);
  return link;
}

// The user this process runs as is `sid`, or `sid` is one Windows gives the files of its
// administrators and of the system itself.
bool IsTrustedSid(PSID sid) {
  if (::IsWellKnownSid(sid, WinLocalSystemSid) ||
      ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
    return true;
  }
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD got = 0;
  bool same = ::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &got) &&
              ::EqualSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, sid);
  ::CloseHandle(token);
  return same;
}

}  // namespace

// A device name (CON, NUL, COM1.ANS) is refused: writing there would reach the console or a
// port, never a file.
std::uint16_t Inspect(const char* path, bool followLinks, NameInfo& info) {
  info = NameInfo{};
  if (IsDeviceName(path)) return kAccessDenied;
  WidePath p;
  if (std::uint16_t error = ToWide(path, p))
    return error == kFileNotFound ? std::uint16_t{kOk} : error;
  DWORD attributes = ::GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
      return kOk;
    }
    // Wine gives no attributes for a FIFO or a device (a Linux link to one): opened, they
    // show what they are.
    HANDLE h = OpenToLookAt(p.c_str(), 0, !followLinks);
    if (h == INVALID_HANDLE_VALUE) return DosErrorForWin32(error);
    bool described = DescribeOpen(h, info);
    ::CloseHandle(h);
    return described ? std::uint16_t{kOk} : DosErrorForWin32(error);
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsSymbolicLink(p.c_str())) {
    if (!followLinks) {
      info.kind = NameKind::Link;
      return kOk;
    }
    // What the link names, or nothing for a link to nothing.
    HANDLE h = OpenToLookAt(p.c_str(), FILE_READ_ATTRIBUTES, false);
    if (h == INVALID_HANDLE_VALUE) return kOk;
    bool described = DescribeOpen(h, info);
    ::CloseHandle(h);
    return described ? std::uint16_t{kOk} : LastError();
  }
  Describe(attributes, info);
  return kOk;
}

// The owner of the name itself (a link not followed), in a descriptor the caller frees with
// LocalFree; `owner` may be null.
std::uint16_t OwnerOf(const char* path, PSID& owner, PSECURITY_DESCRIPTOR& descriptor) {
  owner = nullptr;
  descriptor = nullptr;
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  HANDLE h = OpenToLookAt(p.c_str(), READ_CONTROL, true);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  DWORD result = ::GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                   nullptr, nullptr, &descriptor);
  ::CloseHandle(h);
  return result == ERROR_SUCCESS ? std::uint16_t{kOk} : DosErrorForWin32(result);
}

std::uint16_t TrustedOwner(const char* path, bool& trusted) {
  trusted = false;
  PSID owner;
  PSECURITY_DESCRIPTOR descriptor;
  if (std::uint16_t error = OwnerOf(path, owner, descriptor)) return error;
  trusted = owner != nullptr && IsTrustedSid(owner);
  ::LocalFree(descriptor);
  return kOk;
}

std::uint16_t OwnerName(const char* path, char* name, std::size_t room) {
  if (room == 0) return kOk;
  name[0] = 0;
  PSID owner;
  PSECURITY_DESCRIPTOR descriptor;
  if (std::uint16_t error = OwnerOf(path, owner, descriptor)) return error;
  // DOMAIN\name as Windows shows an owner; an account it cannot name (a deleted user, another
  // machine's), or a name too long for `room`, as the SID.
  wchar_t account[kMaxOwnerName + 1], domain[kMaxOwnerName + 1];
  DWORD accountLength = kMaxOwnerName + 1, domainLength = kMaxOwnerName + 1;
  SID_NAME_USE use;
  wchar_t shown[2 * kMaxOwnerName + 2] = L"";
  if (owner != nullptr &&
      ::LookupAccountSidW(nullptr, owner, account, &accountLength, domain, &domainLength, &use)) {
    std::swprintf(shown, sizeof shown / sizeof *shown, domainLength != 0 ? L"%ls\\%ls" : L"%ls%ls",
                  domain, account);
  }
  auto toUtf8 = [&](const wchar_t* text) {
    return ::WideCharToMultiByte(CP_UTF8, 0, text, -1, name, static_cast<int>(room), nullptr,
                                 nullptr) > 0;
  };
  wchar_t* sidText = nullptr;
  if (shown[0] == 0 || !toUtf8(shown)) {
    if (owner == nullptr || !::ConvertSidToStringSidW(owner, &sidText) || !toUtf8(sidText)) {
      name[0] = 0;
    }
  }
  if (sidText != nullptr) ::LocalFree(sidText);
  ::LocalFree(descriptor);
  return kOk;
}

std::uint16_t Open(const char* path, Creation how, NativeFile& file, NameInfo& opened) {
  file = kNoNativeFile;
  opened = NameInfo{};
  if (IsDeviceName(path)) return kAccessDenied;
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  DWORD disposition = how == Creation::CreateOrTruncate ? CREATE_ALWAYS
                      : how == Creation::CreateNew      ? CREATE_NEW
                                                        : OPEN_EXISTING;
  const bool reading = how == Creation::OpenForReading || how == Creation::OpenForReadingNoLinks;
  DWORD access = reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  HANDLE h = ::CreateFileW(p.c_str(), access, kShareAll, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (how == Creation::CreateNew && NameInTheWay(error)) return kFileExists;
    return DosErrorForWin32(error);
  }
  bool creation = how == Creation::CreateOrTruncate || how == Creation::CreateNew;
  if (!DescribeOpen(h, opened) || opened.kind == NameKind::Special) {
    // A pipe or a device under a file's name (a FIFO under wine) is no file that is there.
    ::CloseHandle(h);
    return creation || opened.kind != NameKind::Special ? kAccessDenied : kFileNotFound;
  }
  file = reinterpret_cast<NativeFile>(h);
  return kOk;
}

std::uint16_t Close(NativeFile file) {
  if (!::CloseHandle(Handle(file))) return LastError();
  return kOk;
}

std::uint16_t Read(NativeFile file, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (got < count) {
    DWORD chunk =
        count - got > kLargestTransfer ? kLargestTransfer : static_cast<DWORD>(count - got);
    DWORD n = 0;
    if (!::ReadFile(Handle(file), bytes + got, chunk, &n, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      return LastError();
    }
    if (n == 0) break;  // end of file: fewer bytes, no error
    got += n;
  }
  return kOk;
}

std::uint16_t Write(NativeFile file, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  while (written < count) {
    DWORD chunk =
        count - written > kLargestTransfer ? kLargestTransfer : static_cast<DWORD>(count - written);
    DWORD n = 0;
    if (!::WriteFile(Handle(file), bytes + written, chunk, &n, nullptr)) return LastError();
    if (n == 0) return kDiskWriteError;
    written += n;
  }
  return kOk;
}

std::uint16_t Size(NativeFile file, std::uint64_t& size) {
  size = 0;
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(Handle(file), &length)) return LastError();
  size = static_cast<std::uint64_t>(length.QuadPart);
  return kOk;
}

std::uint16_t Position(NativeFile file, std::uint64_t& position) {
  position = 0;
  LARGE_INTEGER zero{}, at{};
  if (!::SetFilePointerEx(Handle(file), zero, &at, FILE_CURRENT)) return LastError();
  position = static_cast<std::uint64_t>(at.QuadPart);
  return kOk;
}

std::uint16_t Seek(NativeFile file, std::uint64_t position) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(position);
  if (!::SetFilePointerEx(Handle(file), to, nullptr, FILE_BEGIN)) return LastError();
  return kOk;
}

namespace {
// FILETIME counts 100 ns from 1601; the stamps count nanoseconds from 1970.
std::int64_t NanosecondsSince1970(const FILETIME& time) {
  constexpr std::int64_t k1601To1970 = 116444736000000000;
  std::int64_t ticks = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - k1601To1970) * 100;
}
}  // namespace

std::uint16_t Stamp(NativeFile file, std::uint64_t& size, std::int64_t& modified) {
  size = 0;
  modified = 0;
  LARGE_INTEGER length;
  FILETIME written;
  if (!::GetFileSizeEx(Handle(file), &length)) return LastError();
  if (!::GetFileTime(Handle(file), nullptr, nullptr, &written)) return LastError();
  size = static_cast<std::uint64_t>(length.QuadPart);
  modified = NanosecondsSince1970(written);
  return kOk;
}

std::int64_t ClockNow() {
  FILETIME now;
  ::GetSystemTimePreciseAsFileTime(&now);
  return NanosecondsSince1970(now);
}

std::uint16_t Remove(const char* path) {
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  if (!::DeleteFileW(p.c_str())) return LastError();
  return kOk;
}

// In one step, and on the disk before it returns.
std::uint16_t Rename(const char* from, const char* to) {
  if (IsDeviceName(to)) return kAccessDenied;
  WidePath source, target;
  if (std::uint16_t error = ToWide(from, source)) return error;
  if (std::uint16_t error = ToWide(to, target)) return error;
  if (!::MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  return kOk;
}

// A hard link (NTFS has them); 80 when the new name exists.
std::uint16_t Link(const char* existing, const char* newName) {
  WidePath source, target;
  if (std::uint16_t error = ToWide(existing, source)) return error;
  if (std::uint16_t error = ToWide(newName, target)) return error;
  if (!::CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) {
    DWORD error = ::GetLastError();
    return NameInTheWay(error) ? std::uint16_t{kFileExists} : DosErrorForWin32(error);
  }
  return kOk;
}

// A program that opened the file without delete sharing (as most readers do) keeps it from
// being renamed over or removed, and so keeps any second name of it too.
bool InUse(const char* path) {
  WidePath p;
  if (ToWide(path, p) != kOk) return false;
  HANDLE h = ::CreateFileW(p.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  ::CloseHandle(h);
  return false;
}

bool ListDirectory(const char* directory, NameVisitor visit, void* context) {
  WidePath pattern;
  std::size_t length = std::strlen(directory);
  char withStar[4096];
  if (length + 3 > sizeof withStar) return false;
  std::memcpy(withStar, directory, length);
  bool separated =
      length == 0 || IsPathSeparator(directory[length - 1]) || directory[length - 1] == ':';
  if (!separated) withStar[length++] = '\\';
  withStar[length++] = '*';
  withStar[length] = '\0';
  if (ToWide(withStar, pattern) != kOk) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    char name[MAX_PATH * 4];
    if (::WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, sizeof name, nullptr,
                              nullptr) > 0) {
      visit(name, context);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return true;
}

// Windows keeps a symbolic link's target in a reparse point; wine shows Linux links as the files
// they name, so there no link is ever seen.
std::uint16_t ReadLink(const char* path, char* target, std::size_t room, std::size_t& length) {
  length = 0;
  if (room > 0) target[0] = '\0';
  WidePath p;
  if (ToWide(path, p) != kOk) return kOk;
  DWORD attributes = ::GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return kOk;
  }
  HANDLE h = ::CreateFileW(p.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  alignas(8) unsigned char buffer[MAXIMUM_REPARSE_DATA_BUFFER_SIZE];
  DWORD got = 0;
  BOOL read = ::DeviceIoControl(h, FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer, sizeof buffer, &got,
                                nullptr);
  ::CloseHandle(h);
  const auto* link = reinterpret_cast<const SymbolicLinkData*>(buffer);
  if (!read || link->tag != IO_REPARSE_TAG_SYMLINK) return kOk;  // a junction or other: no link
  const WCHAR* name = link->names + link->printOffset / sizeof(WCHAR);
  int nameLength = link->printLength / sizeof(WCHAR);
  // A relative target is relative to the link's directory.
  std::size_t prefix = (link->flags & kRelativeLink) ? DirectoryPartLength(path) : 0;
  if (prefix + 1 >= room) return kPathNotFound;
  std::memcpy(target, path, prefix);
  int n = ::WideCharToMultiByte(CP_UTF8, 0, name, nameLength, target + prefix,
                                static_cast<int>(room - prefix - 1), nullptr, nullptr);
  if (n <= 0 && nameLength > 0) return kPathNotFound;
  length = prefix + static_cast<std::size_t>(n > 0 ? n : 0);
  target[length] = '\0';
  return kOk;
}

// The attributes a sysop gives a file (hidden, system, archive) and, where the old file's
// permissions were set on it rather than inherited from its directory, those permissions; its
// owner where this process may set it.
std::uint16_t TakeAccess(NativeFile file, const char* path) {
  WidePath p;
  if (ToWide(path, p) != kOk) return kOk;
  DWORD attributes = ::GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return kOk;  // no such file: nothing to take
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(Handle(file), FileBasicInfo, &basic, sizeof basic)) {
    return LastError();
  }
  basic.FileAttributes = (basic.FileAttributes & ~kKeptAttributes) | (attributes & kKeptAttributes);
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(Handle(file), FileBasicInfo, &basic, sizeof basic)) {
    return LastError();
  }

  PSECURITY_DESCRIPTOR descriptor = nullptr;
  PACL dacl = nullptr;
  PSID owner = nullptr;
  if (::GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return kOk;  // not told: the new file keeps what its directory gives it
  }
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  bool ownDacl = ::GetSecurityDescriptorControl(descriptor, &control, &revision) &&
                 (control & SE_DACL_PROTECTED) != 0;
  HANDLE writable =
      ::ReOpenFile(Handle(file), READ_CONTROL | WRITE_DAC | WRITE_OWNER, kShareAll, 0);
  if (writable == INVALID_HANDLE_VALUE) {
    writable = ::ReOpenFile(Handle(file), READ_CONTROL | WRITE_DAC, kShareAll, 0);
  }
  if (writable != INVALID_HANDLE_VALUE) {
    if (ownDacl) {
      ::SetSecurityInfo(writable, SE_FILE_OBJECT,
                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, dacl, nullptr);
    }
    // Silently its own where it may not give the file away.
    ::SetSecurityInfo(writable, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, owner, nullptr, nullptr,
                      nullptr);
    ::CloseHandle(writable);
  }
  ::LocalFree(descriptor);
  return kOk;
}

// A directory's entries need no flush here: every rename is written through.
std::uint16_t Flush(NativeFile file) {
  if (IsDirectoryHandle(Handle(file))) return kOk;
  if (!::FlushFileBuffers(Handle(file))) return LastError();
  return kOk;
}

std::uint16_t OpenDirectory(const char* directory, NativeFile& file) {
  file = kNoNativeFile;
  WidePath p;
  if (std::uint16_t error = ToWide(*directory == '\0' ? "." : directory, p)) return error;
  HANDLE h = ::CreateFileW(p.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return LastError();
  if (!IsDirectoryHandle(h)) {
    ::CloseHandle(h);
    return kPathNotFound;
  }
  file = reinterpret_cast<NativeFile>(h);
  return kOk;
}

// A file's lock is on one byte far past any data, so that it never stands in a reader's way
// (Windows' byte locks also bar reading what they cover).
std::uint16_t TryLock(NativeFile file) {
  OVERLAPPED at{};
  at.Offset = 0xFFFFFFFE;
  at.OffsetHigh = 0x7FFFFFFF;
  if (::LockFileEx(Handle(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
    return kOk;
  }
  DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return kLockViolation;
  if (error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED) return kOk;  // no locks
  return DosErrorForWin32(error);
}

// The lock file is opened with no sharing at all, so that no other process (of any user) opens
// it while it is held, and is deleted when its handle closes, also when Windows ends a process
// that was killed: between runs there is none.
std::uint16_t LockDirectory(NativeFile directory, NativeFile& lock, bool* foundOne) {
  lock = kNoNativeFile;
  if (foundOne != nullptr) *foundOne = false;
  constexpr wchar_t kLockName[] = L"\\.quorl-lock";
  constexpr DWORD kRoom = MAX_PATH * 2;
  wchar_t path[kRoom];
  DWORD n = ::GetFinalPathNameByHandleW(Handle(directory), path, kRoom, FILE_NAME_NORMALIZED);
  if (n == 0 || n + sizeof kLockName / sizeof kLockName[0] >= kRoom) return kOk;  // no name
  std::wcscpy(path + n, kLockName);
  HANDLE h = ::CreateFileW(path, GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    // Deleted with its last handle: one is found only while the run before lets go.
    if (foundOne != nullptr) *foundOne = ::GetLastError() == ERROR_ALREADY_EXISTS;
    lock = reinterpret_cast<NativeFile>(h);
    return kOk;
  }
  DWORD error = ::GetLastError();
  if (error == ERROR_SHARING_VIOLATION) return kLockViolation;
  // Refused while another run's lock file is still being deleted; a directory this user may
  // not write to has none.
  if (error == ERROR_ACCESS_DENIED && (::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ||
                                       ::GetLastError() == ERROR_ACCESS_DENIED)) {
    return kLockViolation;
  }
  return kOk;
}

void UnlockDirectory(NativeFile, NativeFile lock) {
  if (lock != kNoNativeFile) ::CloseHandle(Handle(lock));
}

bool SameFile(NativeFile a, NativeFile b) {
  BY_HANDLE_FILE_INFORMATION first, second;
  if (::GetFileInformationByHandle(Handle(a), &first) &&
      ::GetFileInformationByHandle(Handle(b), &second)) {
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
  }
  wchar_t one[MAX_PATH * 2], other[MAX_PATH * 2];
  return FinalPath(Handle(a), one) && FinalPath(Handle(b), other) &&
         ::CompareStringOrdinal(one, -1, other, -1, TRUE) == CSTR_EQUAL;
}

DirectoryIdentity IdentifyDirectory(const char* directory) {
  DirectoryIdentity identity;
  NativeFile dir = kNoNativeFile;
  if (OpenDirectory(directory, dir) != kOk) return identity;
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(Handle(dir), &info)) {
    identity.device = info.dwVolumeSerialNumber;
    identity.node = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.known = true;
  }
  ::CloseHandle(Handle(dir));
  return identity;
}

// The directory's entry for the name: its long name, whichever of its names was given.
bool StoredName(const char* path, char* name, std::size_t room) {
  WidePath p;
  if (ToWide(path, p) != kOk) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(p.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  ::FindClose(search);
  return ::WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name, static_cast<int>(room),
                               nullptr, nullptr) > 0;
}

bool SameName(const char* a, const char* b) {
  WidePath x, y;
  if (ToWide(a, x) != kOk || ToWide(b, y) != kOk) return std::strcmp(a, b) == 0;
  return ::CompareStringOrdinal(x.c_str(), -1, y.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// A lock file held by a run opens for no one (a sharing violation); one this user is refused for
// another reason, and that stays so while a run would be deleting its own, is something else.
std::uint16_t ProbeDirectoryLock(NativeFile directory, char* owner, std::size_t room) {
  if (room > 0) owner[0] = '\0';
  constexpr wchar_t kLockName[] = L"\\.quorl-lock";
  constexpr DWORD kRoom = MAX_PATH * 2;
  wchar_t path[kRoom];
  DWORD n = ::GetFinalPathNameByHandleW(Handle(directory), path, kRoom, FILE_NAME_NORMALIZED);
  if (n == 0 || n + sizeof kLockName / sizeof kLockName[0] >= kRoom) return kOk;
  std::wcscpy(path + n, kLockName);
  for (int look = 0; look < 5; ++look) {
    if (look > 0) ::Sleep(20);
    HANDLE h = ::CreateFileW(path, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      return kOk;
    }
    DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED) return kOk;  // none there, or held by a run
  }
  char narrow[kRoom * 3];
  if (::WideCharToMultiByte(CP_UTF8, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr) > 0) {
    // The long form the final path has ("\\?\") names it as well for the owner's look.
    OwnerName(narrow, owner, room);
  }
  return kLockPlanted;
}

std::uint16_t CurrentDirectory(char* path, std::size_t room) {
  if (room > 0) path[0] = '\0';
  wchar_t wide[4096];
  DWORD length = ::GetCurrentDirectoryW(sizeof wide / sizeof wide[0], wide);
  if (length == 0) return LastError();
  if (length >= sizeof wide / sizeof wide[0]) return kPathNotFound;
  int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), path,
                                static_cast<int>(room) - 1, nullptr, nullptr);
  if (n <= 0) return kPathNotFound;
  path[n] = '\0';
  return kOk;
}

}  // namespace pc::fs
