// The file layer's hooks for the scripted machine and the tests: fault injection, to make any
// file operation fail the way a full disk, a vanished file or a write-protected medium would;
// the handles open, and every one closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc.h"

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

namespace files {
// The hook asked, for the file layer's own parts: 0 when none is set.
std::uint16_t AskFaultHook(FileOp op, std::string_view path, std::size_t& count);
std::uint16_t AskFaultHook(FileOp op, std::string_view path);
}  // namespace files

// Number of handles open now (for tests that check nothing is left open).
int OpenFileCount();
// Closes every handle still open and lets go of every directory held (the run-time does this at
// exit; tests between runs).
void CloseAllFiles();

}  // namespace pc
