// The command line as the machine hands it over, and the one way out before a program starts:
// a text on standard output or standard error, nothing shown, nothing to give back.
#include <cstdio>
#include <cstdlib>

#include "platform/machine.h"

namespace pc {

int ParamCount() { return CurrentMachine().ParamCount(); }

std::string_view ParamStr(int index) {
  if (index < 1 || index > ParamCount()) return {};
  return CurrentMachine().ParamStr(index);
}

void PrintAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text, false, 0);
  std::abort();  // a machine's PrintAndEnd never returns
}

void UsageErrorAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text, true, kUsageErrorExitCode);
  std::abort();
}

void StartFailureAndEnd(std::string_view text) {
  CurrentMachine().PrintAndEnd(text, true, 1);
  std::abort();
}

void WriteStandardError(std::string_view line) { CurrentMachine().WriteStandardError(line); }
void SilenceConsole() { CurrentMachine().Silence(); }

void Machine::WriteStandardError(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Nothing has been shown or changed yet, so there is nothing to give back: no exit handlers,
// no screen, straight out.
void Machine::PrintAndEnd(std::string_view text, bool toStandardError, std::uint8_t exitCode) {
  std::FILE* stream = toStandardError ? stderr : stdout;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
  std::_Exit(exitCode);
}

}  // namespace pc
