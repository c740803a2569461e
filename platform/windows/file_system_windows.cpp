// The host's file system on Windows, for the DOS-style file layer: CreateFileW and its kin on
// the UTF-16 form of each UTF-8 name (so names outside ASCII are the files' real names), Win32
// errors as DOS numbers, the read-only attribute as DOS's own, opens shared so that a BBS node
// may read, append to or move a file while it is open here, and renames written through.
#include <windows.h>

#include <cstring>

#include "platform/file_system.h"
#include "platform/pc.h"
#include "platform/windows/file_errors.h"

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
std::uint16_t ToWide(const char* path, WidePath& out) {
  constexpr int kRoom = static_cast<int>(sizeof out.text / sizeof out.text[0]);
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, out.text, kRoom);
  if (n > 0) return kOk;
  return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER ? kPathNotFound : kFileNotFound;
}

std::uint16_t LastError() { return DosErrorForWin32(::GetLastError()); }

HANDLE Handle(NativeFile file) { return reinterpret_cast<HANDLE>(file); }

void Describe(DWORD attributes, NameInfo& info) {
  info.exists = true;
  info.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool NameInTheWay(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

}  // namespace

// A device name (CON, NUL, COM1.ANS) is refused: writing there would reach the console or a
// port, never a file. Links are files or directories to Windows: both answers are the same.
std::uint16_t Inspect(const char* path, bool /*followLinks*/, NameInfo& info) {
  info = NameInfo{};
  if (IsDeviceName(path)) return kAccessDenied;
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error == kFileNotFound ? std::uint16_t{kOk} : error;
  DWORD attributes = ::GetFileAttributesW(p.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
        error == ERROR_INVALID_NAME) {
      return kOk;
    }
    return DosErrorForWin32(error);
  }
  Describe(attributes, info);
  return kOk;
}

std::uint16_t InspectOpen(NativeFile file, NameInfo& info) {
  info = NameInfo{};
  BY_HANDLE_FILE_INFORMATION about;
  if (!::GetFileInformationByHandle(Handle(file), &about)) return LastError();
  Describe(about.dwFileAttributes, info);
  return kOk;
}

std::uint16_t Open(const char* path, Creation how, NativeFile& file) {
  file = kNoNativeFile;
  if (IsDeviceName(path)) return kAccessDenied;
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  DWORD disposition = how == Creation::CreateOrTruncate ? CREATE_ALWAYS
                      : how == Creation::CreateNew      ? CREATE_NEW
                                                        : OPEN_EXISTING;
  HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    if (how == Creation::CreateNew && NameInTheWay(error)) return kFileExists;
    return DosErrorForWin32(error);
  }
  if (::GetFileType(h) != FILE_TYPE_DISK) {  // a pipe or device under a file's name
    ::CloseHandle(h);
    return kAccessDenied;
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

}  // namespace pc::fs
