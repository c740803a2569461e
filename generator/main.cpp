// QUORL's entry: starts the machine and the toolkit, looks at what runs it, then the generator.
#include "generator/driver.h"
#include "generator/environment.h"
#include "generator/usage.h"
#include "platform/pc.h"
#include "platform/start.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartMachine(argc, argv);
  AnswerGeneratorOptions();
  StartToolkit();
  DetectEnvironment();
  RunGenerator();
}
