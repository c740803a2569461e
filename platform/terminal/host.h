// The host's answers where a PC had DOS: the command line, the environment, the program's own
// path (and the configuration directory of the installation it lies in), and the name and
// version of the system underneath.
#pragma once

#include <sys/utsname.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace pc::term {

struct HostAnswers {
  int argc = 0;
  char** argv = nullptr;
  std::string programPath;
  std::string configurationDirectory;  // of the installation holding the program; empty: none
  utsname system{};
  std::uint8_t major = 0, minor = 0;  // of the system's release, as DOS gives its version
};

// Asks the host once, at start.
void QueryHost(HostAnswers& host, int argc, char** argv);
// The configuration directory of the installation whose `bindir` holds the program (given by
// its directory, as the file layer splits it), as GNUInstallDirs places it: `sysconfdir`/quorl
// of the prefix, /etc/quorl for the prefix /usr (and /), `sysconfdir`/quorl itself when that is
// absolute. Found from where the program lies, so an installation moved elsewhere or installed
// under another prefix than it was built for reads its own. Empty for a program that does not
// lie in a `bindir` (a build directory), which then reads only what lies beside it.
std::string InstallationConfigurationDirectory(std::string_view programDirectory,
                                               std::string_view bindir,
                                               std::string_view sysconfdir);
// The environment variable `name`; false when unset.
bool HostEnvironment(std::string_view name, std::string_view& value);
// Now, in the local time zone (TZ, /etc/localtime), with its offset from UTC.
DateTime HostLocalTime();

}  // namespace pc::term
