// Fault injection for the DOS-style file layer, used by the scripted machine to make any file
// operation fail the way a full disk, a vanished file or a write-protected medium would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

namespace pc {

enum class FileOp {
  Create,
  CreateNew,
  Open,
  Read,
  Write,
  Size,
  Position,  // FilePosition, FileSeek
  Close,
  Erase,
  Rename,
  Link,
  Flush,   // FileFlush, and FileFlushDirectory with the path it was given
  Lock,    // FileHold, and DirectoryHold with the path it was given
  Access,  // FileTakeAccess, with the path whose access is taken
};

// Asked before each file operation with the path concerned (for handle operations, the path
// the handle was opened with). A non-zero answer is that call's DOS error and the operation is
// not done. For Read and Write, count may be lowered: a short read (fewer bytes than asked,
// before the end) or a short write that still succeeds.
using FileFaultHook = std::uint16_t (*)(FileOp op, std::string_view path, std::size_t& count);
void SetFileFaultHook(FileFaultHook hook);

// Number of handles open now (for tests that check nothing is left open).
int OpenFileCount();
// Closes every handle still open and lets go of every directory held (the run-time does this at
// exit; tests between runs).
void CloseAllFiles();

// Why a name cannot be replaced, for a caller that words its own refusal.
enum class ReplaceRefusal : std::uint8_t {
  None,
  MissingDirectory,  // 3: a directory on the way is missing
  Directory,         // 5
  ReadOnly,          // 5: no write permission bit, whoever runs the program
  NotAFile,          // 5: a device, a FIFO or a socket, or a name no file can have (Windows)
  UntrustedLink,     // 5: it, a link of its chain or one among its directories is another user's
};

// The one check of whether replacing `path` by a renamed file can be done and should be, made
// before anything is written: without opening or creating anything and without asking the
// fault hook. The last component is matched as the other operations match it; symbolic links
// are followed as a replacement follows them, only those the user who runs the program or root
// made (each link of a chain, and each link among the directories: `foreign` names the one
// refused). 0 when there is no such file in an existing directory, or the
// name (or the file its links lead to) is an ordinary file with a write permission bit; 5 at a
// link another user made, for a directory, for a read-only file and for what is no file at all;
// 3 when a directory on the way is missing or the links loop; 2 for the empty name. `why`, when
// given, tells which. `finalName`, when given, gets the name a write lands on (FileFinalName's)
// and is itself checked: one call for a replacement's begin.
std::uint16_t CheckReplaceable(std::string_view path, ReplaceRefusal* why = nullptr,
                               String* finalName = nullptr, ForeignName* foreign = nullptr);

}  // namespace pc
