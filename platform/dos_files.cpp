// The DOS-style file layer: a small table of handles, DOS error numbers and rules (a read-only
// file is neither opened nor replaced, whoever runs the program), the last component of a path
// matched without regard to case, and the fault hook the scripted machine uses to make any
// operation fail. The host's file system answers through platform/file_system.h.
#include "platform/dos_files.h"

#include <cstring>
#include <string>

#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {

constexpr int kMaxOpenFiles = 20;       // handles 1..20; 0 is never valid
constexpr std::size_t kMaxPath = 4096;  // bytes of a path with its NUL, as Linux takes it

struct OpenFile {
  fs::NativeFile file = fs::kNoNativeFile;
  std::string path;  // as the caller gave it, for the fault hook
  bool open() const { return file != fs::kNoNativeFile; }
};

// The layer's state: the handles and the hook.
struct DosFilesState {
  OpenFile openFiles[kMaxOpenFiles];
  int openCount = 0;
  FileFaultHook faultHook = nullptr;
};
DosFilesState files;

// ------------------------------------------------------------------ paths

// A NUL-terminated copy of a path, with the last component replaced by the one case variant
// that exists when the exact name does not.
struct PathBuffer {
  char text[kMaxPath];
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

// The directory part of a path, without its final slash unless it is the root.
std::size_t DirectoryEnd(const PathBuffer& p) { return p.lastStart - 1 == 0 ? 1 : p.lastStart - 1; }

struct CaseSearch {
  const char* last;
  std::size_t lastLength;
  char best[kMaxPath];
  bool found = false;
};

void ConsiderName(const char* name, void* context) {
  auto& search = *static_cast<CaseSearch*>(context);
  if (std::strlen(name) != search.lastLength ||
      !SameIgnoringAsciiCase(name, search.last, search.lastLength)) {
    return;
  }
  if (!search.found || std::strcmp(name, search.best) < 0) {
    std::memcpy(search.best, name, search.lastLength + 1);
    search.found = true;
  }
}

// As DOS would: when the exact name does not exist but a variant of it differing only in the
// case of ASCII letters does, the variant is used. When several variants exist, the one that
// sorts first byte by byte, so that the choice does not depend on the directory's order.
void MatchLastComponentCase(PathBuffer& p) {
  CaseSearch search;
  search.last = p.text + p.lastStart;
  search.lastLength = p.length - p.lastStart;
  if (search.lastLength == 0) return;
  bool letters = false;
  for (std::size_t i = 0; i < search.lastLength; ++i) {
    letters = letters || IsAsciiLetter(search.last[i]);
  }
  if (!letters) return;

  fs::NameInfo info;
  if (fs::Inspect(p.text, false, info) != kOk) return;  // let the operation report it
  if (info.exists) return;                              // the exact name wins

  bool listed;
  if (p.lastStart == 0) {
    listed = fs::ListDirectory(".", &ConsiderName, &search);
  } else {
    std::size_t end = DirectoryEnd(p);
    char saved = p.text[end];
    p.text[end] = '\0';
    listed = fs::ListDirectory(p.text, &ConsiderName, &search);
    p.text[end] = saved;
  }
  if (listed && search.found) std::memcpy(p.text + p.lastStart, search.best, search.lastLength);
}

std::uint16_t ResolvePath(std::string_view path, PathBuffer& out) {
  std::uint16_t error = CopyPath(path, out);
  if (error == kOk) MatchLastComponentCase(out);
  return error;
}

// A missing name: 2 when the directory the name would be in exists, 3 when one on the way is
// missing.
std::uint16_t MissingNameError(const PathBuffer& p) {
  if (p.lastStart == 0) return kFileNotFound;
  char dir[kMaxPath];
  std::size_t end = DirectoryEnd(p);
  std::memcpy(dir, p.text, end);
  dir[end] = '\0';
  fs::NameInfo info;
  if (fs::Inspect(dir, true, info) == kOk && info.exists && info.directory) return kFileNotFound;
  return kPathNotFound;
}

// A host answer about the name `p`, a missing name told apart from a missing directory.
std::uint16_t ForName(std::uint16_t error, const PathBuffer& p) {
  return error == kFileNotFound ? MissingNameError(p) : error;
}

bool Unchangeable(const fs::NameInfo& info) { return info.directory || info.readOnly; }

// ------------------------------------------------------------------ handles

OpenFile* Lookup(FileHandle handle) {
  if (handle < 1 || handle > kMaxOpenFiles) return nullptr;
  OpenFile& f = files.openFiles[handle - 1];
  return f.open() ? &f : nullptr;
}

int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i) {
    if (!files.openFiles[i].open()) return i;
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
  std::uint16_t error = fs::Close(f.file);
  f.file = fs::kNoNativeFile;
  f.path.clear();
  --files.openCount;
  return error;
}

enum class OpenMode { Create, CreateNew, Open, OpenRead };

std::uint16_t OpenWithMode(OpenMode mode, std::string_view path, FileHandle& handle) {
  handle = kNoFile;
  FileOp op = mode == OpenMode::Create      ? FileOp::Create
              : mode == OpenMode::CreateNew ? FileOp::CreateNew
                                            : FileOp::Open;  // either open
  if (std::uint16_t error = AskHook(op, path)) return error;

  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  int slot = FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;

  fs::Creation how = fs::Creation::OpenExisting;
  if (mode == OpenMode::Create) {
    // Check before truncating can touch a read-only file (root would be let through).
    fs::NameInfo info;
    if (fs::Inspect(p.c_str(), true, info) == kOk && info.exists && Unchangeable(info)) {
      return kAccessDenied;
    }
    how = fs::Creation::CreateOrTruncate;
  } else if (mode == OpenMode::CreateNew) {
    how = fs::Creation::CreateNew;
  } else if (mode == OpenMode::OpenRead) {
    how = fs::Creation::OpenForReading;
  }

  fs::NativeFile file;
  if (std::uint16_t error = fs::Open(p.c_str(), how, file)) return ForName(error, p);

  if (mode == OpenMode::Open || mode == OpenMode::OpenRead) {
    // Reading needs no write access, so only a directory is refused then.
    fs::NameInfo info;
    bool inspected = fs::InspectOpen(file, info) == kOk;
    if (!inspected || (mode == OpenMode::Open ? Unchangeable(info) : info.directory)) {
      fs::Close(file);
      return kAccessDenied;
    }
  }

  files.openFiles[slot].file = file;
  files.openFiles[slot].path.assign(path.data(), path.size());
  ++files.openCount;
  handle = slot + 1;
  return kOk;
}

void ResetDosFiles() {
  CloseAllFiles();
  files.faultHook = nullptr;
}
const bool registered = (RegisterStateReset(&ResetDosFiles), true);

}  // namespace

// ------------------------------------------------------------------ dos_files.h

void SetFileFaultHook(FileFaultHook hook) { files.faultHook = hook; }

int OpenFileCount() { return files.openCount; }

void CloseAllFiles() {
  for (OpenFile& f : files.openFiles) {
    if (f.open()) Release(f);
  }
}

std::uint16_t CheckReplaceable(std::string_view path) {
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  fs::NameInfo info;
  if (std::uint16_t error = fs::Inspect(p.c_str(), true, info)) return error;
  if (!info.exists) {
    std::uint16_t missing = MissingNameError(p);
    if (missing == kFileNotFound) return kOk;
    return missing;
  }
  if (Unchangeable(info)) return kAccessDenied;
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

std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle) {
  return OpenWithMode(OpenMode::OpenRead, path, handle);
}

bool FileFoundName(std::string_view path, String& found) {
  found = path;
  PathBuffer p;
  if (ResolvePath(path, p) != kOk) return false;
  fs::NameInfo info;
  if (fs::Inspect(p.c_str(), true, info) != kOk || !info.exists) return false;
  found = std::string_view(p.text, p.length);
  return true;
}

std::uint16_t FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  CheckEnd();  // a long run of reads or writes still ends soon after SIGTERM, cleaning up
  got = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Read, f->path, count)) return error;
  return fs::Read(f->file, buffer, count, got);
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
  if (std::uint16_t error = fs::Write(f->file, buffer, allowed, written)) return error;
  return written < count ? kDiskWriteError : kOk;
}

std::uint16_t FileSize(FileHandle handle, std::uint64_t& size) {
  size = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Size, f->path)) return error;
  return fs::Size(f->file, size);
}

std::uint16_t FilePosition(FileHandle handle, std::uint64_t& position) {
  position = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Position, f->path)) return error;
  return fs::Position(f->file, position);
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
  fs::NameInfo info;
  if (std::uint16_t error = fs::Inspect(p.c_str(), false, info)) return ForName(error, p);
  if (!info.exists) return MissingNameError(p);
  if (Unchangeable(info)) return kAccessDenied;
  return ForName(fs::Remove(p.c_str()), p);
}

// The hook is asked once, with the target's name. A read-only target is refused (5), as it
// could not be erased or overwritten either.
std::uint16_t FileRename(std::string_view from, std::string_view to) {
  if (std::uint16_t error = AskHook(FileOp::Rename, to)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(from, source)) return error;
  if (std::uint16_t error = ResolvePath(to, target)) return error;
  fs::NameInfo info;
  if (std::uint16_t error = fs::Inspect(source.c_str(), false, info)) {
    return ForName(error, source);
  }
  if (!info.exists) return MissingNameError(source);
  if (fs::Inspect(target.c_str(), false, info) == kOk && info.exists && Unchangeable(info)) {
    return kAccessDenied;
  }
  // A missing name here is about the target's directory (the source was just seen).
  return ForName(fs::Rename(source.c_str(), target.c_str()), target);
}

// A second name for an existing file (a hard link); the new name must not exist yet.
std::uint16_t FileLink(std::string_view existing, std::string_view newName) {
  if (std::uint16_t error = AskHook(FileOp::Link, newName)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(existing, source)) return error;
  if (std::uint16_t error = ResolvePath(newName, target)) return error;
  return ForName(fs::Link(source.c_str(), target.c_str()), source);
}

}  // namespace pc
