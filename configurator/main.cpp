#include "configurator/configurator.h"
#include "configurator/usage.h"
#include "platform/pc.h"
#include "platform/terminal.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartTerminalMachine(argc, argv);
  AnswerConfiguratorOptions();
  StartToolkit();
  RunConfigurator();
  pc::Halt(0);
}
