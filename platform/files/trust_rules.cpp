// The file layer's rules of what a run may go through and replace, each kept once: the walk of
// a path through the links the user who runs the program or root made only; the names never
// written or replaced; the check a replacement begins with, the final name and the owner a
// message names; what stands in a directory's lock file's way.
#include "platform/files/trust_rules.h"

#include <cstring>
#include <string>

#include "platform/files/dos_paths.h"
#include "platform/files/file_paths.h"
#include "platform/files/file_system.h"
#include "platform/files/name_case.h"
#include "platform/pc.h"

namespace pc::files {
namespace {

// The directories of a path as the rule for links walked them (no link among them, or where
// those it followed lead): kept with the listings, so that a short run walks each once.
constexpr int kMaxWalkedDirectories = 4;
struct WalkedDirectory {
  std::string given;    // the directory part of a path, as written
  std::string reached;  // what the walk made of it
  std::size_t root = 0;
  bool followed = false;  // a link among them: `reached` is where it leads
};

struct TrustState {
  WalkedDirectory walked[kMaxWalkedDirectories];
  int nextWalked = 0;
};
TrustState trust;

void ResetTrust() {
  ForgetWalkedDirectories();
  trust.nextWalked = 0;
}
const bool registered = (RegisterStateReset(&ResetTrust), true);

// A name no file can have where the host names files so: a device (CON, COM1 on Windows) or a
// character Windows allows in no name.
bool NamesNoFile(std::string_view path) { return IsDeviceName(path) || HasReservedCharacter(path); }

// ------------------------------------------------------------------ the walk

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
  if (!ListingsKept() || given.empty()) return;
  for (const WalkedDirectory& w : trust.walked) {
    if (w.given == given) return;
  }
  WalkedDirectory& w = trust.walked[trust.nextWalked];
  trust.nextWalked = (trust.nextWalked + 1) % kMaxWalkedDirectories;
  w.given.assign(given.data(), given.size());
  w.reached.assign(walked.text, walked.length);
  w.root = walked.root;
  w.followed = followed;
}

}  // namespace

ReplaceRefusal RefusalFor(const fs::NameInfo& info) {
  switch (info.kind) {
    case fs::NameKind::Directory:
      return ReplaceRefusal::Directory;
    case fs::NameKind::Special:
      return ReplaceRefusal::NotAFile;
    case fs::NameKind::None:
    case fs::NameKind::File:
    case fs::NameKind::Link:
      break;
  }
  return info.readOnly ? ReplaceRefusal::ReadOnly : ReplaceRefusal::None;
}

// ------------------------------------------------------------------ the rule for links

std::uint16_t FollowTrusted(PathBuffer& p, Reached& reached, ForeignName* foreign,
                            PathBuffer* asGiven) {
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
  for (const WalkedDirectory& w : trust.walked) {
    if (!ListingsKept() || !endsInName || w.given.empty() || w.given != givenDirectory) {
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

void ForgetWalkedDirectories() {
  for (WalkedDirectory& w : trust.walked) w = WalkedDirectory{};
}

// ------------------------------------------------------------------ the lock file's way

bool LockInTheWay(fs::NativeFile dir, std::string_view path, ForeignName& foreign) {
  char owner[fs::kMaxOwnerName + 1];
  if (fs::ProbeDirectoryLock(dir, owner, sizeof owner) != fs::kLockPlanted) return false;
  foreign.path = DirectoryPart(path);
  foreign.path += fs::kLockFileName;
  foreign.owner = owner;
  return true;
}

}  // namespace pc::files

namespace pc {

using files::PathBuffer;
using files::Reached;

namespace {

// The path the walk reached, as FileFinalName gives it: 3 when it does not fit a text.
std::uint16_t TakeFinalName(const PathBuffer& p, String& name) {
  if (p.length > String::capacity()) return kPathNotFound;
  name = p.view();
  return kOk;
}

}  // namespace

std::uint16_t CheckReplaceable(std::string_view path, ReplaceRefusal* why, String* finalName,
                               ForeignName* foreign) {
  ReplaceRefusal refusal = ReplaceRefusal::None;
  if (why == nullptr) why = &refusal;
  *why = ReplaceRefusal::None;
  PathBuffer p;
  if (std::uint16_t error = files::CopyPath(path, p)) return error;
  Reached reached;
  std::uint16_t error = files::FollowTrusted(p, reached, foreign);
  if (reached.untrusted) *why = ReplaceRefusal::UntrustedLink;
  if (reached.notAFile) *why = ReplaceRefusal::NotAFile;
  if (reached.missingDirectory) *why = ReplaceRefusal::MissingDirectory;
  if (error != kOk) return error;
  if (finalName != nullptr) {
    if (std::uint16_t tooLong = TakeFinalName(p, *finalName)) return tooLong;
  }
  // No name: the walk went through every directory, and a new file goes in the last one.
  *why = files::RefusalFor(reached.info);
  return *why == ReplaceRefusal::None ? std::uint16_t{kOk} : std::uint16_t{kAccessDenied};
}

std::uint16_t FileFinalName(std::string_view path, String& name) {
  PathBuffer p;
  if (std::uint16_t error = files::CopyPath(path, p)) return error;
  Reached reached;
  if (std::uint16_t error = files::FollowTrusted(p, reached)) return error;
  return TakeFinalName(p, name);
}

std::uint16_t FileOwnerName(std::string_view path, String& name) {
  name.clear();
  PathBuffer p;
  if (std::uint16_t error = files::ResolvePath(path, p)) return error;
  char owner[fs::kMaxOwnerName + 1];
  if (std::uint16_t error = fs::OwnerName(p.c_str(), owner, sizeof owner)) {
    return files::ForName(error, p);
  }
  name = owner;
  return kOk;
}

std::uint16_t CheckDirectoryHold(std::string_view path, ForeignName& foreign) {
  foreign = ForeignName{};
  fs::NativeFile dir;
  if (files::OpenDirectoryOf(path, dir) != kOk) return kOk;  // no directory: other checks tell
  bool inTheWay = files::LockInTheWay(dir, path, foreign);
  fs::Close(dir);
  return inTheWay ? std::uint16_t{kAccessDenied} : std::uint16_t{kOk};
}

}  // namespace pc
