// Win32 error codes of file operations as the DOS error numbers the programs report. Pure, so
// that the table is tested on every machine.
#pragma once

#include <cstdint>

namespace pc {

// The DOS error number for a Win32 error code. A name in the way (80, 183) is 5, as DOS
// answers a rename onto an existing name; the operations that must create a new name answer
// 80 themselves before they ask this table.
std::uint16_t DosErrorForWin32(std::uint32_t error);

}  // namespace pc
