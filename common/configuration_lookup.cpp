// QUORL.CFG beside the program first (a copy kept with the binary keeps its own colours), then in
// the configuration directory of the installation, as found on disk.
#include "common/configuration_lookup.h"

#include <string_view>

#include "common/file_probes.h"
#include "platform/pc.h"

namespace {

// QUORL.CFG in a directory, under its name on disk, when it is there.
bool ConfigurationIn(std::string_view directory, String& path) {
  String found;
  if (!JoinPath(path, directory, "QUORL.CFG") || !FileExists(path, &found)) return false;
  path = found;
  return true;
}

}  // namespace

String FindConfiguration() {
  String path;
  if (ConfigurationIn(ProgramDirectory(), path)) return path;
  std::string_view installed = pc::ConfigurationDirectory();
  if (!installed.empty() && ConfigurationIn(installed, path)) return path;
  return {};
}
