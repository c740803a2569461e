// The Win32 -> DOS error table of the Windows file system.
#include "platform/files/windows_errors.h"

#include "platform/pc.h"

namespace pc {
namespace {

// Win32 codes 1..88 are DOS's own error numbers; these are the ones the run-time reports
// otherwise, and the newer codes that have a DOS meaning.
struct ErrorRow {
  std::uint32_t win32;
  std::uint16_t dos;
};

constexpr ErrorRow kErrorTable[] = {
    {32, kAccessDenied},     // sharing violation: another program holds the file
    {33, kAccessDenied},     // lock violation
    {39, kDiskWriteError},   // handle disk full
    {80, kAccessDenied},     // file exists
    {112, kDiskWriteError},  // disk full
    {123, kPathNotFound},    // invalid name
    {145, kAccessDenied},    // directory not empty
    {161, kPathNotFound},    // bad path name
    {183, kAccessDenied},    // already exists
    {206, kPathNotFound},    // name too long
    {267, kPathNotFound},    // not a directory
    {303, kAccessDenied},    // delete pending
};

constexpr std::uint32_t kFirstCriticalError = 19;  // write-protected: critical error 0
constexpr std::uint32_t kLastCriticalError = 31;   // general failure: critical error 12
constexpr std::uint32_t kLastDosError = 88;

}  // namespace

std::uint16_t DosErrorForWin32(std::uint32_t error) {
  for (const ErrorRow& row : kErrorTable) {
    if (row.win32 == error) return row.dos;
  }
  // The critical errors: 150 plus the critical-error code (150 write-protected, 152 not ready).
  if (error >= kFirstCriticalError && error <= kLastCriticalError) {
    return static_cast<std::uint16_t>(kWriteProtected + (error - kFirstCriticalError));
  }
  if (error >= 1 && error <= kLastDosError) return static_cast<std::uint16_t>(error);
  return kAccessDenied;
}

}  // namespace pc
