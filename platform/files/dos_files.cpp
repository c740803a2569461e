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
// The directories of a path as the rule for links walked them (no link among them, or where
// those it followed lead): kept with the listings, so that a short run walks each once.
constexpr int kMaxWalkedDirectories = 4;
struct WalkedDirectory {
  std::string given;    // the directory part of a path, as written
  std::string reached;  // what the walk made of it
  std::size_t root = 0;
  bool followed = false;  // a link among them: `reached` is where it leads
};

struct DosFilesState {
  OpenFile openFiles[kMaxOpenFiles];
  int openCount = 0;
  FileFaultHook faultHook = nullptr;
  HeldDirectory heldDirectories[kMaxHeldDirectories];
  int heldCount = 0;
  bool keepListings = false;
  KeptListing kept[kMaxKeptListings];
  WalkedDirectory walked[kMaxWalkedDirectories];
  int nextWalked = 0;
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
  for (WalkedDirectory& w : files.walked) w = WalkedDirectory{};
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

// ------------------------------------------------------------------ the rule for links

// What the walk of a path reached.
struct Reached {
  fs::NameInfo info;              // the name at its end, no link (None: there is no such name)
  bool followed = false;          // a link was followed: the path is now the one the links lead to
  bool notAFile = false;          // refused (5): a name no file can have
  bool untrusted = false;         // refused (5): another user's link, named in `foreign`
  bool missingDirectory = false;  // 3: a directory on the way is missing or is no directory
};

// The text of a walk so far: the directories reached, none of them a link.
struct WalkedPath {
  char text[kMaxPath];
  std::size_t length = 0;
  std::size_t root = 0;  // the root it began with, which ".." does not go above
  std::string_view view() const { return std::string_view(text, length); }
};

// Room for `name` after the walked path, with a separator where one is needed (none after the
// root or after a drive alone).
bool StepInto(WalkedPath& w, std::string_view name) {
  bool separate = w.length > 0 && !IsPathSeparator(w.text[w.length - 1]) &&
                  !(w.length == w.root && w.text[w.length - 1] == ':');
  if (w.length + (separate ? 1 : 0) + name.size() >= kMaxPath) return false;
  if (separate) w.text[w.length++] = PathSeparator();
  std::memcpy(w.text + w.length, name.data(), name.size());
  w.length += name.size();
  return true;
}

// ".." after the directories walked: up one, unless at the root (where it stays) or where the
// walk has no directory of its own to leave (a relative path, a drive alone: kept).
bool StepUp(WalkedPath& w) {
  std::string_view last = w.view().substr(w.root);
  while (!last.empty() && IsPathSeparator(last.back())) last.remove_suffix(1);
  std::size_t cut = DirectoryPartLength(last);
  std::string_view name = last.substr(cut);
  if (!name.empty() && name != "..") {
    w.length = w.root + cut;
    // No separator left at the end but the root's.
    while (w.length > w.root && IsPathSeparator(w.text[w.length - 1])) --w.length;
    return true;
  }
  if (w.root > 0 && IsPathSeparator(w.text[w.root - 1])) return true;  // the root's parent
  return StepInto(w, "..");
}

// The components still to walk, at the end of a buffer so that a link's target goes in front.
struct PendingPath {
  char text[kMaxPath];
  std::size_t start = kMaxPath;  // text[start, kMaxPath) is pending
  int linked = 0;                // how many leading components came from links' targets
  std::string_view view() const { return std::string_view(text + start, kMaxPath - start); }
};

int ComponentCount(std::string_view path) {
  int count = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!IsPathSeparator(path[i]) && (i == 0 || IsPathSeparator(path[i - 1]))) ++count;
  }
  return count;
}

// Puts `front` and a separator before what is pending.
bool PutInFront(PendingPath& pending, std::string_view front) {
  std::size_t needed = front.size() + 1;
  if (needed > pending.start) return false;
  pending.start -= needed;
  std::memcpy(pending.text + pending.start, front.data(), front.size());
  pending.text[pending.start + front.size()] = PathSeparator();
  pending.linked += ComponentCount(front);
  return true;
}

// The next component, taken off what is pending; empty when none is left. `last` tells whether
// another follows, `fromLink` whether it came from a link's target.
std::string_view TakeComponent(PendingPath& pending, bool& last, bool& fromLink) {
  std::string_view rest = pending.view();
  std::size_t begin = 0;
  while (begin < rest.size() && IsPathSeparator(rest[begin])) ++begin;
  std::size_t end = begin;
  while (end < rest.size() && !IsPathSeparator(rest[end])) ++end;
  std::string_view name = rest.substr(begin, end - begin);
  pending.start += end;
  last = ComponentCount(pending.view()) == 0;
  fromLink = !name.empty() && pending.linked > 0;
  if (fromLink) --pending.linked;
  return name;
}

// Keeps what the walk made of the directories of a path, while listings are kept.
void NoteWalked(std::string_view given, const WalkedPath& walked, bool followed) {
  if (!files.keepListings || given.empty()) return;
  for (const WalkedDirectory& w : files.walked) {
    if (w.given == given) return;
  }
  WalkedDirectory& w = files.walked[files.nextWalked];
  files.nextWalked = (files.nextWalked + 1) % kMaxWalkedDirectories;
  w.given.assign(given.data(), given.size());
  w.reached.assign(walked.text, walked.length);
  w.root = walked.root;
  w.followed = followed;
}

// Walks `p` component by component as the host resolves it, following each symbolic link on
// the way (among the directories as at the end) and leaving `p` at the name reached. The one
// place the rule for links is kept: only a link made by the user who runs the program or by root
// is followed, since another user's could send a root run's reads and writes anywhere; at any
// other the walk stops with 5 and the link and its owner in `foreign`. 3 for a directory on the
// way that is missing or no directory, and for a loop (more than 16 links). A path without links
// stays as written; one with links becomes the path they lead to, no link in it. The name at the
// end of `p` as given, when missing, is matched by case as every call matches it.
std::uint16_t FollowTrusted(PathBuffer& p, Reached& reached, ForeignName* foreign = nullptr,
                            PathBuffer* asGiven = nullptr) {
  constexpr int kMaxLinks = 16;
  reached = Reached{};
  if (asGiven != nullptr) *asGiven = p;
  if (NamesNoFile(std::string_view(p.text, p.length))) {
    reached.notAFile = true;
    return kAccessDenied;
  }
  WalkedPath walked;
  PendingPath pending;
  const std::string_view given(p.text, p.length);
  const std::string_view givenDirectory = given.substr(0, p.lastStart);
  const bool endsInName = p.lastStart < p.length;
  walked.root = RootLengthOf(kNativePathStyle, given);
  std::memcpy(walked.text, p.text, walked.root);
  walked.length = walked.root;
  std::string_view rest = given.substr(walked.root);
  // Directories this run walked already: from where that walk reached, the name alone.
  for (const WalkedDirectory& w : files.walked) {
    if (!files.keepListings || !endsInName || w.given.empty() || w.given != givenDirectory) {
      continue;
    }
    std::memcpy(walked.text, w.reached.data(), w.reached.size());
    walked.length = w.reached.size();
    walked.root = w.root;
    rest = given.substr(p.lastStart);
    reached.followed = w.followed;
    break;
  }
  pending.start = kMaxPath - rest.size();
  std::memcpy(pending.text + pending.start, rest.data(), rest.size());
  bool atName = false;  // the walk ended at a name of its own, not at a directory ("x/..")
  int links = 0;
  for (;;) {
    bool last = false, fromLink = false;
    std::string_view name = TakeComponent(pending, last, fromLink);
    if (name.empty()) break;
    atName = false;
    if (name == ".") continue;
    if (name == "..") {
      if (!StepUp(walked)) return kPathNotFound;
      continue;
    }
    const std::size_t before = walked.length;
    if (last && !fromLink && endsInName) NoteWalked(givenDirectory, walked, reached.followed);
    if (!StepInto(walked, name)) return kPathNotFound;
    PathBuffer here;
    if (std::uint16_t error = CopyPath(walked.view(), here)) return error;
    fs::NameInfo info;
    if (std::uint16_t error = fs::Inspect(here.c_str(), false, info)) return ForName(error, here);
    if (!info.exists() && last && !fromLink && endsInName && MatchLastComponentCase(here)) {
      // A case variant of the name given: the name from here on.
      std::memcpy(walked.text + walked.length - name.size(), here.text + here.lastStart,
                  name.size());
      std::memcpy(p.text + p.lastStart, here.text + here.lastStart, name.size());
      if (asGiven != nullptr) *asGiven = p;
      if (std::uint16_t error = fs::Inspect(here.c_str(), false, info)) return ForName(error, here);
    }
    if (info.kind == fs::NameKind::Link) {
      bool trusted = false;
      if (std::uint16_t error = fs::TrustedOwner(here.c_str(), trusted)) {
        return ForName(error, here);
      }
      if (!trusted) {
        reached.untrusted = true;
        if (foreign != nullptr) {
          foreign->path = walked.view();
          char owner[fs::kMaxOwnerName + 1];
          fs::OwnerName(here.c_str(), owner, sizeof owner);
          foreign->owner = owner;
        }
        return kAccessDenied;
      }
      if (++links > kMaxLinks) return kPathNotFound;  // a loop, or a chain no one means
      char target[kMaxPath];
      std::size_t length = 0;
      if (std::uint16_t error = fs::ReadLink(here.c_str(), target, sizeof target, length)) {
        return ForName(error, here);
      }
      walked.length = before;
      if (length == 0) {  // no link any more: looked at again
        if (!PutInFront(pending, name)) return kPathNotFound;
        if (!fromLink) --pending.linked;  // still the name as given
        continue;
      }
      // The target, joined to the link's directory already, is walked from its own root.
      std::string_view to(target, length);
      std::size_t root = RootLengthOf(kNativePathStyle, to);
      if (root > 0) {
        std::memcpy(walked.text, target, root);
        walked.length = walked.root = root;
      } else {
        walked.length = 0;
        walked.root = 0;
      }
      if (!PutInFront(pending, to.substr(root))) return kPathNotFound;
      reached.followed = true;
      if (last && NamesNoFile(to)) {
        reached.notAFile = true;
        return kAccessDenied;
      }
      continue;
    }
    if (last) {
      reached.info = info;
      atName = true;
      break;
    }
    // Only a directory is walked into; a missing one, or a file, ends the path there.
    if (!info.directory()) {
      reached.missingDirectory = true;
      return kPathNotFound;
    }
  }
  if (!atName) {
    // The path names a directory ("/", "x/..", "."): what that is, looked at now.
    PathBuffer here;
    if (std::uint16_t error = CopyPath(walked.length > 0 ? walked.view() : ".", here)) {
      return error;
    }
    if (std::uint16_t error = fs::Inspect(here.c_str(), false, reached.info)) {
      return ForName(error, here);
    }
  }
  if (reached.followed) {
    if (std::uint16_t error = CopyPath(walked.length > 0 ? walked.view() : ".", p)) return error;
  }
  p.info = reached.info;
  p.looked = true;
  return kOk;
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
                           String* found = nullptr, ForeignName* foreign = nullptr) {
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

  files.openFiles[slot].file = file;
  files.openFiles[slot].path.assign(path.data(), path.size());
  ++files.openCount;
  handle = slot + 1;
  if (found != nullptr) {
    const PathBuffer& named = mode == OpenMode::OpenRead ? shown : p;
    *found = std::string_view(named.text, named.length);
  }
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
  files.nextWalked = 0;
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

std::uint16_t CheckReplaceable(std::string_view path, ReplaceRefusal* why, String* finalName,
                               ForeignName* foreign) {
  ReplaceRefusal refusal = ReplaceRefusal::None;
  if (why == nullptr) why = &refusal;
  *why = ReplaceRefusal::None;
  PathBuffer p;
  if (std::uint16_t error = CopyPath(path, p)) return error;
  Reached reached;
  std::uint16_t error = FollowTrusted(p, reached, foreign);
  if (reached.untrusted) *why = ReplaceRefusal::UntrustedLink;
  if (reached.notAFile) *why = ReplaceRefusal::NotAFile;
  if (reached.missingDirectory) *why = ReplaceRefusal::MissingDirectory;
  if (error != kOk) return error;
  if (finalName != nullptr) {
    if (p.length > String::capacity()) return kPathNotFound;  // as FileFinalName tells it
    *finalName = std::string_view(p.text, p.length);
  }
  switch (reached.info.kind) {
    case fs::NameKind::None:
      return kOk;  // the walk went through every directory: a new file in the last one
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
  if (reached.info.readOnly) {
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

std::uint16_t FileOpenRead(std::string_view path, FileHandle& handle, String& found,
                           ForeignName* foreign) {
  return OpenWithMode(OpenMode::OpenRead, path, handle, &found, foreign);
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
  if (std::uint16_t error = CopyPath(path, p)) return error;
  Reached reached;
  if (std::uint16_t error = FollowTrusted(p, reached)) return error;
  if (p.length > String::capacity()) return kPathNotFound;
  name = std::string_view(p.text, p.length);
  return kOk;
}

FileTargetIdentity IdentifyFileTarget(std::string_view path) {
  FileTargetIdentity id;
  id.name = path;
  PathBuffer p;
  Reached reached;
  if (CopyPath(path, p) != kOk || FollowTrusted(p, reached) != kOk) return id;
  char directory[kMaxPath];
  DirectoryOf(p, directory);
  fs::DirectoryIdentity d = fs::IdentifyDirectory(directory);
  if (!d.known) {
    id.name = std::string_view(p.text, p.length);
    return id;
  }
  std::string_view name(p.text + p.lastStart, p.length - p.lastStart);
  char stored[kMaxPath];
  if (reached.info.exists() && fs::StoredName(p.c_str(), stored, sizeof stored)) name = stored;
  id.device = d.device;
  id.node = d.node;
  id.known = true;
  id.name = StoredNameOf(kNativePathStyle, name);
  return id;
}

namespace {

// Without a directory to tell them by, two paths as the file layer would take them: the same
// directory as written, separators alike, and the same name, its case matched as the layer
// matches it (on Windows the whole path's).
bool SameAsWritten(std::string_view x, std::string_view y) {
  std::size_t directory = DirectoryPartLength(x);
  if (x.size() != y.size() || DirectoryPartLength(y) != directory) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (IsPathSeparator(x[i]) && IsPathSeparator(y[i])) continue;
    bool ignoreCase = i >= directory || FileNamesIgnoreCase();
    if (x[i] != y[i] && !(ignoreCase && FoldAscii(x[i]) == FoldAscii(y[i]))) return false;
  }
  return true;
}

}  // namespace

bool SameFileTarget(const FileTargetIdentity& a, const FileTargetIdentity& b) {
  if (!a.known || !b.known) return !a.known && !b.known && SameAsWritten(a.name, b.name);
  if (a.device != b.device || a.node != b.node) return false;
  char x[String::capacity() + 1], y[String::capacity() + 1];
  std::memcpy(x, a.name.view().data(), a.name.size());
  x[a.name.size()] = '\0';
  std::memcpy(y, b.name.view().data(), b.name.size());
  y[b.name.size()] = '\0';
  return fs::SameName(x, y);
}

FileTargetIdentity DirectoryLockIdentity(const FileTargetIdentity& beside) {
  FileTargetIdentity lock = beside;
  if (beside.known) {
    lock.name = fs::kLockFileName;
  } else {
    lock.name = beside.name.view().substr(0, DirectoryPartLength(beside.name));
    lock.name += fs::kLockFileName;
  }
  return lock;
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

namespace {

// What stands in the way of the lock file of the open directory `dir`, which `path` is in, as a
// message names it: beside `path`, as the path is written, with its owner. True when something
// this user may not take away is there.
bool LockInTheWay(fs::NativeFile dir, std::string_view path, ForeignName& foreign) {
  char owner[fs::kMaxOwnerName + 1];
  if (fs::ProbeDirectoryLock(dir, owner, sizeof owner) != fs::kLockPlanted) return false;
  foreign.path = DirectoryPart(path);
  foreign.path += fs::kLockFileName;
  foreign.owner = owner;
  return true;
}

}  // namespace

std::uint16_t CheckDirectoryHold(std::string_view path, ForeignName& foreign) {
  foreign = ForeignName{};
  fs::NativeFile dir;
  if (OpenDirectoryOf(path, dir) != kOk) return kOk;  // no directory: other checks tell
  bool inTheWay = LockInTheWay(dir, path, foreign);
  fs::Close(dir);
  return inTheWay ? std::uint16_t{kAccessDenied} : std::uint16_t{kOk};
}

std::uint16_t DirectoryHold(std::string_view path, std::uint16_t milliseconds,
                            ForeignName* foreign) {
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
    if (error == fs::kLockPlanted) {
      if (foreign != nullptr) LockInTheWay(dir, path, *foreign);
      fs::Close(dir);
      return kAccessDenied;
    }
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
