// The DOS-style file layer's handles: a small table of open files, the DOS error numbers and
// rules of opening, reading, writing, renaming and erasing (a read-only file is neither opened
// for writing nor replaced, whoever runs the program), and the fault hook the scripted machine
// uses to make any operation fail. The host's file system answers through file_system.h; long
// runs of reads and writes heed the run-time's pending end (machine.h).
#include "platform/files/dos_files.h"

#include <string>

#include "platform/files/dos_paths.h"
#include "platform/files/file_system.h"
#include "platform/files/name_case.h"
#include "platform/files/trust_rules.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {

using files::AskFaultHook;
using files::CopyPath;
using files::FollowTrusted;
using files::ForName;
using files::LookAt;
using files::MatchLastComponentCase;
using files::MissingNameError;
using files::NoteNameGone;
using files::NoteNameMade;
using files::PathBuffer;
using files::Reached;
using files::ResolvePath;
using files::Unchangeable;

constexpr int kMaxOpenFiles = 20;  // handles 1..20; 0 is never valid

struct OpenFile {
  fs::NativeFile file = fs::kNoNativeFile;
  std::string path;  // as the caller gave it, for the fault hook
  bool open() const { return file != fs::kNoNativeFile; }
};

// The handles and the hook.
struct DosHandles {
  OpenFile open[kMaxOpenFiles];
  int count = 0;
  FileFaultHook faultHook = nullptr;
};
DosHandles handles;

OpenFile* Lookup(FileHandle handle) {
  if (handle < 1 || handle > kMaxOpenFiles) return nullptr;
  OpenFile& f = handles.open[handle - 1];
  return f.open() ? &f : nullptr;
}

int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (!handles.open[i].open()) return i;
  }
  return -1;
}

std::uint16_t Release(OpenFile& f) {
  std::uint16_t error = fs::Close(f.file);
  f.file = fs::kNoNativeFile;
  f.path.clear();
  --handles.count;
  return error;
}

enum class OpenMode { Create, CreateNew, Open, OpenRead };

// An existing name is opened as it is, unless it is missing: only then is a case variant
// looked for, so that opening a file the program finds under its own name costs no other look.
std::uint16_t OpenExisting(PathBuffer& p, fs::Creation how, fs::NativeFile& file,
                           fs::NameInfo& opened) {
  std::uint16_t error = fs::Open(p.c_str(), how, file, opened);
  if (error != kFileNotFound) return error;
  // Missing, or there as no file (a device, a FIFO, a link to nothing): the exact name wins.
  if (!MatchLastComponentCase(p)) return ForName(error, p);
  return ForName(fs::Open(p.c_str(), how, file, opened), p);
}

std::uint16_t OpenWithMode(OpenMode mode, std::string_view path, FileHandle& handle,
                           String* found = nullptr, ForeignName* foreign = nullptr) {
  handle = kNoFile;
  FileOp op = mode == OpenMode::Create      ? FileOp::Create
              : mode == OpenMode::CreateNew ? FileOp::CreateNew
                                            : FileOp::Open;  // either open
  if (std::uint16_t error = AskFaultHook(op, path)) return error;

  const bool existing = mode == OpenMode::Open || mode == OpenMode::OpenRead;
  PathBuffer p;
  if (std::uint16_t error = existing ? CopyPath(path, p) : ResolvePath(path, p)) return error;
  int slot = FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;
  // A file read from outside is reached only through links the rule lets the run follow, and
  // opened where they lead, meeting no link there.
  PathBuffer shown;
  if (mode == OpenMode::OpenRead) {
    Reached reached;
    if (std::uint16_t error = FollowTrusted(p, reached, foreign, &shown)) return error;
    if (!reached.info.exists()) return MissingNameError(p);
  }

  fs::Creation how = fs::Creation::OpenExisting;
  if (mode == OpenMode::Create) {
    // Check before truncating can touch a read-only file (root would be let through).
    fs::NameInfo info;
    std::uint16_t looked = LookAt(p, info);
    // A link is looked at through: what it leads to is what would be truncated.
    if (looked == kOk && info.kind == fs::NameKind::Link) {
      looked = fs::Inspect(p.c_str(), true, info);
    }
    if (looked == kOk && Unchangeable(info)) return kAccessDenied;
    how = fs::Creation::CreateOrTruncate;
  } else if (mode == OpenMode::CreateNew) {
    how = fs::Creation::CreateNew;
  } else if (mode == OpenMode::OpenRead) {
    how = fs::Creation::OpenForReadingNoLinks;
  }

  fs::NativeFile file;
  fs::NameInfo opened;
  if (mode == OpenMode::OpenRead) {
    if (std::uint16_t error = fs::Open(p.c_str(), how, file, opened)) return ForName(error, p);
  } else if (existing) {
    if (std::uint16_t error = OpenExisting(p, how, file, opened)) return error;
  } else {
    if (std::uint16_t error = fs::Open(p.c_str(), how, file, opened)) return ForName(error, p);
    NoteNameMade(p);
  }

  // Reading needs no write access, so only a directory is refused then.
  if ((mode == OpenMode::Open && Unchangeable(opened)) ||
      (mode == OpenMode::OpenRead && opened.directory())) {
    fs::Close(file);
    return kAccessDenied;
  }

  handles.open[slot].file = file;
  handles.open[slot].path.assign(path.data(), path.size());
  ++handles.count;
  handle = slot + 1;
  if (found != nullptr) {
    const PathBuffer& named = mode == OpenMode::OpenRead ? shown : p;
    *found = named.view();
  }
  return kOk;
}

void ResetDosFiles() {
  CloseAllFiles();
  handles.faultHook = nullptr;
}
const bool registered = (RegisterStateReset(&ResetDosFiles), true);

}  // namespace

std::uint16_t files::AskFaultHook(FileOp op, std::string_view path, std::size_t& count) {
  if (handles.faultHook == nullptr) return kOk;
  return handles.faultHook(op, path, count);
}

std::uint16_t files::AskFaultHook(FileOp op, std::string_view path) {
  std::size_t count = 0;
  return AskFaultHook(op, path, count);
}

// ------------------------------------------------------------------ dos_files.h

void SetFileFaultHook(FileFaultHook hook) { handles.faultHook = hook; }

int OpenFileCount() { return handles.count; }

// The directories held go too: on Windows a directory still open cannot be removed.
void CloseAllFiles() {
  for (OpenFile& f : handles.open) {
    if (f.open()) Release(f);
  }
  ReleaseDirectories();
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

std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle) {
  return OpenWithMode(OpenMode::OpenRead, path, handle);
}

std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle, String& found,
                           ForeignName* foreign) {
  return OpenWithMode(OpenMode::OpenRead, path, handle, &found, foreign);
}

std::uint16_t FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  CheckEnd();  // a long run of reads or writes still ends soon after SIGTERM, cleaning up
  got = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::size_t allowed = count;
  if (std::uint16_t error = AskFaultHook(FileOp::Read, f->path, allowed)) return error;
  return fs::Read(f->file, buffer, allowed < count ? allowed : count, got);
}

std::uint16_t FileWrite(FileHandle handle, const void* buffer, std::size_t count,
                        std::size_t& written) {
  CheckEnd();
  written = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::size_t allowed = count;
  if (std::uint16_t error = AskFaultHook(FileOp::Write, f->path, allowed)) return error;
  if (allowed > count) allowed = count;
  if (std::uint16_t error = fs::Write(f->file, buffer, allowed, written)) return error;
  return written < count ? kDiskWriteError : kOk;
}

std::uint16_t FileSize(FileHandle handle, std::uint64_t& size) {
  size = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Size, f->path)) return error;
  return fs::Size(f->file, size);
}

std::uint16_t FilePosition(FileHandle handle, std::uint64_t& position) {
  position = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Position, f->path)) return error;
  return fs::Position(f->file, position);
}

std::uint16_t FileSeek(FileHandle handle, std::uint64_t position) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Position, f->path)) return error;
  return fs::Seek(f->file, position);
}

std::uint16_t FileStampOf(FileHandle handle, FileStamp& stamp) {
  stamp = FileStamp{};
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Size, f->path)) return error;
  return fs::Stamp(f->file, stamp.size, stamp.modified);
}

std::int64_t FileClockNow() { return fs::ClockNow(); }

// A close that fails still gives the handle back (as close(2) does); the error is returned.
std::uint16_t FileClose(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::uint16_t fault = AskFaultHook(FileOp::Close, f->path);
  std::uint16_t error = Release(*f);
  return fault != kOk ? fault : error;
}

std::uint16_t FileErase(std::string_view path) {
  if (std::uint16_t error = AskFaultHook(FileOp::Erase, path)) return error;
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  fs::NameInfo info;
  if (std::uint16_t error = LookAt(p, info)) return ForName(error, p);
  if (!info.exists()) return MissingNameError(p);
  if (info.directory() || info.readOnly) return kAccessDenied;
  if (std::uint16_t error = fs::Remove(p.c_str())) return ForName(error, p);
  NoteNameGone(p);
  return kOk;
}

// The hook is asked once, with the target's name. A read-only target is refused (5), as it
// could not be erased or overwritten either; so are a directory, a device, a FIFO and a socket.
std::uint16_t FileRename(std::string_view from, std::string_view to) {
  if (std::uint16_t error = AskFaultHook(FileOp::Rename, to)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(from, source)) return error;
  if (std::uint16_t error = ResolvePath(to, target)) return error;
  // The source is looked at only where the rename cannot go ahead without it: a missing source
  // is told before a target that may not be replaced, as a look at it first would tell.
  fs::NameInfo info;
  auto sourceRefusal = [&]() -> std::uint16_t {
    if (std::uint16_t error = LookAt(source, info)) return ForName(error, source);
    return info.exists() ? std::uint16_t{kOk} : MissingNameError(source);
  };
  if (LookAt(target, info) == kOk && Unchangeable(info)) {
    std::uint16_t refusal = sourceRefusal();
    return refusal != kOk ? refusal : std::uint16_t{kAccessDenied};
  }
  if (std::uint16_t error = fs::Rename(source.c_str(), target.c_str())) {
    if (std::uint16_t refusal = sourceRefusal()) return refusal;
    // The source is there: a missing name is about the target's directory.
    return ForName(error, target);
  }
  NoteNameGone(source);
  NoteNameMade(target);
  return kOk;
}

// A second name for an existing file (a hard link); the new name must not exist yet.
std::uint16_t FileLink(std::string_view existing, std::string_view newName) {
  if (std::uint16_t error = AskFaultHook(FileOp::Link, newName)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(existing, source)) return error;
  if (std::uint16_t error = ResolvePath(newName, target)) return error;
  if (std::uint16_t error = fs::Link(source.c_str(), target.c_str())) return ForName(error, source);
  NoteNameMade(target);
  return kOk;
}

bool FileInUse(std::string_view path) {
  PathBuffer p;
  return CopyPath(path, p) == kOk && fs::InUse(p.c_str());
}

std::uint16_t FileTakeAccess(FileHandle handle, std::string_view path) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Access, path)) return error;
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  return fs::TakeAccess(f->file, p.c_str());
}

std::uint16_t FileFlush(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Flush, f->path)) return error;
  return fs::Flush(f->file);
}

std::uint16_t FileHold(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskFaultHook(FileOp::Lock, f->path)) return error;
  std::uint16_t error = fs::TryLock(f->file);
  return error == fs::kLockViolation ? std::uint16_t{kAccessDenied} : error;
}

}  // namespace pc
