// Runs a program as a scheduled task or a BBS event does, its standard output and error in a log
// opened as cmd's >> opens one: shared for reading and writing, its position put at the end once.
// With --kill-at TEXT the program is ended as taskkill /F and Task Scheduler's time limit end one
// (TerminateProcess) as soon as the log holds TEXT, and "killed" is printed. Ends with the
// program's exit code.
//   log_run.exe [--kill-at TEXT] LOG PROGRAM [ARG...]
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

bool LogHolds(const wchar_t* log, const std::string& text) {
  HANDLE file = CreateFileW(log, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::string bytes;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(file, block, sizeof block, &got, nullptr) && got > 0) bytes.append(block, got);
  CloseHandle(file);
  return bytes.find(text) != std::string::npos;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  std::string killAt;
  if (argc > 2 && std::wcscmp(argv[1], L"--kill-at") == 0) {
    killAt = Utf8(argv[2]);
    first = 3;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: log_run [--kill-at TEXT] LOG PROGRAM [ARG...]\n");
    return 2;
  }
  const wchar_t* logPath = argv[first];
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE log = CreateFileW(logPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "log_run: cannot open the log (error %lu)\n", GetLastError());
    return 2;
  }
  SetFilePointer(log, 0, nullptr, FILE_END);

  std::wstring command;
  for (int i = first + 1; i < argc; ++i) {
    if (i > first + 1) command += L' ';
    command += L'"';
    command += argv[i];
    command += L'"';
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = log;
  startup.hStdError = log;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "log_run: cannot start the program (error %lu)\n", GetLastError());
    return 2;
  }
  CloseHandle(log);
  if (!killAt.empty()) {
    while (WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
      if (LogHolds(logPath, killAt)) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
        std::printf("killed\n");
        break;
      }
    }
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::fflush(stdout);
  return static_cast<int>(code);
}
