// The DOS-style file layer on POSIX: a small table of handles, DOS error numbers, the DOS
// read-only attribute taken from the write permission bits (checked here, so it holds for root
// too), the last component of a path matched without regard to case, and the fault hook the
// scripted machine uses to make any operation fail.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {

constexpr int kMaxOpenFiles = 20;  // handles 1..20; 0 is never valid
constexpr std::uint16_t kNotSameDevice = 17;

struct OpenFile {
  int fd = -1;
  std::string path;  // as the caller gave it, for the fault hook
};

OpenFile openFiles[kMaxOpenFiles];
int openCount = 0;
FileFaultHook faultHook = nullptr;

// ------------------------------------------------------------------ paths

// A NUL-terminated copy of a path, with the last component replaced by the one case variant
// that exists when the exact name does not.
struct PathBuffer {
  char text[PATH_MAX];
  std::size_t length = 0;
  std::size_t lastStart = 0;  // index of the last component
  const char* c_str() const { return text; }
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameIgnoringAsciiCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Copies `path` into `out`. Gives 0, or the DOS error for a name that cannot be one.
std::uint16_t CopyPath(std::string_view path, PathBuffer& out) {
  if (path.empty()) return kFileNotFound;
  if (path.size() >= sizeof out.text) return kPathNotFound;
  if (std::memchr(path.data(), '\0', path.size()) != nullptr) return kFileNotFound;
  std::memcpy(out.text, path.data(), path.size());
  out.text[path.size()] = '\0';
  out.length = path.size();
  std::size_t slash = path.rfind('/');
  out.lastStart = slash == std::string_view::npos ? 0 : slash + 1;
  return kOk;
}

// As DOS would: when the exact name does not exist but a variant of it differing only in the
// case of ASCII letters does, the variant is used. When several variants exist, the one that
// sorts first byte by byte, so that the choice does not depend on the directory's order.
void MatchLastComponentCase(PathBuffer& p) {
  const char* last = p.text + p.lastStart;
  std::size_t lastLength = p.length - p.lastStart;
  if (lastLength == 0) return;
  bool letters = false;
  for (std::size_t i = 0; i < lastLength; ++i) letters = letters || IsAsciiLetter(last[i]);
  if (!letters) return;

  struct stat st;
  if (::lstat(p.text, &st) == 0) return;  // the exact name wins
  if (errno != ENOENT) return;            // let the operation report it

  DIR* dir;
  if (p.lastStart == 0) {
    dir = ::opendir(".");
  } else {
    // The directory part, without its final slash unless it is the root.
    std::size_t end = p.lastStart - 1 == 0 ? 1 : p.lastStart - 1;
    char saved = p.text[end];
    p.text[end] = '\0';
    dir = ::opendir(p.text);
    p.text[end] = saved;
  }
  if (dir == nullptr) return;

  char best[NAME_MAX + 1];
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strlen(name) != lastLength || !SameIgnoringAsciiCase(name, last, lastLength)) {
      continue;
    }
    if (!found || std::strcmp(name, best) < 0) {
      std::memcpy(best, name, lastLength + 1);
      found = true;
    }
  }
  ::closedir(dir);
  if (found) std::memcpy(p.text + p.lastStart, best, lastLength);
}

std::uint16_t ResolvePath(std::string_view path, PathBuffer& out) {
  std::uint16_t error = CopyPath(path, out);
  if (error == kOk) MatchLastComponentCase(out);
  return error;
}

// ENOENT: 2 when the directory the name would be in exists, 3 when one on the way is missing.
std::uint16_t MissingNameError(const PathBuffer& p) {
  if (p.lastStart == 0) return kFileNotFound;
  char dir[PATH_MAX];
  std::size_t end = p.lastStart - 1 == 0 ? 1 : p.lastStart - 1;
  std::memcpy(dir, p.text, end);
  dir[end] = '\0';
  struct stat st;
  if (::stat(dir, &st) == 0 && S_ISDIR(st.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

std::uint16_t DosErrorFor(int error, const PathBuffer* p) {
  switch (error) {
    case ENOENT:
      if (p == nullptr) return kFileNotFound;
      return MissingNameError(*p);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case EEXIST:
      return kFileExists;
    case EBADF:
      return kInvalidHandle;
    case EROFS:
      return kWriteProtected;
    case EIO:
      return kDriveNotReady;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskWriteError;
    case EXDEV:
      return kNotSameDevice;
    default:
      return kAccessDenied;
  }
}

bool ReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

// ------------------------------------------------------------------ handles

OpenFile* Lookup(FileHandle handle) {
  if (handle < 1 || handle > kMaxOpenFiles) return nullptr;
  OpenFile& f = openFiles[handle - 1];
  return f.fd >= 0 ? &f : nullptr;
}

int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (openFiles[i].fd < 0) return i;
  }
  return -1;
}

std::uint16_t AskHook(FileOp op, std::string_view path, std::size_t& count) {
  if (faultHook == nullptr) return kOk;
  return faultHook(op, path, count);
}
std::uint16_t AskHook(FileOp op, std::string_view path) {
  std::size_t count = 0;
  return AskHook(op, path, count);
}

std::uint16_t Release(OpenFile& f) {
  int result = ::close(f.fd);
  int error = errno;
  f.fd = -1;
  f.path.clear();
  --openCount;
  // After EINTR the descriptor is gone on Linux and nothing was lost.
  if (result != 0 && error != EINTR) return DosErrorFor(error, nullptr);
  return kOk;
}

enum class OpenMode { Create, CreateNew, Open };

std::uint16_t OpenWithMode(OpenMode mode, std::string_view path, FileHandle& handle) {
  handle = kNoFile;
  FileOp op = mode == OpenMode::Create      ? FileOp::Create
              : mode == OpenMode::CreateNew ? FileOp::CreateNew
                                            : FileOp::Open;
  if (std::uint16_t error = AskHook(op, path)) return error;

  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  int slot = FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;

  int flags = O_RDWR | O_CLOEXEC | O_NOCTTY;
  if (mode == OpenMode::Create) {
    // Check before O_TRUNC can touch a read-only file (root would be let through).
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode)) return kAccessDenied;
    }
    flags |= O_CREAT | O_TRUNC;
  } else if (mode == OpenMode::CreateNew) {
    flags |= O_CREAT | O_EXCL;
  }

  int fd;
  do {
    fd = ::open(p.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorFor(errno, &p);

  if (mode == OpenMode::Open) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || ReadOnlyMode(st.st_mode) || S_ISDIR(st.st_mode)) {
      ::close(fd);
      return kAccessDenied;
    }
  }

  openFiles[slot].fd = fd;
  openFiles[slot].path.assign(path.data(), path.size());
  ++openCount;
  handle = slot + 1;
  return kOk;
}

}  // namespace

// ------------------------------------------------------------------ dos_files.h

void SetFileFaultHook(FileFaultHook hook) { faultHook = hook; }

int OpenFileCount() { return openCount; }

void CloseAllFiles() {
  for (OpenFile& f : openFiles) {
    if (f.fd >= 0) Release(f);
  }
}

std::uint16_t CheckReplaceable(std::string_view path) {
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) {
    int error = errno;
    if (error == ENOENT) {
      std::uint16_t missing = MissingNameError(p);
      if (missing == kFileNotFound) return kOk;
      return missing;
    }
    return DosErrorFor(error, &p);
  }
  if (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode)) return kAccessDenied;
  return kOk;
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
  CheckEnd();  // a long run of reads or writes still ends soon after SIGTERM, cleaning up
  got = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Read, f->path, count)) return error;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (got < count) {
    ssize_t n = ::read(f->fd, bytes + got, count - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // end of file: fewer bytes, no error
    } else if (errno != EINTR) {
      return DosErrorFor(errno, nullptr);
    }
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
    ssize_t n = ::write(f->fd, bytes + written, allowed - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return kDiskWriteError;
    } else if (errno != EINTR) {
      int error = errno;
      if (error == ENOSPC || error == EDQUOT || error == EFBIG) return kDiskWriteError;
      return DosErrorFor(error, nullptr);
    }
  }
  return written < count ? kDiskWriteError : kOk;
}

std::uint16_t FileSize(FileHandle handle, std::uint64_t& size) {
  size = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Size, f->path)) return error;
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return DosErrorFor(errno, nullptr);
  size = static_cast<std::uint64_t>(st.st_size);
  return kOk;
}

std::uint16_t FilePosition(FileHandle handle, std::uint64_t& position) {
  position = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Position, f->path)) return error;
  off_t at = ::lseek(f->fd, 0, SEEK_CUR);
  if (at < 0) return DosErrorFor(errno, nullptr);
  position = static_cast<std::uint64_t>(at);
  return kOk;
}

// A close that fails still gives the handle back (as close(2) does); the error is returned.
std::uint16_t FileClose(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::uint16_t fault = AskHook(FileOp::Close, f->path);
  std::uint16_t error = Release(*f);
  return fault != kOk ? fault : error;
}

std::uint16_t FileErase(std::string_view path) {
  if (std::uint16_t error = AskHook(FileOp::Erase, path)) return error;
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return DosErrorFor(errno, &p);
  if (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode)) return kAccessDenied;
  if (::unlink(p.c_str()) != 0) return DosErrorFor(errno, &p);
  return kOk;
}

// The hook is asked once, with the target's name. A read-only target is refused (5), as it
// could not be erased or overwritten either.
std::uint16_t FileRename(std::string_view from, std::string_view to) {
  if (std::uint16_t error = AskHook(FileOp::Rename, to)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(from, source)) return error;
  if (std::uint16_t error = ResolvePath(to, target)) return error;
  struct stat st;
  if (::lstat(source.c_str(), &st) != 0) return DosErrorFor(errno, &source);
  if (::lstat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode)) return kAccessDenied;
  }
  if (::rename(source.c_str(), target.c_str()) != 0) {
    int error = errno;
    // ENOENT here is about the target's directory (the source was just seen).
    return DosErrorFor(error, &target);
  }
  return kOk;
}

// A second name for an existing file (a hard link); the new name must not exist yet.
std::uint16_t FileLink(std::string_view existing, std::string_view newName) {
  if (std::uint16_t error = AskHook(FileOp::Link, newName)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(existing, source)) return error;
  if (std::uint16_t error = ResolvePath(newName, target)) return error;
  if (::link(source.c_str(), target.c_str()) != 0) {
    if (errno == EEXIST) return kFileExists;
    return DosErrorFor(errno, &source);
  }
  return kOk;
}

}  // namespace pc
