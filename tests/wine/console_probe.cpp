// Runs a program in this console and tells whether it gave the console back as it found it:
// the input mode, both code pages, the cursor's size and visibility, the text colour. Prints
// "console as found" or each setting that changed, and ends with the program's exit code.
//   console_probe.exe PROGRAM [ARG...]
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct ConsoleState {
  DWORD inputMode = 0;
  UINT inputCodePage = 0, outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
};

ConsoleState Read() {
  ConsoleState s;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &s.inputMode);
  s.inputCodePage = GetConsoleCP();
  s.outputCodePage = GetConsoleOutputCP();
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  GetConsoleCursorInfo(out, &s.cursor);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info)) s.attributes = info.wAttributes;
  return s;
}

// The break belongs to the program under test; this one only waits for it.
BOOL WINAPI Ignore(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: console_probe PROGRAM [ARG...]\n");
    return 2;
  }
  std::wstring command;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command += L' ';
    command += L'"';
    command += argv[i];
    command += L'"';
  }
  SetConsoleCtrlHandler(Ignore, TRUE);
  ConsoleState before = Read();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "console_probe: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  ConsoleState after = Read();

  bool same = true;
  auto compare = [&](const char* what, unsigned long was, unsigned long is) {
    if (was == is) return;
    std::printf("console changed: %s %#lx -> %#lx\n", what, was, is);
    same = false;
  };
  compare("input mode", before.inputMode, after.inputMode);
  compare("input code page", before.inputCodePage, after.inputCodePage);
  compare("output code page", before.outputCodePage, after.outputCodePage);
  compare("cursor size", before.cursor.dwSize, after.cursor.dwSize);
  compare("cursor visible", before.cursor.bVisible, after.cursor.bVisible);
  compare("text colour", before.attributes, after.attributes);
  if (same) std::printf("console as found\n");
  std::fflush(stdout);
  return static_cast<int>(code);
}
