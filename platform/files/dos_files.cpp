// The DOS-style file layer: a small table of handles, DOS error numbers and rules (a read-only
// file is neither opened nor replaced, whoever runs the program), the last component of a path
// matched without regard to case, and the fault hook the scripted machine uses to make any
// operation fail. The host's file system answers through file_system.h; waits and long runs of
// reads and writes heed the run-time's pending break and end (machine.h).
#include "platform/files/dos_files.h"

#include <cstring>
#include <string>

#include "platform/files/ascii_case.h"
#include "platform/files/file_paths.h"
#include "platform/files/file_system.h"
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

constexpr int kMaxHeldDirectories = 8;

// A directory this process holds: the directory, open, and its lock.
struct HeldDirectory {
  fs::NativeFile directory = fs::kNoNativeFile;
  fs::NativeFile lock = fs::kNoNativeFile;
  std::string path;  // as DirectoryOf gave it
};

// A directory's names as this process listed them, with its own changes since (see
// KeepDirectoryListings). A directory of more names than fit is listed each time instead.
constexpr int kMaxKeptListings = 4;
constexpr std::size_t kKeptNamesRoom = 16 * 1024;
struct KeptListing {
  bool used = false;
  bool complete = false;  // false: more names than fit, so the directory is listed each time
  std::string directory;  // as DirectoryOf gives it
  std::size_t namesLength = 0;
  char names[kKeptNamesRoom];  // each name followed by its NUL
};

// The layer's state: the handles, the hook, the directories this process holds, and the
// listings it keeps.
struct DosFilesState {
  OpenFile openFiles[kMaxOpenFiles];
  int openCount = 0;
  FileFaultHook faultHook = nullptr;
  HeldDirectory heldDirectories[kMaxHeldDirectories];
  int heldCount = 0;
  bool keepListings = false;
  KeptListing kept[kMaxKeptListings];
};
DosFilesState files;

// ------------------------------------------------------------------ paths

// A NUL-terminated copy of a path, with the last component replaced by the one case variant
// that exists when the exact name does not; and what the name was found to be, where the case
// match looked at it, so that the operation does not look again.
struct PathBuffer {
  char text[kMaxPath];
  std::size_t length = 0;
  std::size_t lastStart = 0;  // index of the last component
  bool looked = false;        // `info` is the name's, its links not followed
  fs::NameInfo info;
  const char* c_str() const { return text; }
};

// Copies `path` into `out`. Gives 0, or the DOS error for a name that cannot be one.
std::uint16_t CopyPath(std::string_view path, PathBuffer& out) {
  if (path.empty()) return kFileNotFound;
  if (path.size() >= sizeof out.text) return kPathNotFound;
  if (std::memchr(path.data(), '\0', path.size()) != nullptr) return kFileNotFound;
  std::memcpy(out.text, path.data(), path.size());
  out.text[path.size()] = '\0';
  out.length = path.size();
  out.lastStart = DirectoryPartLength(path);
  out.looked = false;
  return kOk;
}

// The directory part of a path as the host names the directory: without its final separator,
// unless what is left would be the root or a drive ("/", "C:\\"); a drive alone ("C:") whole.
std::size_t DirectoryEnd(const PathBuffer& p) {
  std::size_t end = p.lastStart;
  if (!IsPathSeparator(p.text[end - 1])) return end;
  std::string_view rest(p.text, end - 1);
  return rest.empty() || DirectoryPartLength(rest) == rest.size() ? end : end - 1;
}

// The directory part of `p` as the host names it ("." for a bare name), NUL-terminated.
void DirectoryOf(const PathBuffer& p, char (&out)[kMaxPath]) {
  if (p.lastStart == 0) {
    std::memcpy(out, ".", 2);
    return;
  }
  std::size_t end = DirectoryEnd(p);
  std::memcpy(out, p.text, end);
  out[end] = '\0';
}

// ------------------------------------------------------------------ kept listings

KeptListing* SlotOf(std::string_view directory) {
  for (KeptListing& k : files.kept) {
    if (k.used && k.directory == directory) return &k;
  }
  return nullptr;
}

KeptListing* KeptListingOf(std::string_view directory) {
  KeptListing* k = SlotOf(directory);
  return k != nullptr && k->complete ? k : nullptr;
}

void ForgetListing(KeptListing& k) {
  k.used = false;
  k.complete = false;
  k.directory.clear();
  k.namesLength = 0;
}

void ForgetListingOf(std::string_view directory) {
  if (KeptListing* k = SlotOf(directory)) ForgetListing(*k);
}

void ForgetEveryListing() {
  for (KeptListing& k : files.kept) ForgetListing(k);
}

// Adds a name; a listing the name does not fit is given up, and the directory listed each time.
void KeepName(KeptListing& k, std::string_view name) {
  if (!k.complete) return;
  if (kKeptNamesRoom - k.namesLength < name.size() + 1) {
    k.complete = false;
    k.namesLength = 0;
    return;
  }
  std::memcpy(k.names + k.namesLength, name.data(), name.size());
  k.names[k.namesLength + name.size()] = '\0';
  k.namesLength += name.size() + 1;
}

void KeepListedName(const char* name, void* context) {
  KeepName(*static_cast<KeptListing*>(context), name);
}

// Each kept name in turn, as the host listed it.
template <typename Visit>
void ForEachKeptName(const KeptListing& k, Visit visit) {
  for (std::size_t at = 0; at < k.namesLength;) {
    const char* name = k.names + at;
    visit(name);
    at += std::strlen(name) + 1;
  }
}

// The directory listed and kept, while listings are kept; nullptr when they are not, when the
// directory cannot be read or when its names do not fit.
KeptListing* ListAndKeep(const char* directory) {
  if (!files.keepListings) return nullptr;
  if (KeptListing* k = SlotOf(directory)) return k->complete ? k : nullptr;
  for (KeptListing& k : files.kept) {
    if (k.used) continue;
    k.used = true;
    k.complete = true;
    k.directory = directory;
    k.namesLength = 0;
    if (!fs::ListDirectory(directory, &KeepListedName, &k)) {
      ForgetListing(k);  // unreadable now: asked again next time
      return nullptr;
    }
    return k.complete ? &k : nullptr;
  }
  return nullptr;
}

// Calls `visit` with each name of the directory: from its kept listing, or from the host.
bool ListNames(const char* directory, fs::NameVisitor visit, void* context) {
  if (const KeptListing* k = ListAndKeep(directory)) {
    ForEachKeptName(*k, [&](const char* name) { visit(name, context); });
    return true;
  }
  return fs::ListDirectory(directory, visit, context);
}

// The kept listing of the directory `p` is in, if there is one.
KeptListing* KeptListingBeside(const PathBuffer& p) {
  char directory[kMaxPath];
  DirectoryOf(p, directory);
  return KeptListingOf(directory);
}

// The program's own changes, so that a kept listing stays what the directory holds.
void NoteNameMade(const PathBuffer& p) {
  KeptListing* k = KeptListingBeside(p);
  if (k == nullptr) return;
  const char* made = p.text + p.lastStart;
  bool listed = false;
  ForEachKeptName(*k, [&](const char* name) { listed = listed || std::strcmp(name, made) == 0; });
  if (!listed) KeepName(*k, made);
}

void NoteNameGone(const PathBuffer& p) {
  KeptListing* k = KeptListingBeside(p);
  if (k == nullptr) return;
  const char* gone = p.text + p.lastStart;
  for (std::size_t at = 0; at < k->namesLength;) {
    std::size_t size = std::strlen(k->names + at) + 1;
    if (std::strcmp(k->names + at, gone) == 0) {
      std::memmove(k->names + at, k->names + at + size, k->namesLength - at - size);
      k->namesLength -= size;
      return;
    }
    at += size;
  }
}

// ------------------------------------------------------------------ case

struct CaseSearch {
  const char* last;
  std::size_t lastLength;
  char best[kMaxPath];
  bool exact = false;  // the name itself was listed
  bool found = false;
};

void ConsiderName(const char* name, void* context) {
  auto& search = *static_cast<CaseSearch*>(context);
  if (!SameIgnoringAsciiCase(name, std::string_view(search.last, search.lastLength))) return;
  if (std::memcmp(name, search.last, search.lastLength) == 0) search.exact = true;
  if (!search.found || std::strcmp(name, search.best) < 0) {
    std::memcpy(search.best, name, search.lastLength + 1);
    search.found = true;
  }
}

// As DOS would: when the exact name does not exist but a variant of it differing only in the
// case of ASCII letters does, the variant is used (true then). When several variants exist, the
// one that sorts first byte by byte, so that the choice does not depend on the directory's
// order. A directory whose listing is kept is asked nothing: the listing tells.
bool MatchLastComponentCase(PathBuffer& p) {
  CaseSearch search;
  search.last = p.text + p.lastStart;
  search.lastLength = p.length - p.lastStart;
  if (search.lastLength == 0) return false;
  bool letters = false;
  for (std::size_t i = 0; i < search.lastLength; ++i) {
    letters = letters || IsAsciiLetter(search.last[i]);
  }
  if (!letters) return false;

  // A host that matches names without regard to case (Windows) has found any variant itself:
  // a kept listing has nothing to add there.
  if (files.keepListings && kNativePathStyle == PathStyle::Windows) return false;
  char directory[kMaxPath];
  DirectoryOf(p, directory);
  // With listings kept, the listing (made now or before) tells whether the name is there too.
  if (const KeptListing* k = ListAndKeep(directory)) {
    ForEachKeptName(*k, [&](const char* name) { ConsiderName(name, &search); });
  } else {
    if (fs::Inspect(p.text, false, p.info) != kOk) return false;  // let the operation report it
    p.looked = true;
    if (p.info.exists()) return false;  // the exact name wins
    if (!ListNames(directory, &ConsiderName, &search)) return false;
  }
  if (search.exact || !search.found) return false;
  std::memcpy(p.text + p.lastStart, search.best, search.lastLength);
  p.looked = false;  // what was looked at was the name as given, not the variant
  return true;
}

std::uint16_t ResolvePath(std::string_view path, PathBuffer& out) {
  std::uint16_t error = CopyPath(path, out);
  if (error == kOk) MatchLastComponentCase(out);
  return error;
}

// What the name of `p` is, its links not followed: as the case match found it, or looked at now.
std::uint16_t LookAt(PathBuffer& p, fs::NameInfo& info) {
  if (!p.looked) {
    if (std::uint16_t error = fs::Inspect(p.c_str(), false, p.info)) return error;
    p.looked = true;
  }
  info = p.info;
  return kOk;
}

// A missing name: 2 when the directory the name would be in exists, 3 when one on the way is
// missing.
std::uint16_t MissingNameError(const PathBuffer& p) {
  if (p.lastStart == 0) return kFileNotFound;
  char dir[kMaxPath];
  DirectoryOf(p, dir);
  fs::NameInfo info;
  if (fs::Inspect(dir, true, info) == kOk && info.directory()) return kFileNotFound;
  return kPathNotFound;
}

// A host answer about the name `p`, a missing name told apart from a missing directory.
std::uint16_t ForName(std::uint16_t error, const PathBuffer& p) {
  return error == kFileNotFound ? MissingNameError(p) : error;
}

// Never written or replaced: a directory, a read-only file, and what is no file at all (a device
// a FIFO, a socket), which a rename would put an ordinary file in place of.
bool Unchangeable(const fs::NameInfo& info) {
  return info.kind == fs::NameKind::Directory || info.kind == fs::NameKind::Special ||
         info.readOnly;
}

// A name no file can have where the host names files so: a device (CON, COM1 on Windows) or a
// character Windows allows in no name.
bool NamesNoFile(std::string_view path) { return IsDeviceName(path) || HasReservedCharacter(path); }

// Follows the symbolic links at the end of `p` as a write to it would, leaving `p` at the name
// written and `info` at what that is. Only links made by the user who runs the program or by
// root are followed: another user's link could send a root run's file anywhere. 5 (`why`
// UntrustedLink) at any other link of the chain; 3 for a loop or more than 16 links.
std::uint16_t FollowTrustedLinks(PathBuffer& p, fs::NameInfo& info, ReplaceRefusal& why,
                                 bool* followed = nullptr) {
  constexpr int kMaxLinks = 16;
  why = ReplaceRefusal::None;
  for (int links = 0;; ++links) {
    if (NamesNoFile(std::string_view(p.text, p.length))) {
      why = ReplaceRefusal::NotAFile;
      return kAccessDenied;
    }
    if (std::uint16_t error = LookAt(p, info)) return ForName(error, p);
    if (info.kind != fs::NameKind::Link) return kOk;
    bool trusted = false;
    if (std::uint16_t error = fs::TrustedOwner(p.c_str(), trusted)) return ForName(error, p);
    if (!trusted) {
      why = ReplaceRefusal::UntrustedLink;
      return kAccessDenied;
    }
    if (links == kMaxLinks) return kPathNotFound;  // a loop, or a chain no one means
    char target[kMaxPath];
    std::size_t length = 0;
    if (std::uint16_t error = fs::ReadLink(p.c_str(), target, sizeof target, length)) {
      return ForName(error, p);
    }
    if (length == 0) {  // no link any more: looked at again
      p.looked = false;
      continue;
    }
    // A link's target is taken as it is written: only the name given is matched by case.
    if (std::uint16_t error = CopyPath(std::string_view(target, length), p)) return error;
    if (followed != nullptr) *followed = true;
  }
}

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
                           String* found = nullptr) {
  handle = kNoFile;
  FileOp op = mode == OpenMode::Create      ? FileOp::Create
              : mode == OpenMode::CreateNew ? FileOp::CreateNew
                                            : FileOp::Open;  // either open
  if (std::uint16_t error = AskHook(op, path)) return error;

  const bool existing = mode == OpenMode::Open || mode == OpenMode::OpenRead;
  PathBuffer p;
  if (std::uint16_t error = existing ? CopyPath(path, p) : ResolvePath(path, p)) return error;
  int slot = FreeSlot();
  if (slot < 0) return kTooManyOpenFiles;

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
    how = fs::Creation::OpenForReading;
  }

  fs::NativeFile file;
  fs::NameInfo opened;
  if (existing) {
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

  files.openFiles[slot].file = file;
  files.openFiles[slot].path.assign(path.data(), path.size());
  ++files.openCount;
  handle = slot + 1;
  if (found != nullptr) *found = std::string_view(p.text, p.length);
  return kOk;
}

// The same for a path as the program gives it; an error for a path the host cannot take.
std::uint16_t DirectoryOf(std::string_view path, char (&out)[kMaxPath]) {
  PathBuffer p;
  if (std::uint16_t error = CopyPath(path, p)) return error;
  DirectoryOf(p, out);
  return kOk;
}

// The directory `path` is in, opened; 3 when it is missing.
std::uint16_t OpenDirectoryOf(std::string_view path, fs::NativeFile& dir) {
  char directory[kMaxPath];
  if (std::uint16_t error = DirectoryOf(path, directory)) return error;
  std::uint16_t error = fs::OpenDirectory(directory, dir);
  return error == kFileNotFound ? std::uint16_t{kPathNotFound} : error;
}

void ReleaseHeldDirectories() {
  for (int i = 0; i < files.heldCount; ++i) {
    fs::UnlockDirectory(files.heldDirectories[i].directory, files.heldDirectories[i].lock);
    fs::Close(files.heldDirectories[i].directory);
  }
  files.heldCount = 0;
  // With the holds ends the knowledge that no other run changes what was listed.
  ForgetEveryListing();
}

void ResetDosFiles() {
  CloseAllFiles();
  files.faultHook = nullptr;
  files.keepListings = false;
}
const bool registered = (RegisterStateReset(&ResetDosFiles), true);

}  // namespace

// ------------------------------------------------------------------ dos_files.h

void SetFileFaultHook(FileFaultHook hook) { files.faultHook = hook; }

int OpenFileCount() { return files.openCount; }

// The directories held go too: on Windows a directory still open cannot be removed.
void CloseAllFiles() {
  for (OpenFile& f : files.openFiles) {
    if (f.open()) Release(f);
  }
  ReleaseHeldDirectories();
}

std::uint16_t CheckReplaceable(std::string_view path, ReplaceRefusal* why, String* finalName) {
  ReplaceRefusal refusal = ReplaceRefusal::None;
  if (why == nullptr) why = &refusal;
  *why = ReplaceRefusal::None;
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  fs::NameInfo info;
  bool followed = false;
  if (std::uint16_t error = FollowTrustedLinks(p, info, *why, &followed)) return error;
  if (finalName != nullptr) {
    if (p.length > String::capacity()) return kPathNotFound;  // as FileFinalName tells it
    *finalName = std::string_view(p.text, p.length);
    // The name links lead to is checked as a name of its own, as a check of it alone would.
    if (followed) return CheckReplaceable(*finalName, why);
  }
  switch (info.kind) {
    case fs::NameKind::None:
      if (MissingNameError(p) == kFileNotFound) return kOk;
      *why = ReplaceRefusal::MissingDirectory;
      return kPathNotFound;
    case fs::NameKind::Directory:
      *why = ReplaceRefusal::Directory;
      return kAccessDenied;
    case fs::NameKind::Special:
      *why = ReplaceRefusal::NotAFile;
      return kAccessDenied;
    case fs::NameKind::File:
    case fs::NameKind::Link:
      break;
  }
  if (info.readOnly) {
    *why = ReplaceRefusal::ReadOnly;
    return kAccessDenied;
  }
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

std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle, String& found) {
  return OpenWithMode(OpenMode::OpenRead, path, handle, &found);
}

bool FileFoundName(std::string_view path, String& found) {
  found = path;
  PathBuffer p;
  if (ResolvePath(path, p) != kOk) return false;
  // What the case match saw holds unless it is a link, which is looked at through.
  fs::NameInfo info = p.info;
  if (!p.looked || info.kind == fs::NameKind::Link) {
    if (fs::Inspect(p.c_str(), true, info) != kOk) return false;
  }
  if (!info.exists()) return false;
  found = std::string_view(p.text, p.length);
  return true;
}

std::uint16_t FileRead(FileHandle handle, void* buffer, std::size_t count, std::size_t& got) {
  CheckEnd();  // a long run of reads or writes still ends soon after SIGTERM, cleaning up
  got = 0;
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  std::size_t allowed = count;
  if (std::uint16_t error = AskHook(FileOp::Read, f->path, allowed)) return error;
  return fs::Read(f->file, buffer, allowed < count ? allowed : count, got);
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

std::uint16_t FileSeek(FileHandle handle, std::uint64_t position) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Position, f->path)) return error;
  return fs::Seek(f->file, position);
}

std::uint16_t FileStampOf(FileHandle handle, FileStamp& stamp) {
  stamp = FileStamp{};
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Size, f->path)) return error;
  return fs::Stamp(f->file, stamp.size, stamp.modified);
}

std::int64_t FileClockNow() { return fs::ClockNow(); }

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
  if (std::uint16_t error = AskHook(FileOp::Rename, to)) return error;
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
  if (std::uint16_t error = AskHook(FileOp::Link, newName)) return error;
  PathBuffer source, target;
  if (std::uint16_t error = ResolvePath(existing, source)) return error;
  if (std::uint16_t error = ResolvePath(newName, target)) return error;
  if (std::uint16_t error = fs::Link(source.c_str(), target.c_str())) return ForName(error, source);
  NoteNameMade(target);
  return kOk;
}

// ------------------------------------------------------------------ replacing files (pc.h)

std::uint16_t FileFinalName(std::string_view path, String& name) {
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  fs::NameInfo info;
  ReplaceRefusal why;
  if (std::uint16_t error = FollowTrustedLinks(p, info, why)) return error;
  if (p.length > String::capacity()) return kPathNotFound;
  name = std::string_view(p.text, p.length);
  return kOk;
}

std::uint16_t FileOwnerName(std::string_view path, String& name) {
  name.clear();
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  char owner[fs::kMaxOwnerName + 1];
  if (std::uint16_t error = fs::OwnerName(p.c_str(), owner, sizeof owner)) return ForName(error, p);
  name = owner;
  return kOk;
}

bool FileInUse(std::string_view path) {
  PathBuffer p;
  return CopyPath(path, p) == kOk && fs::InUse(p.c_str());
}

std::uint16_t FileTakeAccess(FileHandle handle, std::string_view path) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Access, path)) return error;
  PathBuffer p;
  if (std::uint16_t error = ResolvePath(path, p)) return error;
  return fs::TakeAccess(f->file, p.c_str());
}

std::uint16_t FileFlush(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Flush, f->path)) return error;
  return fs::Flush(f->file);
}

std::uint16_t FileFlushDirectory(std::string_view path) {
  if (std::uint16_t error = AskHook(FileOp::Flush, path)) return error;
  char directory[kMaxPath];
  if (std::uint16_t error = DirectoryOf(path, directory)) return error;
  for (int i = 0; i < files.heldCount; ++i) {
    if (files.heldDirectories[i].path == directory) {
      return fs::Flush(files.heldDirectories[i].directory);  // open already
    }
  }
  fs::NativeFile dir;
  if (std::uint16_t error = OpenDirectoryOf(path, dir)) return error;
  std::uint16_t error = fs::Flush(dir);
  fs::Close(dir);
  return error;
}

std::uint16_t FileHold(FileHandle handle) {
  OpenFile* f = Lookup(handle);
  if (f == nullptr) return kInvalidHandle;
  if (std::uint16_t error = AskHook(FileOp::Lock, f->path)) return error;
  std::uint16_t error = fs::TryLock(f->file);
  return error == fs::kLockViolation ? std::uint16_t{kAccessDenied} : error;
}

std::uint16_t DirectoryHold(std::string_view path, std::uint16_t milliseconds) {
  constexpr std::uint16_t kStep = 20;  // a run holds it for milliseconds
  if (std::uint16_t error = AskHook(FileOp::Lock, path)) return error;
  char directory[kMaxPath];
  if (std::uint16_t error = DirectoryOf(path, directory)) return error;
  // Held already under this name: nothing to open (another name of it is found below).
  for (int i = 0; i < files.heldCount; ++i) {
    if (files.heldDirectories[i].path == directory) return kOk;
  }
  fs::NativeFile dir;
  if (std::uint16_t error = OpenDirectoryOf(path, dir)) {
    // A directory the user may write to but not read cannot be held: go on unheld, as before.
    return error == kAccessDenied ? std::uint16_t{kOk} : error;
  }
  // Once per process: a second lock of its own would wait for the first for ever.
  for (int i = 0; i < files.heldCount; ++i) {
    if (fs::SameFile(files.heldDirectories[i].directory, dir)) {
      fs::Close(dir);
      return kOk;
    }
  }
  if (files.heldCount == kMaxHeldDirectories) {
    fs::Close(dir);
    return kTooManyOpenFiles;
  }
  fs::NativeFile lock = fs::kNoNativeFile;
  bool lockFileFound = false;
  std::uint32_t waited = 0;
  for (;; waited += kStep) {
    std::uint16_t error = fs::LockDirectory(dir, lock, &lockFileFound);
    if (error == kOk) break;
    if (error != fs::kLockViolation || waited >= milliseconds) {
      fs::Close(dir);
      return error == fs::kLockViolation ? std::uint16_t{kAccessDenied} : error;
    }
    Delay(kStep);
    // Ctrl-C and SIGTERM still end a run that waits.
    if (BreakPending() || EndPending() != 0) {
      fs::Close(dir);
      CheckEnd();
      CheckBreak();
      return kAccessDenied;
    }
  }
  // A listing kept from before holds only when no other run can have been at work since: none
  // held the lock meanwhile (the hold did not wait) and none ended without letting go (it found
  // no lock file left). Else, and without a lock to hold, the directory is listed again.
  if (waited > 0 || lockFileFound || lock == fs::kNoNativeFile) ForgetListingOf(directory);
  files.heldDirectories[files.heldCount++] = HeldDirectory{dir, lock, directory};
  // Its lock file goes however the run ends through the run-time.
  AddExitHandler(&ReleaseHeldDirectories);
  return kOk;
}

void ReleaseDirectories() { ReleaseHeldDirectories(); }

namespace {
struct NameVisit {
  NameVisitor visit;
  void* context;
};
void VisitName(const char* name, void* context) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return;
  auto& v = *static_cast<NameVisit*>(context);
  v.visit(name, v.context);
}
}  // namespace

std::uint16_t FileNamesBeside(std::string_view path, NameVisitor visit, void* context) {
  char directory[kMaxPath];
  if (std::uint16_t error = DirectoryOf(path, directory)) return error;
  NameVisit v{visit, context};
  return ListNames(directory, &VisitName, &v) ? kOk : kPathNotFound;
}

void KeepDirectoryListings() { files.keepListings = true; }

std::uint16_t CurrentDirectory(String& path) {
  path.clear();
  char directory[kMaxPath];
  if (std::uint16_t error = fs::CurrentDirectory(directory, sizeof directory)) return error;
  std::string_view found(directory);
  if (found.size() > String::capacity()) return kPathNotFound;
  path = found;
  return kOk;
}

}  // namespace pc
