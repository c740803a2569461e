// Prints the 8.3 short name Windows gives an existing file or directory, as a Windows user may
// type it (wine makes one up for every long name).
//   short_name.exe PATH
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  wchar_t shortPath[MAX_PATH];
  DWORD n = ::GetShortPathNameW(argv[1], shortPath, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  char utf8[MAX_PATH * 3];
  if (::WideCharToMultiByte(CP_UTF8, 0, shortPath, -1, utf8, sizeof utf8, nullptr, nullptr) <= 0) {
    return 1;
  }
  std::printf("%s\n", utf8);
  return 0;
}
