// QUORL.CFG beside the program first (a copy kept with the binary keeps its own colours), then in
// the configuration directory of the installation, as found on disk.
#include "common/configuration_lookup.h"

#include <string_view>

#include "common/file_probes.h"
#include "platform/pc.h"

namespace {

// QUORL.CFG in a directory, under its name on disk, when it is there.
bool ConfigurationIn(std::string_view directory, String& path, SkippedLinks* skipped) {
  String found;
  pc::ForeignName link;
  if (!JoinPath(path, directory, "QUORL.CFG")) return false;
  if (!FileExists(path, &found, &link)) {
    if (link.found() && skipped != nullptr && skipped->count < 2) {
      skipped->links[skipped->count++] = link;
    }
    return false;
  }
  path = found;
  return true;
}

}  // namespace

String FindConfiguration(SkippedLinks* skipped) {
  if (skipped != nullptr) *skipped = SkippedLinks{};
  String path;
  if (ConfigurationIn(ProgramDirectory(), path, skipped)) return path;
  std::string_view installed = pc::ConfigurationDirectory();
  if (!installed.empty() && ConfigurationIn(installed, path, skipped)) return path;
  return {};
}
