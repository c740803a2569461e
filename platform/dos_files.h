// Fault injection for the DOS-style file layer, used by the scripted machine to make any file
// operation fail the way a full disk, a vanished file or a write-protected medium would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc {

enum class FileOp {
  Create,
  CreateNew,
  Open,
  Read,
  Write,
  Size,
  Position,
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
// not done. For Write, count may be lowered to make a short write that still succeeds.
using FileFaultHook = std::uint16_t (*)(FileOp op, std::string_view path, std::size_t& count);
void SetFileFaultHook(FileFaultHook hook);

// Number of handles open now (for tests that check nothing is left open).
int OpenFileCount();
// Closes every handle still open (the run-time does this at exit; tests between runs).
void CloseAllFiles();

// What replacing `path` by a renamed file would meet, without opening anything and without
// asking the fault hook (the last component matched as the other operations match it):
// 0 when there is no such file in an existing directory, or it is an ordinary file with a write
// permission bit; 5 when it is a directory or read-only; 3 when a directory on the way is
// missing; 2 for the empty name.
std::uint16_t CheckReplaceable(std::string_view path);

}  // namespace pc
