// The narrow interface between the DOS-style file layer (the other files here: handles, DOS
// rules, the fault hook, name matching, the rules of trust) and the host's file system, which
// one file per OS implements beside it (file_system_posix.cpp, file_system_windows.cpp). Paths
// are NUL-terminated, as the host takes them; every call returns 0 or a DOS error number, a
// missing name as 2 (the layer above tells 2 from 3 by the path).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::fs {

using NativeFile = std::intptr_t;  // the host's descriptor or handle
constexpr NativeFile kNoNativeFile = -1;

// The name of the file that holds a directory for one run at a time (LockDirectory).
constexpr char kLockFileName[] = ".quorl-lock";

// DOS's lock violation: the answer of TryLock and LockDirectory while another open file holds
// the lock, which the layer above waits on or reports as 5.
constexpr std::uint16_t kLockViolation = 33;

// What a name or an open file is.
enum class NameKind : std::uint8_t {
  None,  // no such name
  File,  // an ordinary file
  Directory,
  Link,     // a symbolic link, where links are not followed
  Special,  // a device, a FIFO or a socket: no file to read or to replace
};
// `readOnly`: DOS's read-only attribute as the host shows it.
struct NameInfo {
  NameKind kind = NameKind::None;
  bool readOnly = false;
  bool exists() const { return kind != NameKind::None; }
  bool directory() const { return kind == NameKind::Directory; }
};
// 0 with kind None when there is no such name; `followLinks` false looks at a link itself.
std::uint16_t Inspect(const char* path, bool followLinks, NameInfo& info);
// Whether the name itself (a link not followed) belongs to the user running the program or to
// root (on Windows: to that user, to SYSTEM or to the Administrators). Only such a link is
// followed when a file is replaced: another user's link could point anywhere.
std::uint16_t TrustedOwner(const char* path, bool& trusted);
// Who owns the name itself (a link not followed), for a message, NUL-terminated in `name`: on
// POSIX the user's name from /etc/passwd (user_list.h), else the number; on Windows the account
// as DOMAIN\name, else the SID's text. `room` of kMaxOwnerName + 1 holds any.
constexpr std::size_t kMaxOwnerName = 255;
std::uint16_t OwnerName(const char* path, char* name, std::size_t room);

enum class Creation {
  CreateOrTruncate,
  CreateNew,     // 80 when the name exists
  OpenExisting,  // for reading and writing
  OpenForReading,
  // For reading, a path in which the layer above followed every link already: one met now (put
  // there since) is not followed, where the host can refuse it (3 then).
  OpenForReadingNoLinks,
};
// Never waits for a device or a FIFO: a name that is neither an ordinary file nor a directory
// is not there (2; 5 for a creation). `opened` is what was opened.
std::uint16_t Open(const char* path, Creation how, NativeFile& file, NameInfo& opened);
// The descriptor is gone afterwards, whatever the answer.
std::uint16_t Close(NativeFile file);
// Up to `count` bytes; fewer only at the end of the file. `got` counts what came, error or not.
std::uint16_t Read(NativeFile file, void* buffer, std::size_t count, std::size_t& got);
// Every byte, or 101 for a full disk; `written` counts what went out, error or not.
std::uint16_t Write(NativeFile file, const void* buffer, std::size_t count, std::size_t& written);
std::uint16_t Size(NativeFile file, std::uint64_t& size);
std::uint16_t Position(NativeFile file, std::uint64_t& position);
std::uint16_t Seek(NativeFile file, std::uint64_t position);  // from the start
// The size and the time of the last change of the open file; the time in nanoseconds since
// 1970 on the host's clock, as ClockNow gives it.
std::uint16_t Stamp(NativeFile file, std::uint64_t& size, std::int64_t& modified);
std::int64_t ClockNow();

std::uint16_t Remove(const char* path);
std::uint16_t Rename(const char* from, const char* to);  // replaces `to` in one step
std::uint16_t Link(const char* existing, const char* newName);
// True while another program holds the file open so that it can be neither renamed over nor
// removed (Windows: opened without delete sharing); never where files are not held so (POSIX).
bool InUse(const char* path);

// Calls `visit` with each name in `directory`; false when it cannot be read.
using NameVisitor = void (*)(const char* name, void* context);
bool ListDirectory(const char* directory, NameVisitor visit, void* context);

// Where a replaced file keeps what its owner made of it.
// The name a symbolic link points to, usable from here (a relative target joined to the link's
// directory), NUL-terminated in `target`; length 0 when `path` is no link; 3 when it is too long.
std::uint16_t ReadLink(const char* path, char* target, std::size_t room, std::size_t& length);
// `file` takes the permission bits of `path`, and its owner and group where the process may set
// them (silently not where it may not); 0 with nothing done when `path` does not exist.
std::uint16_t TakeAccess(NativeFile file, const char* path);
// The data of a file, or the entries of a directory from OpenDirectory, reach the disk; 0 where
// the file system cannot do that.
std::uint16_t Flush(NativeFile file);
// A directory opened only for Flush, LockDirectory, SameFile and Close.
std::uint16_t OpenDirectory(const char* directory, NativeFile& file);
// An exclusive advisory lock on the open file, without waiting: 33 (lock violation) while
// another open file holds it, 0 where the file system has no locks. It goes with the close.
std::uint16_t TryLock(NativeFile file);
// The lock that lets one process at a time replace files in an open directory, without
// waiting: a file of its own there, ".quorl-lock", which only the user who runs the program,
// the directory's owner and root may open (so a mere reader cannot hold every run off) and
// which is there only while it is held. 0 with `lock` held; 33 while another process holds it;
// 0 with kNoNativeFile where no such lock can be had (a directory this user may not write to, a
// file system without locks). Something else under the name (a link, a FIFO, a directory, a file
// others may open or that belongs to a user who may not hold the directory) is taken away where
// this user may do so, and the lock made anew; kLockPlanted where not. `foundOne`, when given,
// tells whether a lock file was there already (a run that ended without letting go left it).
std::uint16_t LockDirectory(NativeFile directory, NativeFile& lock, bool* foundOne = nullptr);
// Lets go of it: the lock file goes, then the hold.
void UnlockDirectory(NativeFile directory, NativeFile lock);
bool SameFile(NativeFile a, NativeFile b);  // both name the same file or directory
// What tells a directory from every other: its device and node (on Windows the volume and the
// file index). `known` false where the host does not tell.
struct DirectoryIdentity {
  std::uint64_t device = 0, node = 0;
  bool known = false;
};
DirectoryIdentity IdentifyDirectory(const char* directory);
// The name of an existing file as its directory holds it, NUL-terminated in `name`: on Windows
// its long name (a short 8.3 name names it too); false when there is no such file or it is not
// told, and on POSIX, where a name is only itself.
bool StoredName(const char* path, char* name, std::size_t room);
// Whether two names in one directory are one name there (on Windows: without regard to case).
bool SameName(const char* a, const char* b);

// The answer of LockDirectory and ProbeDirectoryLock when something another user made stands
// under the lock file's name (a link, a FIFO, a directory, a file others may open or that belongs
// to a user who may not hold the directory) and this user may not take it away.
constexpr std::uint16_t kLockPlanted = 34;
// Whether LockDirectory could hold the directory, without waiting and without changing
// anything: kLockPlanted (with the name of the lock file's owner in `owner`) when what is under
// the lock file's name can neither be held nor taken away by this user; 0 otherwise (a lock
// another run holds is waited for, not planted).
std::uint16_t ProbeDirectoryLock(NativeFile directory, char* owner, std::size_t room);

// The process's current directory in full, NUL-terminated in `path`; 3 when it is too long.
std::uint16_t CurrentDirectory(char* path, std::size_t room);

}  // namespace pc::fs
