// The host's answers where a PC had DOS: the command line, the environment, the program's own
// path and the name and version of the system underneath.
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
  utsname system{};
  std::uint8_t major = 0, minor = 0;  // of the system's release, as DOS gives its version
};

// Asks the host once, at start.
void QueryHost(HostAnswers& host, int argc, char** argv);
// The environment variable `name`; false when unset.
bool HostEnvironment(std::string_view name, std::string_view& value);
// Now, in the local time zone (TZ, /etc/localtime), with its offset from UTC.
DateTime HostLocalTime();

}  // namespace pc::term
