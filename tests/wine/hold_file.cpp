// Holds a file open as a BBS node showing it does: for reading, sharing reading and writing but
// not deletion, so that it can be neither renamed over nor removed meanwhile. Prints "held" once
// it holds the file and lets go when the second file appears.
//   hold_file.exe FILE RELEASE-FILE
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  HANDLE file = ::CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open: %lu\n", ::GetLastError());
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (::GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) ::Sleep(50);
  ::CloseHandle(file);
  return 0;
}
