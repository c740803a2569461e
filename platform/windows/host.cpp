// The host's answers from Windows: UTF-16 command line, environment and path as UTF-8, the
// version from RtlGetVersion, the local time with its offset from UTC.
#include "platform/windows/host.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>

namespace pc::win {
namespace {

// RtlGetVersion tells the truth about the version; GetVersionEx answers what the program's
// manifest claims to know of.
void ReadVersion(HostAnswers& host) {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return;
  auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (rtlGetVersion == nullptr) return;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (rtlGetVersion(&info) != 0) return;
  host.major = static_cast<std::uint8_t>(std::min<DWORD>(info.dwMajorVersion, 255));
  host.minor = static_cast<std::uint8_t>(std::min<DWORD>(info.dwMinorVersion, 255));
}

void ReadArguments(HostAnswers& host) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return;
  for (int i = 0; i < count; ++i) host.arguments.push_back(Utf8FromWide(argv[i], wcslen(argv[i])));
  LocalFree(argv);
}

void ReadProgramPath(HostAnswers& host) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return;
    if (n < path.size()) {
      host.programPath = Utf8FromWide(path.data(), n);
      return;
    }
    if (path.size() >= 32768) return;  // longer than any path Windows has
    path.resize(path.size() * 2);
  }
}

}  // namespace

DateTime HostLocalTime() {
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
  // The offset is the difference of the two, as the zone's rules gave it for this moment.
  FILETIME u{}, l{};
  SystemTimeToFileTime(&utc, &u);
  SystemTimeToFileTime(&local, &l);
  auto ticks = [](const FILETIME& f) {
    return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                  f.dwLowDateTime);
  };
  long long minutes = (ticks(l) - ticks(u)) / (10'000'000LL * 60);
  return {local.wYear,
          static_cast<std::uint8_t>(local.wMonth),
          static_cast<std::uint8_t>(local.wDay),
          static_cast<std::uint8_t>(local.wHour),
          static_cast<std::uint8_t>(local.wMinute),
          static_cast<std::uint8_t>(local.wSecond),
          static_cast<std::int16_t>(minutes)};
}

std::string Utf8FromWide(const wchar_t* text, std::size_t length) {
  if (length == 0) return {};
  int n =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

void QueryHost(HostAnswers& host) {
  ReadArguments(host);
  ReadProgramPath(host);
  ReadVersion(host);
}

bool HostEnvironment(HostAnswers& host, std::string_view name, std::string_view& value) {
  if (name.empty()) return false;
  auto known = host.environment.find(name);
  if (known == host.environment.end()) {
    std::wstring wideName = WideFromUtf8(name);
    DWORD n = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (n == 0) return false;  // unset (a variable set to nothing has n 1)
    std::wstring wide(n, L'\0');
    n = GetEnvironmentVariableW(wideName.c_str(), wide.data(), n);
    known = host.environment.emplace(std::string(name), Utf8FromWide(wide.data(), n)).first;
  }
  value = known->second;
  return true;
}

}  // namespace pc::win
