// The generator's look at what runs it: DOS, OS/2, Windows and DESQview asked in turn, or the
// host system, and the "Detected: " lines of the banner.
#include "generator/environment.h"

#include <string_view>

#include "generator/text_ops.h"
#include "platform/pc.h"

EnvironmentInfo Environment;

namespace {
void ResetEnvironment() { Environment = EnvironmentInfo(); }
const bool registered = (pc::RegisterStateReset(&ResetEnvironment), true);
}  // namespace

bool Detected(const Version& version) { return version.major != 0 || version.minor != 0; }

void DetectEnvironment() {
  ResetEnvironment();

  pc::DosVersion(Environment.dos.major, Environment.dos.minor);
  // OS/2's DOS support reports 10.x for OS/2 1.x and 20.x for 2.x and later.
  if (Environment.dos.major >= 10) {
    Environment.os2.major = static_cast<std::uint8_t>(Environment.dos.major / 10);
    Environment.os2.minor = Environment.dos.minor;
  }

  std::uint8_t al = 0, ah = 0;
  pc::WindowsQuery(al, ah);
  if (al == 0x01 || al == 0xFF) {
    Environment.windows = {2, 0};  // Windows/386 2.x answers without a version
  } else if (al != 0x00 && al != 0x80) {
    Environment.windows = {al, ah};
  }

  std::uint8_t bh = 0, bl = 0;
  al = 0xFF;
  pc::DesqviewQuery(al, bh, bl);
  if (al != 0xFF) Environment.desqview = {bh, bl};

  if (!Detected(Environment.dos) && !pc::HostSystemName().empty()) {
    Environment.hostName = pc::HostSystemName();
    pc::HostSystemVersion(Environment.host.major, Environment.host.minor);
  }
}

namespace {

void VersionLine(std::string_view name, const Version& version) {
  pc::ConsoleWrite("Detected: ");
  pc::ConsoleWrite(name);
  pc::ConsoleWrite(" Version ");
  pc::ConsoleWrite(IntToText(version.major));
  pc::ConsoleWrite(".");
  pc::ConsoleWriteLine(IntToText(version.minor));
}

}  // namespace

void ShowEnvironment() {
  const EnvironmentInfo& e = Environment;
  bool alone = !Detected(e.os2) && !Detected(e.windows) && !Detected(e.desqview);
  if (alone && Detected(e.dos)) VersionLine("Dos", e.dos);
  if (alone && !Detected(e.dos) && !e.hostName.empty()) VersionLine(e.hostName, e.host);
  if (Detected(e.desqview)) VersionLine("DESQview", e.desqview);
  if (Detected(e.windows)) VersionLine("Windows", e.windows);
  if (Detected(e.os2)) VersionLine("OS/2", e.os2);
}
