// The DOS-style file layer on Windows: a small table of handles, Win32 errors as DOS numbers,
// UTF-8 names opened under their real (UTF-16) names, the read-only attribute checked here (so
// it holds wherever the file system would let a privileged user through), sharing that never
// keeps a BBS node from reading a file while it is read or replaced, and the fault hook the
// scripted machine uses to make any operation fail.
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/dos_files.h"
#include "platform/file_paths.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/windows/file_errors.h"

namespace pc {
namespace {

constexpr int kMaxOpenFiles = 20;  // handles 1..20; 0 is never valid
// Others may read, write (a node appending to lastcall.bbs) and rename over or delete a file
// while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct OpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::string path;  // as the caller gave it, for the fault hook
};

struct FileLayerState {
  OpenFile openFiles[kMaxOpenFiles];
  int openCount = 0;
  FileFaultHook faultHook = nullptr;
};

FileLayerState files;

// ------------------------------------------------------------------ paths

// A NUL-terminated UTF-16 copy of a UTF-8 path.
struct WidePath {
  wchar_t text[1024];
  const wchar_t* c_str() const { return text; }
};

std::uint16_t ToWide(std::string_view path, WidePath& out) {
  if (path.empty()) return kFileNotFound;
  if (std::memchr(path.data(), '\0', path.size()) != nullptr) return kFileNotFound;
  constexpr int kRoom = static_cast<int>(sizeof out.text / sizeof out.text[0]) - 1;
  if (path.size() > static_cast<std::size_t>(kRoom)) return kPathNotFound;
  int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                static_cast<int>(path.size()), out.text, kRoom);
  if (n <= 0) return kFileNotFound;  // not UTF-8: no file can have that name
  out.text[n] = L'\0';
  return kOk;
}

std::uint16_t LastError() { return DosErrorForWin32(::GetLastError()); }

// The attributes of what a name names; false with the DOS error when nothing is there.
bool Attributes(const WidePath& p, DWORD& attributes, std::uint16_t& error) {
  attributes = ::GetFileAttributesW(p.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) return true;
  error = LastError();
  return false;
}

bool Unwritable(DWORD attributes) {
  return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
}

// ------------------------------------------------------------------ handles

OpenFile* Lookup(FileHandle handle) {
  if (handle < 1 || handle > kMaxOpenFiles) return nullptr;
  OpenFile& f = files.openFiles[handle - 1];
  return f.handle != INVALID_HANDLE_VALUE ? &f : nullptr;
}

int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (files.openFiles[i].handle == INVALID_HANDLE_VALUE) return i;
  }
  return -1;
}

std::uint16_t AskHook(FileOp op, std::string_view path, std::size_t& count) {
  if (files.faultHook == nullptr) return kOk;
  return files.faultHook(op, path, count);
}
std::uint16_t AskHook(FileOp op, std::string_view path) {
  std::size_t count = 0;
  return AskHook(op, path, count);
}

std::uint16_t Release(OpenFile& f) {
  BOOL closed = ::CloseHandle(f.handle);
  std::uint16_t error = closed ? std::uint16_t{kOk} : LastError();
  f.handle = INVALID_HANDLE_VALUE;
  f.path.clear();
  --files.openCount;
  return error;
}

enum class OpenMode { Create, CreateNew, Open };

std::uint16_t OpenWithMode(OpenMode mode, std::string_view path, FileHandle& handle) {
  handle = kNoFile;
  FileOp op = mode == OpenMode::Create      ? FileOp::Create
              : mode == OpenMode::CreateNew ? FileOp::CreateNew
                                            : FileOp::Open;
  if (std::uint16_t error = AskHook(op, path)) return error;

  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  if (IsDeviceName(path)) return kAccessDenied;  // the console or a port, never a file here
  int slot = FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;

  DWORD disposition = OPEN_EXISTING;
  if (mode == OpenMode::Create) {
    // Checked before the truncation can touch a read-only file: the attribute is ours to
    // honour, whatever the file system underneath would let through.
    DWORD attributes;
    std::uint16_t ignored;
    if (Attributes(p, attributes, ignored) && Unwritable(attributes)) return kAccessDenied;
    disposition = CREATE_ALWAYS;
  } else if (mode == OpenMode::CreateNew) {
    disposition = CREATE_NEW;
  }

  HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    // Create-new answers a name in the way itself, so that its callers try another name.
    if (mode == OpenMode::CreateNew &&
        (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS))
      return kFileExists;
    return DosErrorForWin32(error);
  }

  if (mode == OpenMode::Open) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info) || Unwritable(info.dwFileAttributes) ||
        ::GetFileType(h) != FILE_TYPE_DISK) {
      ::CloseHandle(h);
      return kAccessDenied;
    }
  }

  files.openFiles[slot].handle = h;
  files.openFiles[slot].path.assign(path.data(), path.size());
  ++files.openCount;
  handle = slot + 1;
  return kOk;
}

}  // namespace

// ------------------------------------------------------------------ dos_files.h

void SetFileFaultHook(FileFaultHook hook) { files.faultHook = hook; }

int OpenFileCount() { return files.openCount; }

void CloseAllFiles() {
  for (OpenFile& f : files.openFiles) {
    if (f.handle != INVALID_HANDLE_VALUE) Release(f);
  }
}

std::uint16_t CheckReplaceable(std::string_view path) {
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  if (IsDeviceName(path)) return kAccessDenied;
  DWORD attributes;
  std::uint16_t error;
  if (!Attributes(p, attributes, error)) return error == kFileNotFound ? std::uint16_t{kOk} : error;
  return Unwritable(attributes) ? kAccessDenied : kOk;
}

// ------------------------------------------------------------------ pc.h

std::uint16_t FileCreate(std::string_view path, FileHandle& handle) {
  return OpenWithMode(OpenMode::Create, path, handle);
}

std::uint16_t FileCreateNew(std::string_view path, FileHandle& handle) {
  return OpenWithMode(OpenMode::CreateNew, path, handle);
}

std::uint16_t FileOpen(std::string_view path, FileHandle& handle) {
  return OpenWithMode(OpenMode::Open, path, handle);
}

std::uint16_t FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  CheckEnd();  // a long run of reads or writes still ends soon after a close or log-off
  got = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Read, f->path, count)) return error;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (got < count) {
    DWORD chunk = static_cast<DWORD>(count - got > 0x40000000 ? 0x40000000 : count - got);
    DWORD n = 0;
    if (!::ReadFile(f->handle, bytes + got, chunk, &n, nullptr)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return DosErrorForWin32(error);
    }
    if (n == 0) break;  // end of file: fewer bytes, no error
    got += n;
  }
  return kOk;
}

std::uint16_t FileWrite(FileHandle handle, const void* buffer, std::size_t count,
                        std::size_t& written) {
  CheckEnd();
  written = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::size_t allowed = count;
  if (std::uint16_t error = AskHook(FileOp::Write, f->path, allowed)) return error;
  if (allowed > count) allowed = count;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  while (written < allowed) {
    DWORD chunk =
        static_cast<DWORD>(allowed - written > 0x40000000 ? 0x40000000 : allowed - written);
    DWORD n = 0;
    if (!::WriteFile(f->handle, bytes + written, chunk, &n, nullptr)) return LastError();
    if (n == 0) return kDiskWriteError;
    written += n;
  }
  return written < count ? kDiskWriteError : kOk;
}

std::uint16_t FileSize(FileHandle handle, std::uint64_t& size) {
  size = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Size, f->path)) return error;
  LARGE_INTEGER length;
  if (!::GetFileSizeEx(f->handle, &length)) return LastError();
  size = static_cast<std::uint64_t>(length.QuadPart);
  return kOk;
}

std::uint16_t FilePosition(FileHandle handle, std::uint64_t& position) {
  position = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Position, f->path)) return error;
  LARGE_INTEGER zero{}, at{};
  if (!::SetFilePointerEx(f->handle, zero, &at, FILE_CURRENT)) return LastError();
  position = static_cast<std::uint64_t>(at.QuadPart);
  return kOk;
}

// A close that fails still gives the handle back; the error is returned.
std::uint16_t FileClose(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::uint16_t fault = AskHook(FileOp::Close, f->path);
  std::uint16_t error = Release(*f);
  return fault != kOk ? fault : error;
}

std::uint16_t FileErase(std::string_view path) {
  if (std::uint16_t error = AskHook(FileOp::Erase, path)) return error;
  WidePath p;
  if (std::uint16_t error = ToWide(path, p)) return error;
  DWORD attributes;
  std::uint16_t error;
  if (!Attributes(p, attributes, error)) return error;
  if (Unwritable(attributes)) return kAccessDenied;
  if (!::DeleteFileW(p.c_str())) return LastError();
  return kOk;
}

// The hook is asked once, with the target's name. A read-only target is refused (5), as it
// could not be erased or overwritten either. The move is written through before it returns.
std::uint16_t FileRename(std::string_view from, std::string_view to) {
  if (std::uint16_t error = AskHook(FileOp::Rename, to)) return error;
  WidePath source, target;
  if (std::uint16_t error = ToWide(from, source)) return error;
  if (std::uint16_t error = ToWide(to, target)) return error;
  if (IsDeviceName(to)) return kAccessDenied;
  DWORD attributes;
  std::uint16_t error;
  if (!Attributes(source, attributes, error)) return error;
  if (Attributes(target, attributes, error) && Unwritable(attributes)) return kAccessDenied;
  if (!::MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  return kOk;
}

// A second name for an existing file (a hard link, on NTFS); the new name must not exist yet.
std::uint16_t FileLink(std::string_view existing, std::string_view newName) {
  if (std::uint16_t error = AskHook(FileOp::Link, newName)) return error;
  WidePath source, target;
  if (std::uint16_t error = ToWide(existing, source)) return error;
  if (std::uint16_t error = ToWide(newName, target)) return error;
  if (!::CreateHardLinkW(target.c_str(), source.c_str(), nullptr)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return kFileExists;
    return DosErrorForWin32(error);
  }
  return kOk;
}

}  // namespace pc
