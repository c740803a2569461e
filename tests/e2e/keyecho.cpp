// Prints the code of every key read through the toolkit, one per line as "<code> <extended>",
// until q. For checking the key decoding against a real terminal.
#include <cstdio>

#include "platform/pc.h"
#include "platform/start.h"
#include "toolkit/keyboard.h"
#include "toolkit/startup.h"

int main(int argc, char** argv) {
  pc::StartMachine(argc, argv);
  StartToolkit();
  pc::ConsoleWriteLine("keyecho ready");
  for (;;) {
    std::uint8_t code = GetKey();
    if (code == 'q' && !LastKeyExtended) break;
    char line[16];
    std::snprintf(line, sizeof line, "%u %u", code, LastKeyExtended);
    pc::ConsoleWriteLine(line);
  }
  pc::ConsoleWriteLine("keyecho done");
  pc::Halt(0);
}
