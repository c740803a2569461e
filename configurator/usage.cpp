// QUORLCFG's --help and --version: a short usage text, the version line.
#include "configurator/usage.h"

#include "common/program_options.h"

const std::string_view kConfiguratorUsage =
    "Usage: QUORLCFG\n"
    "       QUORLCFG --help | --version\n"
    "\n"
    "Chooses the nine colours of QUORL's ANSI bulletin on a full screen, against a\n"
    "preview (a terminal of at least 80 x 24), and saves them as QUORL.CFG in the\n"
    "current directory. Every run starts from the default colours; an existing\n"
    "QUORL.CFG is replaced, never read. For an installed QUORL:\n"
    "  cd " QUORL_SYSCONFDIR
    " && sudo QUORLCFG\n"
    "\n"
    "Keys:\n"
    "  1 to 15              the colour of the field\n"
    "  Enter, Down, Up      the next or the previous field\n"
    "  F10                  save QUORL.CFG and end\n"
    "  Ctrl-C               end without saving (exit status 255)\n";

const std::string_view kConfiguratorVersionLine = "QUORLCFG 1.0\n";

void AnswerConfiguratorOptions() {
  AnswerProgramOptions({
      .program = "QUORLCFG",
      .usage = kConfiguratorUsage,
      .versionLine = kConfiguratorVersionLine,
  });
}
