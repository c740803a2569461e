// The narrow interface between the DOS-style file layer (dos_files.cpp: handles, DOS rules, the
// fault hook, name matching) and the host's file system, which one small file per OS implements
// (file_system_posix.cpp). Paths are NUL-terminated, as the host takes them; every call returns
// 0 or a DOS error number, a missing name as 2 (the layer above tells 2 from 3 by the path).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::fs {

using NativeFile = std::intptr_t;  // the host's descriptor or handle
constexpr NativeFile kNoNativeFile = -1;

// What a name or an open file is. `readOnly`: DOS's read-only attribute as the host shows it.
struct NameInfo {
  bool exists = false;
  bool directory = false;
  bool readOnly = false;
};
// 0 with exists false when there is no such name; `followLinks` false looks at a link itself.
std::uint16_t Inspect(const char* path, bool followLinks, NameInfo& info);
std::uint16_t InspectOpen(NativeFile file, NameInfo& info);

enum class Creation {
  CreateOrTruncate,
  CreateNew,     // 80 when the name exists
  OpenExisting,  // for reading and writing
  OpenForReading,
};
std::uint16_t Open(const char* path, Creation how, NativeFile& file);
// The descriptor is gone afterwards, whatever the answer.
std::uint16_t Close(NativeFile file);
// Up to `count` bytes; fewer only at the end of the file. `got` counts what came, error or not.
std::uint16_t Read(NativeFile file, void* buffer, std::size_t count, std::size_t& got);
// Every byte, or 101 for a full disk; `written` counts what went out, error or not.
std::uint16_t Write(NativeFile file, const void* buffer, std::size_t count, std::size_t& written);
std::uint16_t Size(NativeFile file, std::uint64_t& size);
std::uint16_t Position(NativeFile file, std::uint64_t& position);

std::uint16_t Remove(const char* path);
std::uint16_t Rename(const char* from, const char* to);  // replaces `to` in one step
std::uint16_t Link(const char* existing, const char* newName);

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
// A directory opened only for Flush, TryLock, SameFile and Close.
std::uint16_t OpenDirectory(const char* directory, NativeFile& file);
// An exclusive advisory lock on the open file or directory, without waiting: 33 (lock
// violation) while another open file holds it, 0 where the file system has no locks. It goes
// with the close.
std::uint16_t TryLock(NativeFile file);
bool SameFile(NativeFile a, NativeFile b);  // both name the same file or directory

// The process's current directory in full, NUL-terminated in `path`; 3 when it is too long.
std::uint16_t CurrentDirectory(char* path, std::size_t room);

}  // namespace pc::fs
