// The command line as the programs see it, the same on every machine: the options answered
// before a program starts (--help, --version) and the parameters after a leading "--".
#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

namespace pc {
namespace {

struct OptionName {
  std::string_view name;
  ProgramOption option;
};
constexpr OptionName kOptionNames[] = {
    {"--help", ProgramOption::kHelp},
    {"-h", ProgramOption::kHelp},
    {"--version", ProgramOption::kVersion},
    {"-V", ProgramOption::kVersion},
};

// 1 when the machine's first parameter is "--", which only ends the options.
int OptionsEnd() {
  Machine& m = CurrentMachine();
  return m.ParamCount() >= 1 && m.ParamStr(1) == "--" ? 1 : 0;
}

}  // namespace

int ParamCount() { return CurrentMachine().ParamCount() - OptionsEnd(); }

std::string_view ParamStr(int index) {
  if (index < 1 || index > ParamCount()) return {};
  return CurrentMachine().ParamStr(index + OptionsEnd());
}

ProgramOption RequestedOption() {
  Machine& m = CurrentMachine();
  if (m.ParamCount() != 1) return ProgramOption::kRun;  // an option only as the one parameter
  for (const OptionName& o : kOptionNames) {
    if (m.ParamStr(1) == o.name) return o.option;
  }
  return ProgramOption::kRun;
}

void PrintAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text);
  std::abort();  // a machine's PrintAndEnd never returns
}

// Nothing has been shown or changed yet, so there is nothing to give back: no exit handlers,
// no screen, straight out.
void Machine::PrintAndEnd(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace pc
