// Placeholder until the file layer lands.
#include "platform/dos_files.h"
#include "platform/pc.h"

namespace pc {
void SetFileFaultHook(FileFaultHook) {}
int OpenFileCount() { return 0; }
void CloseAllFiles() {}
std::uint16_t FileCreate(std::string_view, FileHandle&) { return kAccessDenied; }
std::uint16_t FileCreateNew(std::string_view, FileHandle&) { return kAccessDenied; }
std::uint16_t FileOpen(std::string_view, FileHandle&) { return kFileNotFound; }
std::uint16_t FileRead(FileHandle, void*, std::size_t, std::size_t& got) { got = 0; return kInvalidHandle; }
std::uint16_t FileWrite(FileHandle, const void*, std::size_t, std::size_t& written) { written = 0; return kInvalidHandle; }
std::uint16_t FileSize(FileHandle, std::uint64_t&) { return kInvalidHandle; }
std::uint16_t FilePosition(FileHandle, std::uint64_t&) { return kInvalidHandle; }
std::uint16_t FileClose(FileHandle) { return kInvalidHandle; }
std::uint16_t FileErase(std::string_view) { return kFileNotFound; }
std::uint16_t FileRename(std::string_view, std::string_view) { return kFileNotFound; }
}  // namespace pc
