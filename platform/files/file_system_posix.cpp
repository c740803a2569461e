// The host's file system on POSIX, for the DOS-style file layer: open(2) and its kin, errno as
// DOS error numbers, and the read-only attribute read from the write permission bits (so that
// it holds for root too); links and their owners, fsync and the lock file for replacing files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#endif

#include "platform/files/file_system.h"
#include "platform/files/user_list.h"
#include "platform/pc.h"

namespace pc::fs {
namespace {

constexpr std::uint16_t kNotSameDevice = 17;
std::uint16_t DosErrorFor(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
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

int Fd(NativeFile file) { return static_cast<int>(file); }

NameKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return NameKind::File;
  if (S_ISDIR(mode)) return NameKind::Directory;
  if (S_ISLNK(mode)) return NameKind::Link;
  return NameKind::Special;
}

void Describe(const struct stat& st, NameInfo& info) {
  info.kind = KindOf(st.st_mode);
  info.readOnly = (st.st_mode & 0222) == 0;
}

bool IsTrustedUser(uid_t owner) { return owner == ::geteuid() || owner == 0; }

int OpenRetried(const char* path, int flags) {
  int fd;
  do {
    fd = ::open(path, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The user's name as /etc/passwd gives it, read here and not asked of the C library: a static
// program has no name service, and every build names a user alike.
void UserName(uid_t uid, char* name, std::size_t room) {
  UserSearch search;
  BeginUserSearch(search, static_cast<std::uint32_t>(uid));
  int fd = OpenRetried("/etc/passwd", O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd >= 0) {
    char block[4096];
    for (;;) {
      ssize_t n = ::read(fd, block, sizeof block);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;  // a line cut short by the error must not count
      if (n == 0) {
        EndUserList(search);
        break;
      }
      if (FeedUserList(search, block, static_cast<std::size_t>(n))) break;
    }
    ::close(fd);
  }
  UserSearchResult(search, name, room);
}

}  // namespace

std::uint16_t Inspect(const char* path, bool followLinks, NameInfo& info) {
  info = NameInfo{};
  struct stat st;
  if ((followLinks ? ::stat(path, &st) : ::lstat(path, &st)) != 0) {
    if (errno == ENOENT) return kOk;
    return DosErrorFor(errno);
  }
  Describe(st, info);
  return kOk;
}

std::uint16_t TrustedOwner(const char* path, bool& trusted) {
  trusted = false;
  struct stat st;
  if (::lstat(path, &st) != 0) return DosErrorFor(errno);
  trusted = IsTrustedUser(st.st_uid);
  return kOk;
}

namespace {

// Opens `path` for reading without following a link anywhere in it: openat2's RESOLVE_NO_SYMLINKS
// where the kernel has it, else only the last component is kept from being one.
int OpenWithoutLinks(const char* path, int flags) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  struct open_how how {};
  how.flags = static_cast<std::uint64_t>(flags);
  how.resolve = RESOLVE_NO_SYMLINKS;
  long fd;
  do {
    fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  // Refused by an older kernel or a filter of system calls: the plain open below.
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM && errno != EINVAL)) {
    return static_cast<int>(fd);
  }
#endif
  return OpenRetried(path, flags | O_NOFOLLOW);
}

}  // namespace

std::uint16_t OwnerName(const char* path, char* name, std::size_t room) {
  if (room != 0) name[0] = 0;
  struct stat st;
  if (::lstat(path, &st) != 0) return DosErrorFor(errno);
  UserName(st.st_uid, name, room);
  return kOk;
}

std::uint16_t Open(const char* path, Creation how, NativeFile& file, NameInfo& opened) {
  file = kNoNativeFile;
  opened = NameInfo{};
  const bool reading = how == Creation::OpenForReading || how == Creation::OpenForReadingNoLinks;
  int flags = (reading ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY;
  if (how == Creation::CreateOrTruncate) flags |= O_CREAT | O_TRUNC;
  if (how == Creation::CreateNew) flags |= O_CREAT | O_EXCL;
  if (how == Creation::CreateNew) {
    // Made here and now: an ordinary file.
    int fd = OpenRetried(path, flags);
    if (fd < 0) return DosErrorFor(errno);
    opened.kind = NameKind::File;
    file = fd;
    return kOk;
  }
  // A FIFO or a device (a serial line waiting for its carrier) may hold open(2) for ever: the
  // open does not wait, and what it found is looked at before it is used.
  auto open = [&](int withFlags) {
    return how == Creation::OpenForReadingNoLinks ? OpenWithoutLinks(path, withFlags)
                                                  : OpenRetried(path, withFlags);
  };
  int fd = open(flags | O_NONBLOCK);
  if (fd < 0 && errno == EWOULDBLOCK) {
    // An ordinary file under another's lease: waiting for the lease to break is no hang.
    struct stat st;
    if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) fd = open(flags);
  }
  if (fd < 0) return DosErrorFor(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    int error = errno;
    ::close(fd);
    return DosErrorFor(error);
  }
  Describe(st, opened);
  if (opened.kind == NameKind::Special) {
    ::close(fd);
    return how == Creation::CreateOrTruncate ? kAccessDenied : kFileNotFound;
  }
  // Reads and writes wait as they always did (of the flags F_SETFL sets only this one was asked).
  ::fcntl(fd, F_SETFL, 0);
  file = fd;
  return kOk;
}

std::uint16_t Close(NativeFile file) {
  // After EINTR the descriptor is gone on Linux and nothing was lost.
  if (::close(Fd(file)) != 0 && errno != EINTR) return DosErrorFor(errno);
  return kOk;
}

std::uint16_t Read(NativeFile file, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (got < count) {
    ssize_t n = ::read(Fd(file), bytes + got, count - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;  // end of file: fewer bytes, no error
    } else if (errno != EINTR) {
      return DosErrorFor(errno);
    }
  }
  return kOk;
}

std::uint16_t Write(NativeFile file, const void* buffer, std::size_t count, std::size_t& written) {
  written = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  while (written < count) {
    ssize_t n = ::write(Fd(file), bytes + written, count - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return kDiskWriteError;
    } else if (errno != EINTR) {
      return DosErrorFor(errno);  // a full disk is 101 there too
    }
  }
  return kOk;
}

std::uint16_t Size(NativeFile file, std::uint64_t& size) {
  size = 0;
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return DosErrorFor(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  return kOk;
}

std::uint16_t Position(NativeFile file, std::uint64_t& position) {
  position = 0;
  off_t at = ::lseek(Fd(file), 0, SEEK_CUR);
  if (at < 0) return DosErrorFor(errno);
  position = static_cast<std::uint64_t>(at);
  return kOk;
}

std::uint16_t Seek(NativeFile file, std::uint64_t position) {
  if (::lseek(Fd(file), static_cast<off_t>(position), SEEK_SET) < 0) return DosErrorFor(errno);
  return kOk;
}

std::uint16_t Stamp(NativeFile file, std::uint64_t& size, std::int64_t& modified) {
  size = 0;
  modified = 0;
  struct stat st;
  if (::fstat(Fd(file), &st) != 0) return DosErrorFor(errno);
  size = static_cast<std::uint64_t>(st.st_size);
  modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return kOk;
}

std::int64_t ClockNow() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::uint16_t Remove(const char* path) {
  if (::unlink(path) != 0) return DosErrorFor(errno);
  return kOk;
}

std::uint16_t Rename(const char* from, const char* to) {
  if (std::rename(from, to) != 0) return DosErrorFor(errno);
  return kOk;
}

std::uint16_t Link(const char* existing, const char* newName) {
  if (::link(existing, newName) != 0) return DosErrorFor(errno);
  return kOk;
}

bool ListDirectory(const char* directory, NameVisitor visit, void* context) {
  DIR* dir = ::opendir(directory);
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) visit(entry->d_name, context);
  ::closedir(dir);
  return true;
}

bool InUse(const char*) { return false; }

std::uint16_t ReadLink(const char* path, char* target, std::size_t room, std::size_t& length) {
  length = 0;
  if (room == 0) return kPathNotFound;
  target[0] = '\0';
  // A relative target is relative to the link's directory: that directory's part of `path`
  // goes first. The kernel reads "dir/../x" as the parent of what dir names, as it reads links.
  const char* slash = std::strrchr(path, '/');
  std::size_t prefix = slash == nullptr ? 0 : static_cast<std::size_t>(slash - path) + 1;
  if (prefix >= room) return kPathNotFound;
  ssize_t n = ::readlink(path, target + prefix, room - prefix);
  if (n < 0) {
    // No such name, or a name that is no link.
    if (errno == ENOENT || errno == EINVAL) return kOk;
    return DosErrorFor(errno);
  }
  if (n == 0) return kFileNotFound;  // an empty link names nothing
  std::size_t got = static_cast<std::size_t>(n);
  if (prefix + got >= room) return kPathNotFound;  // cut: longer than a path can be
  if (target[prefix] == '/') {
    std::memmove(target, target + prefix, got);
    length = got;
  } else {
    std::memcpy(target, path, prefix);
    length = prefix + got;
  }
  target[length] = '\0';
  return kOk;
}

std::uint16_t TakeAccess(NativeFile file, const char* path) {
  struct stat st;
  if (::stat(path, &st) != 0) return errno == ENOENT ? std::uint16_t{kOk} : DosErrorFor(errno);
  // Owner and group first: a change of owner clears the set-id bits a chmod would have set.
  // A user who may not give the file away may still give it a group of their own.
  // Where neither may be done, the file stays the process's own, as any file it makes.
  if (::fchown(Fd(file), st.st_uid, st.st_gid) != 0 &&
      ::fchown(Fd(file), static_cast<uid_t>(-1), st.st_gid) != 0) {
  }
  if (::fchmod(Fd(file), st.st_mode & 0777) != 0) return DosErrorFor(errno);
  return kOk;
}

std::uint16_t Flush(NativeFile file) {
  int result;
  do {
    result = ::fsync(Fd(file));
  } while (result != 0 && errno == EINTR);
  if (result == 0 || errno == EINVAL || errno == EROFS) return kOk;  // nothing to flush there
  return DosErrorFor(errno);
}

std::uint16_t OpenDirectory(const char* directory, NativeFile& file) {
  file = kNoNativeFile;
  int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A directory this user may write to and search but not read is still held: its lock file is
  // reached through a descriptor that only names it (which cannot be flushed).
  if (fd < 0 && errno == EACCES) fd = ::open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFor(errno);
  file = fd;
  return kOk;
}

std::uint16_t TryLock(NativeFile file) {
  // flock: a lock belongs to the open file, so a second open in this process is refused too,
  // and the kernel lets go when the last descriptor closes, whatever ends the process.
  int result;
  do {
    result = ::flock(Fd(file), LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return kOk;
  if (errno == EWOULDBLOCK) return kLockViolation;
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF) return kOk;
  return DosErrorFor(errno);
}

namespace {

constexpr const char* kLockName = kLockFileName;

// Who may hold a directory's lock: the user who runs the program, the directory's owner (whose
// runs and whose links are theirs to make anyway) and root. Open to no one else, so that a user
// who may only read the directory cannot take it.
bool MayHold(const struct stat& lock, const struct stat& directory) {
  return S_ISREG(lock.st_mode) && (lock.st_mode & 077) == 0 &&
         (IsTrustedUser(lock.st_uid) || lock.st_uid == directory.st_uid);
}

// Whether this user may take away what someone put under the lock file's name: in a directory
// with the sticky bit (such as /tmp) only root, the directory's owner and the name's own owner;
// elsewhere whoever may write the directory, as a run must anyway.
bool MayTakeAway(const struct stat& planted, const struct stat& directory) {
  if ((directory.st_mode & S_ISVTX) == 0) return true;
  uid_t me = ::geteuid();
  return me == 0 || me == directory.st_uid || me == planted.st_uid;
}

int OpenAt(int directory, const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(directory, name, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool EmptyDirectory(int directory, const char* name) {
  int fd = OpenAt(directory, name, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  bool empty = true;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      empty = false;
  }
  ::closedir(dir);
  return empty;
}

// A lock file just made (O_EXCL): only its owner opens it, whatever the umask; made by root in
// another user's directory it is that user's, so that their own runs can take it too.
void SettleMadeLock(int fd, const struct stat& directory, struct stat& st) {
  if (::geteuid() == 0 && directory.st_uid != 0 &&
      ::fchown(fd, directory.st_uid, directory.st_gid) == 0) {
    st.st_uid = directory.st_uid;
  }
  if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) == 0) {
    st.st_mode = (st.st_mode & ~07777) | 0600;
  }
}

// Whether another open file holds the lock file under `name` (one this user may not open counts
// as held: its owner may hold it).
bool HeldByAnother(int directory, const char* name) {
  int fd = OpenAt(directory, name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno == EACCES || errno == EPERM;
  bool held = TryLock(fd) == kLockViolation;
  ::close(fd);
  return held;
}

// Puts a lock of this run's in place of what someone planted under the lock file's name, in
// one step (an exchange of the two names), so that a lock another run made there meanwhile is
// never taken away instead: that one is put back (33). A directory, never a run's lock, goes by
// name when it is empty. 0 with `lock` held, or with kNoNativeFile once a directory went (the
// caller makes the lock anew); kLockPlanted where this user may not, or the file system cannot.
std::uint16_t ReplacePlanted(int dir, const struct stat& dirStat, const struct stat& planted,
                             int& lock) {
  lock = -1;
  if (!MayTakeAway(planted, dirStat)) return kLockPlanted;
  if (S_ISDIR(planted.st_mode)) {
    if (::unlinkat(dir, kLockName, AT_REMOVEDIR) == 0 || errno == ENOENT) return kOk;
    return kLockPlanted;
  }
  char candidate[64];
  std::snprintf(candidate, sizeof candidate, "%s.%ld", kLockName, static_cast<long>(::getpid()));
  int mine = OpenAt(dir, candidate, O_RDONLY | O_CREAT | O_EXCL, 0600);
  if (mine < 0) return kLockPlanted;
  struct stat st;
  if (::fstat(mine, &st) == 0) SettleMadeLock(mine, dirStat, st);
  if (TryLock(mine) != kOk || ::renameat2(dir, candidate, dir, kLockName, RENAME_EXCHANGE) != 0) {
    ::unlinkat(dir, candidate, 0);
    ::close(mine);
    return kLockPlanted;
  }
  struct stat out;
  bool gotOut = ::fstatat(dir, candidate, &out, AT_SYMLINK_NOFOLLOW) == 0;
  if (gotOut && S_ISREG(out.st_mode) && MayHold(out, dirStat) && HeldByAnother(dir, candidate)) {
    ::renameat2(dir, candidate, dir, kLockName, RENAME_EXCHANGE);
    ::unlinkat(dir, candidate, 0);
    ::close(mine);
    return kLockViolation;
  }
  if (gotOut) ::unlinkat(dir, candidate, S_ISDIR(out.st_mode) ? AT_REMOVEDIR : 0);
  lock = mine;
  return kOk;
}

// What stands under the lock file's name, looked at without following it; false for nothing.
bool LookAtLockName(int dir, struct stat& st) {
  return ::fstatat(dir, kLockName, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

// The lock file is removed by the run that holds it, before it lets go; a run that was waiting
// on the removed file then finds another file (or none) under the name and tries again, so that
// the file under the name is always the one held.
std::uint16_t LockDirectory(NativeFile directory, NativeFile& lock, bool* foundOne) {
  lock = kNoNativeFile;
  if (foundOne != nullptr) *foundOne = false;
  int dir = Fd(directory);
  struct stat dirStat;
  if (::fstat(dir, &dirStat) != 0) return kOk;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = OpenAt(dir, kLockName, O_RDONLY | O_CREAT | O_EXCL, 0600);
    bool made = fd >= 0;
    if (!made && errno != EEXIST) return kOk;  // a directory this user may not write to
    if (!made) {
      // A FIFO planted under the name must not hold the open.
      fd = OpenAt(dir, kLockName, O_RDONLY | O_NONBLOCK);
      if (fd < 0 && errno == ENOENT) continue;  // removed meanwhile by the run that held it
    }
    struct stat st;
    if (fd < 0) {
      int error = errno;
      if (!LookAtLockName(dir, st)) continue;
      // Another user's lock file, which this user may not open: held while it is there, when
      // a user who may hold the lock made it.
      if ((error == EACCES || error == EPERM) && MayHold(st, dirStat)) return kLockViolation;
    } else if (::fstat(fd, &st) != 0) {
      ::close(fd);
      return kOk;
    } else if (made) {
      SettleMadeLock(fd, dirStat, st);
    }
    if (fd < 0 || !MayHold(st, dirStat)) {
      // Planted by a user who may not hold it, or no lock file at all (a link, a FIFO, a
      // directory, a file others may open): taken away where this user may, else no run here.
      if (fd >= 0) ::close(fd);
      int mine = -1;
      std::uint16_t replaced = ReplacePlanted(dir, dirStat, st, mine);
      if (replaced != kOk) return replaced;
      if (mine < 0) continue;
      lock = mine;
      if (foundOne != nullptr) *foundOne = true;
      return kOk;
    }
    std::uint16_t locked = TryLock(fd);
    if (locked != kOk) {
      ::close(fd);
      return locked == kLockViolation ? kLockViolation : std::uint16_t{kOk};
    }
    struct stat now;
    if (LookAtLockName(dir, now) && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      lock = fd;
      if (foundOne != nullptr) *foundOne = !made;
      return kOk;
    }
    ::close(fd);  // the run before let go of a file no longer under the name
  }
  return kLockViolation;
}

std::uint16_t ProbeDirectoryLock(NativeFile directory, char* owner, std::size_t room) {
  if (room > 0) owner[0] = '\0';
  int dir = Fd(directory);
  struct stat dirStat, st;
  if (::fstat(dir, &dirStat) != 0 || !LookAtLockName(dir, st) || MayHold(st, dirStat)) return kOk;
  if (MayTakeAway(st, dirStat) && (!S_ISDIR(st.st_mode) || EmptyDirectory(dir, kLockName))) {
    return kOk;
  }
  UserName(st.st_uid, owner, room);
  return kLockPlanted;
}

void UnlockDirectory(NativeFile directory, NativeFile lock) {
  if (lock == kNoNativeFile) return;
  ::unlinkat(Fd(directory), kLockName, 0);
  ::close(Fd(lock));
}

bool SameFile(NativeFile a, NativeFile b) {
  struct stat sa, sb;
  if (::fstat(Fd(a), &sa) != 0 || ::fstat(Fd(b), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

DirectoryIdentity IdentifyDirectory(const char* directory) {
  DirectoryIdentity identity;
  struct stat st;
  if (::stat(directory, &st) != 0 || !S_ISDIR(st.st_mode)) return identity;
  identity.device = static_cast<std::uint64_t>(st.st_dev);
  identity.node = static_cast<std::uint64_t>(st.st_ino);
  identity.known = true;
  return identity;
}

bool StoredName(const char*, char*, std::size_t) { return false; }

bool SameName(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

std::uint16_t CurrentDirectory(char* path, std::size_t room) {
  if (::getcwd(path, room) != nullptr) return kOk;
  if (room > 0) path[0] = '\0';
  return errno == ERANGE ? std::uint16_t{kPathNotFound} : DosErrorFor(errno);
}

}  // namespace pc::fs
