// Host queries of the terminal machine: the program's path from /proc and the configuration
// directory of its installation, the system from uname, environment variables by a name that is
// not NUL-terminated, the local time and its offset.
#include "platform/terminal/host.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/pc.h"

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

std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (!path.empty() && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

std::string InstallationConfigurationDirectory(std::string_view programDirectory,
                                               std::string_view bindir,
                                               std::string_view sysconfdir) {
  constexpr std::string_view kOwn = "/quorl";
  sysconfdir = WithoutTrailingSlashes(sysconfdir);
  if (!sysconfdir.empty() && sysconfdir.front() == '/') return std::string(sysconfdir) += kOwn;
  if (programDirectory.empty()) return {};
  bool absolute = programDirectory.front() == '/';
  // The prefix: the program's directory without the bindir's components, last one first.
  std::string_view prefix = WithoutTrailingSlashes(programDirectory);
  bindir = WithoutTrailingSlashes(bindir);
  while (!bindir.empty()) {
    std::size_t slash = bindir.rfind('/');
    std::string_view component = bindir.substr(slash == std::string_view::npos ? 0 : slash + 1);
    bindir = WithoutTrailingSlashes(bindir.substr(0, slash == std::string_view::npos ? 0 : slash));
    if (component.empty() || component == ".") continue;
    if (component == "..") return {};
    bool ends = prefix.size() >= component.size() &&
                prefix.substr(prefix.size() - component.size()) == component &&
                (prefix.size() == component.size() ||
                 prefix[prefix.size() - component.size() - 1] == '/');
    if (!ends) return {};  // not in a bindir: no installation around it
    prefix = WithoutTrailingSlashes(prefix.substr(0, prefix.size() - component.size()));
  }
  // GNUInstallDirs keeps the configuration of the system's own prefixes in /etc.
  if (absolute && (prefix.empty() || prefix == "/usr")) prefix = {};
  std::string directory(prefix);
  if (absolute || !directory.empty()) directory += '/';
  return ((directory += sysconfdir.empty() ? "etc" : sysconfdir) += kOwn);
}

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
  host.configurationDirectory = InstallationConfigurationDirectory(
      DirectoryPart(host.programPath), QUORL_INSTALL_BINDIR, QUORL_INSTALL_SYSCONFDIR);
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
