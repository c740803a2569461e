// QUORLCFG's entry: starts the machine, settles the file it saves, asks for the 80 x 24 cells
// its screen needs, then the toolkit and the configurator.
#include <cstdio>

#include "configurator/colour_file.h"
#include "configurator/configurator.h"
#include "configurator/usage.h"
#include "platform/pc.h"
#include "platform/start.h"
#include "toolkit/startup.h"

namespace {

// The edit screen needs 80 x 24 cells; in a smaller terminal this line stands in for it.
std::size_t TooSmallNotice(int columns, int rows, char* text, std::size_t capacity) {
  int n = std::snprintf(text, capacity,
                        "QUORLCFG needs at least 80 x 24 characters; this terminal has %d x %d.",
                        columns, rows);
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

}  // namespace

int main(int argc, char** argv) {
  pc::StartMachine(argc, argv);
  AnswerConfiguratorOptions();
  // Before the screen: a file that cannot be read or saved is said on one line, and the
  // terminal was never touched.
  ChooseColourFile();
  pc::RequireTerminalSize(80, 24, &TooSmallNotice);
  StartToolkit();
  RunConfigurator();
  pc::Halt(0);
}
