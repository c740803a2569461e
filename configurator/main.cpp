#include "configurator/configurator.h"
#include "configurator/usage.h"
#include "platform/pc.h"
#include "platform/start.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartMachine(argc, argv);
  AnswerConfiguratorOptions();
  StartToolkit();
  RunConfigurator();
  pc::Halt(0);
}
