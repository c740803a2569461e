#include "configurator/configurator.h"
#include "platform/pc.h"
#include "platform/terminal.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartTerminalMachine(argc, argv);
  StartToolkit();
  RunConfigurator();
  pc::Halt(0);
}
