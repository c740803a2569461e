// QUORLCFG's --help and --version: a short usage text, the version line.
#include "configurator/usage.h"

#include <iterator>

#include "common/program_options.h"
#include "configurator/colour_file.h"

const std::string_view kConfiguratorUsage =
    "Usage: QUORLCFG\n"
    "       QUORLCFG --edit [FILE]\n"
    "       QUORLCFG --help | --version\n"
    "\n"
    "Chooses the nine colours of QUORL's ANSI bulletin on a full screen, against a\n"
    "preview (a terminal of at least 80 x 24), and saves them as QUORL.CFG in the\n"
    "current directory. Without --edit every run starts from the default colours;\n"
    "an existing QUORL.CFG is replaced, never read. For an installed QUORL:\n"
    "  cd " QUORL_SYSCONFDIR
    " && sudo QUORLCFG\n"
    "\n"
    "Option:\n"
    "  --edit [FILE]        start from the colours in use and save them back: those\n"
    "                       of FILE, else of QUORL.CFG here, else of the QUORL.CFG\n"
    "                       QUORL reads (beside it, then in\n"
    "                       " QUORL_SYSCONFDIR
    "), else a new QUORL.CFG here.\n"
    "                       Typing replaces a field's value, Esc puts it back; F10\n"
    "                       with nothing changed leaves the file as it was:\n"
    "                         cd " QUORL_SYSCONFDIR
    " && sudo QUORLCFG --edit\n"
    "\n"
    "Keys:\n"
    "  1 to 15              the colour of the field\n"
    "  Enter, Down, Up      the next or the previous field\n"
    "  F10                  save QUORL.CFG and end\n"
    "  Ctrl-C               end without saving (exit status 255)\n";

const std::string_view kConfiguratorVersionLine = "QUORLCFG 1.0\n";

namespace {
constexpr OptionSpec kConfiguratorOptions[] = {
    {.name = "--edit", .takesValue = false, .take = &TakeEditOption},
};
}  // namespace

void AnswerConfiguratorOptions() {
  AnswerProgramOptions({
      .program = "QUORLCFG",
      .usage = kConfiguratorUsage,
      .versionLine = kConfiguratorVersionLine,
      .options = kConfiguratorOptions,
      .optionCount = std::size(kConfiguratorOptions),
  });
}
