// QUORL's entry: starts the machine and the toolkit, looks at what runs it, then the generator.
#include "generator/driver.h"
#include "generator/environment.h"
#include "generator/usage.h"
#include "platform/pc.h"
#include "platform/start.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartMachine(argc, argv);
  // A run is over in milliseconds: from the options' check of the files it names on, each
  // directory is listed and walked once.
  pc::KeepDirectoryListings();
  AnswerGeneratorOptions();
  StartToolkit();
  DetectEnvironment();
  RunGenerator();
}
