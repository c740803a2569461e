// The file layer's rules of what a run may go through and replace, each kept once: which
// symbolic links a path is walked through (FollowTrusted), which names are never written or
// replaced (RefusalFor), what stands in the way of a directory's lock file (LockInTheWay).
// Shared by the layer's parts, never seen above it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/dos_paths.h"
#include "platform/files/file_system.h"
#include "platform/pc.h"

namespace pc::files {

// Why a name is never written or replaced, whoever runs the program: a directory, a read-only
// file, and what is no file at all (a device, a FIFO, a socket), which a rename would put an
// ordinary file in place of. None for an ordinary file with a write permission bit, and for no
// name at all.
ReplaceRefusal RefusalFor(const fs::NameInfo& info);
inline bool Unchangeable(const fs::NameInfo& info) {
  return RefusalFor(info) != ReplaceRefusal::None;
}

// What the walk of a path reached.
struct Reached {
  fs::NameInfo info;              // the name at its end, no link (None: there is no such name)
  bool followed = false;          // a link was followed: the path is now the one the links lead to
  bool notAFile = false;          // refused (5): a name no file can have
  bool untrusted = false;         // refused (5): another user's link, named in `foreign`
  bool missingDirectory = false;  // 3: a directory on the way is missing or is no directory
};

// Walks `p` component by component as the host resolves it, following each symbolic link on
// the way (among the directories as at the end) and leaving `p` at the name reached. The one
// place the rule for links is kept: only a link made by the user who runs the program or by root
// is followed, since another user's could send a root run's reads and writes anywhere; at any
// other the walk stops with 5 and the link and its owner in `foreign`. 3 for a directory on the
// way that is missing or no directory, and for a loop (more than 16 links). A path without links
// stays as written; one with links becomes the path they lead to, no link in it. The name at the
// end of `p` as given, when missing, is matched by case as every call matches it; `asGiven`, when
// given, gets the path as written with that match.
std::uint16_t FollowTrusted(PathBuffer& p, Reached& reached, ForeignName* foreign = nullptr,
                            PathBuffer* asGiven = nullptr);
// While listings are kept, the walk keeps what it made of the directories of a path with them:
// forgotten with them.
void ForgetWalkedDirectories();

// What stands in the way of the lock file of the open directory `dir`, which `path` is in, as a
// message names it: beside `path`, as the path is written, with its owner. True when something
// this user may not take away is there.
bool LockInTheWay(fs::NativeFile dir, std::string_view path, ForeignName& foreign);

}  // namespace pc::files
