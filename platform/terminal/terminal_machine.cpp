// Placeholder until the terminal machine lands: answers like a plain PC, no terminal work.
#include <cstdlib>

#include "platform/machine.h"
#include "platform/terminal.h"

namespace pc {
namespace {
struct PlainMachine final : Machine {
  [[noreturn]] void Exit(std::uint8_t code) override { std::exit(code); }
};
PlainMachine plain;
}  // namespace

void StartTerminalMachine(int, char**) {
  InstallMachine(&plain);
  ResetScreen(25);
}

}  // namespace pc
