// Host queries of the terminal machine: the program's path from /proc, the system from uname,
// environment variables by a name that is not NUL-terminated, the local time and its offset.
#include "platform/terminal/host.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace pc::term {
namespace {

void ParseRelease(const char* release, std::uint8_t& major, std::uint8_t& minor) {
  unsigned parts[2] = {0, 0};
  int part = 0;
  for (const char* p = release; *p && part < 2; ++p) {
    if (*p >= '0' && *p <= '9') {
      parts[part] = parts[part] * 10 + static_cast<unsigned>(*p - '0');
      if (parts[part] > 255) parts[part] = 255;
    } else if (*p == '.') {
      ++part;
    } else {
      break;
    }
  }
  major = static_cast<std::uint8_t>(parts[0]);
  minor = static_cast<std::uint8_t>(parts[1]);
}

}  // namespace

void QueryHost(HostAnswers& host, int argc, char** argv) {
  host.argc = argc;
  host.argv = argv;
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    host.programPath.assign(path, static_cast<std::size_t>(n));
  } else if (argc > 0 && argv[0] != nullptr) {
    host.programPath = argv[0];
  }
  if (uname(&host.system) == 0) ParseRelease(host.system.release, host.major, host.minor);
}

bool HostEnvironment(std::string_view name, std::string_view& value) {
  char key[256];
  if (name.empty() || name.size() >= sizeof key) return false;
  std::memcpy(key, name.data(), name.size());
  key[name.size()] = 0;
  const char* v = std::getenv(key);
  if (v == nullptr) return false;
  value = v;
  return true;
}

DateTime HostLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {1970, 1, 1, 0, 0, 0, 0};
  return {static_cast<std::uint16_t>(local.tm_year + 1900),
          static_cast<std::uint8_t>(local.tm_mon + 1), static_cast<std::uint8_t>(local.tm_mday),
          static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
          // A leap second is shown as the second before it: ISO 8601 readers take 00..59.
          static_cast<std::uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec),
          static_cast<std::int16_t>(local.tm_gmtoff / 60)};
}

}  // namespace pc::term
