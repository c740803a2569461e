// The Windows file layer's Win32 -> DOS error table, on every machine: the numbers the
// run-time reports for what Windows answers.
#include "platform/files/windows_errors.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Runs a list of Win32 codes through pc::DosErrorForWin32 and compares each answer with the DOS
// number beside it, covering codes that keep their number, codes folded into another one, and the
// edges: 88 stays 88, while 89, 0 and 0xFFFFFFFF all give 5.
TEST(Win32FileErrors, EveryRowOfTheTable) {
  struct Case {
    std::uint32_t win32;
    std::uint16_t dos;
    const char* what;
  } cases[] = {
      {2, 2, "file not found"},
      {3, 3, "path not found"},
      {4, 4, "too many open files"},
      {5, 5, "access denied"},
      {6, 6, "invalid handle"},
      {32, 5, "sharing violation"},
      {33, 5, "lock violation"},
      {80, 5, "file exists, where it must not"},
      {183, 5, "already exists, where it must not"},
      {112, 101, "disk full"},
      {39, 101, "handle disk full"},
      {19, 150, "write-protected"},
      {20, 151, "unknown unit"},
      {21, 152, "drive not ready"},
      {31, 162, "general failure"},
      {123, 3, "invalid name"},
      {161, 3, "bad path name"},
      {206, 3, "name too long"},
      {267, 3, "not a directory"},
      {145, 5, "directory not empty"},
      {303, 5, "delete pending"},
      {15, 15, "invalid drive: a DOS number of its own"},
      {17, 17, "not the same device"},
      {88, 88, "the last DOS number"},
      {89, 5, "beyond DOS's numbers"},
      {1450, 5, "no system resources"},
      {0, 5, "no code at all"},
      {0xFFFFFFFFu, 5, "out of range"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all the wrong rows; the
  // text in what tells apart rows that share a result, such as 32 and 33, both 5.
  for (const Case& c : cases) EXPECT_EQ(pc::DosErrorForWin32(c.win32), c.dos) << c.what;
}

}  // namespace
