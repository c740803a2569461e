#include "generator/driver.h"
#include "generator/environment.h"
#include "platform/pc.h"
#include "platform/terminal.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartTerminalMachine(argc, argv);
  StartToolkit();
  DetectEnvironment();
  RunGenerator();
}
