// QUORLCFG's --help and --version: a short usage text for Linux or for Windows, the version
// line.
#include "configurator/usage.h"

#include "common/program_options.h"

// One text per system built for, each as the user reads it there; an option is listed in both.
#ifdef _WIN32
const std::string_view kConfiguratorUsage =
    "Usage: QUORLCFG\n"
    "       QUORLCFG --help | --version\n"
    "\n"
    "Chooses the nine colours of QUORL's ANSI bulletin on a full screen, against a\n"
    "preview (a console window of at least 80 x 24), and saves them as QUORL.CFG in\n"
    "the current directory. Every run starts from the default colours; an existing\n"
    "QUORL.CFG is replaced, never read. QUORL.exe reads the QUORL.CFG beside it:\n"
    "  cd /d C:\\QUORL && QUORLCFG\n"
    "\n"
    "Keys:\n"
    "  1 to 15              the colour of the field\n"
    "  Enter, Down, Up      the next or the previous field\n"
    "  F10                  save QUORL.CFG and end\n"
    "  Ctrl-C               end without saving (exit status 255)\n";
#else
const std::string_view kConfiguratorUsage =
    "Usage: QUORLCFG\n"
    "       QUORLCFG --help | --version\n"
    "\n"
    "Chooses the nine colours of QUORL's ANSI bulletin on a full screen, against a\n"
    "preview (a terminal of at least 80 x 24), and saves them as QUORL.CFG in the\n"
    "current directory. Every run starts from the default colours; an existing\n"
    "QUORL.CFG is replaced, never read. For the package's QUORL:\n"
    "  cd /etc/quorl && sudo QUORLCFG\n"
    "\n"
    "Keys:\n"
    "  1 to 15              the colour of the field\n"
    "  Enter, Down, Up      the next or the previous field\n"
    "  F10                  save QUORL.CFG and end\n"
    "  Ctrl-C               end without saving (exit status 255)\n";
#endif

const std::string_view kConfiguratorVersionLine = "QUORLCFG 1.0\n";

void AnswerConfiguratorOptions() {
  AnswerProgramOptions({
      .program = "QUORLCFG",
      .usage = kConfiguratorUsage,
      .versionLine = kConfiguratorVersionLine,
  });
}
