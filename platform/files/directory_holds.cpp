// The directories a run holds while it replaces files in them: each with its lock file, taken
// in turn with the other runs (waiting for one that holds it), let go however the run ends.
#include <string>

#include "platform/files/dos_files.h"
#include "platform/files/dos_paths.h"
#include "platform/files/file_system.h"
#include "platform/files/name_case.h"
#include "platform/files/trust_rules.h"
#include "platform/machine.h"
#include "platform/pc.h"

namespace pc {
namespace {

constexpr int kMaxHeldDirectories = 8;

// A directory this process holds: the directory, open, and its lock.
struct HeldDirectory {
  fs::NativeFile directory = fs::kNoNativeFile;
  fs::NativeFile lock = fs::kNoNativeFile;
  std::string path;  // as DirectoryOf gave it
};

struct DirectoryHolds {
  HeldDirectory held[kMaxHeldDirectories];
  int count = 0;
};
DirectoryHolds holds;

void ReleaseHeldDirectories() {
  for (int i = 0; i < holds.count; ++i) {
    fs::UnlockDirectory(holds.held[i].directory, holds.held[i].lock);
    fs::Close(holds.held[i].directory);
  }
  holds.count = 0;
  // With the holds ends the knowledge that no other run changes what was listed.
  files::ForgetEveryListing();
  files::ForgetWalkedDirectories();
}

const bool registered = (RegisterStateReset(&ReleaseHeldDirectories), true);

}  // namespace

std::uint16_t FileFlushDirectory(std::string_view path) {
  if (std::uint16_t error = files::AskFaultHook(FileOp::Flush, path)) return error;
  char directory[files::kMaxPath];
  if (std::uint16_t error = files::DirectoryOf(path, directory)) return error;
  for (int i = 0; i < holds.count; ++i) {
    if (holds.held[i].path == directory) {
      return fs::Flush(holds.held[i].directory);  // open already
    }
  }
  fs::NativeFile dir;
  if (std::uint16_t error = files::OpenDirectoryOf(path, dir)) return error;
  std::uint16_t error = fs::Flush(dir);
  fs::Close(dir);
  return error;
}

std::uint16_t DirectoryHold(std::string_view path, std::uint16_t milliseconds,
                            ForeignName* foreign) {
  constexpr std::uint16_t kStep = 20;  // a run holds it for milliseconds
  if (std::uint16_t error = files::AskFaultHook(FileOp::Lock, path)) return error;
  char directory[files::kMaxPath];
  if (std::uint16_t error = files::DirectoryOf(path, directory)) return error;
  // Held already under this name: nothing to open (another name of it is found below).
  for (int i = 0; i < holds.count; ++i) {
    if (holds.held[i].path == directory) return kOk;
  }
  fs::NativeFile dir;
  if (std::uint16_t error = files::OpenDirectoryOf(path, dir)) {
    // A directory the user may write to but not read cannot be held: go on unheld, as before.
    return error == kAccessDenied ? std::uint16_t{kOk} : error;
  }
  // Once per process: a second lock of its own would wait for the first for ever.
  for (int i = 0; i < holds.count; ++i) {
    if (fs::SameFile(holds.held[i].directory, dir)) {
      fs::Close(dir);
      return kOk;
    }
  }
  if (holds.count == kMaxHeldDirectories) {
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
      if (foreign != nullptr) files::LockInTheWay(dir, path, *foreign);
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
  if (waited > 0 || lockFileFound || lock == fs::kNoNativeFile) files::ForgetListingOf(directory);
  holds.held[holds.count++] = HeldDirectory{dir, lock, directory};
  // Its lock file goes however the run ends through the run-time.
  AddExitHandler(&ReleaseHeldDirectories);
  return kOk;
}

void ReleaseDirectories() { ReleaseHeldDirectories(); }

}  // namespace pc
