// What a write to a path lands on, by identity: the directory (device and node) and the name
// there that tell two targets apart, or one target under two names, and the lock file beside.
#include <cstring>

#include "platform/files/ascii_case.h"
#include "platform/files/dos_paths.h"
#include "platform/files/file_paths.h"
#include "platform/files/file_system.h"
#include "platform/files/trust_rules.h"
#include "platform/pc.h"

namespace pc {

FileTargetIdentity IdentifyFileTarget(std::string_view path) {
  FileTargetIdentity id;
  id.name = path;
  files::PathBuffer p;
  files::Reached reached;
  if (files::CopyPath(path, p) != kOk || files::FollowTrusted(p, reached) != kOk) return id;
  char directory[files::kMaxPath];
  files::DirectoryOf(p, directory);
  fs::DirectoryIdentity d = fs::IdentifyDirectory(directory);
  if (!d.known) {
    id.name = p.view();
    return id;
  }
  std::string_view name(p.text + p.lastStart, p.length - p.lastStart);
  char stored[files::kMaxPath];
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

}  // namespace pc
