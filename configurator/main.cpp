#include "platform/pc.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  pc::StartTerminalMachine(argc, argv);
  pc::Halt(0);
}
