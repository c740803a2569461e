#include "generator/environment.h"

#include <string_view>

#include "generator/text_ops.h"
#include "platform/pc.h"

EnvironmentInfo Environment;

bool Detected(const Version& version) { return version.major != 0 || version.minor != 0; }

void DetectEnvironment() {
  Environment = EnvironmentInfo();

  pc::DosVersion(Environment.Dos.major, Environment.Dos.minor);
  // OS/2's DOS support reports 10.x for OS/2 1.x and 20.x for 2.x and later.
  if (Environment.Dos.major >= 10) {
    Environment.Os2.major = static_cast<std::uint8_t>(Environment.Dos.major / 10);
    Environment.Os2.minor = Environment.Dos.minor;
  }

  std::uint8_t al = 0, ah = 0;
  pc::WindowsQuery(al, ah);
  if (al == 0x01 || al == 0xFF) {
    Environment.Windows = {2, 0};  // Windows/386 2.x answers without a version
  } else if (al != 0x00 && al != 0x80) {
    Environment.Windows = {al, ah};
  }

  std::uint8_t bh = 0, bl = 0;
  al = 0xFF;
  pc::DesqviewQuery(al, bh, bl);
  if (al != 0xFF) Environment.Desqview = {bh, bl};

  if (!Detected(Environment.Dos) && !pc::HostSystemName().empty()) {
    Environment.HostName = pc::HostSystemName();
    pc::HostSystemVersion(Environment.Host.major, Environment.Host.minor);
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
  bool alone = !Detected(e.Os2) && !Detected(e.Windows) && !Detected(e.Desqview);
  if (alone && Detected(e.Dos)) VersionLine("Dos", e.Dos);
  if (alone && !Detected(e.Dos) && !e.HostName.empty()) VersionLine(e.HostName, e.Host);
  if (Detected(e.Desqview)) VersionLine("DESQview", e.Desqview);
  if (Detected(e.Windows)) VersionLine("Windows", e.Windows);
  if (Detected(e.Os2)) VersionLine("OS/2", e.Os2);
}
