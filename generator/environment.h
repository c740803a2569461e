// What the generator runs under: the DOS version and OS/2, Windows or DESQview around it, or
// the host system when there is no DOS underneath. Found once at start-up, shown in the banner.
#pragma once

#include <cstdint>

#include "platform/text.h"

struct Version {
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
};

// A version counts as detected when it is not 0.0.
bool Detected(const Version& version);

struct EnvironmentInfo {
  Version dos;
  Version os2;
  Version windows;
  Version desqview;
  // Filled only when DOS answers 0.0 and the machine names its host system.
  Text<32> hostName;
  Version host;
};

// The unit's state: what DetectEnvironment found, all 0.0 at program start.
extern EnvironmentInfo Environment;

void DetectEnvironment();
// The "Detected: " lines at the cursor, in the current colour, each with its line end.
void ShowEnvironment();
