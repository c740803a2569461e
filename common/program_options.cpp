// --help and --version, answered the same way by both programs.
#include "common/program_options.h"

#include "platform/pc.h"

void AnswerProgramOptions(std::string_view usage, std::string_view versionLine) {
  switch (pc::RequestedOption()) {
    case pc::ProgramOption::kHelp:
      pc::PrintAndEnd(usage);
    case pc::ProgramOption::kVersion:
      pc::PrintAndEnd(versionLine);
    case pc::ProgramOption::kRun:
      return;
  }
}
