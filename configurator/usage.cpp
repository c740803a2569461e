// QUORLCFG's --help and --version: a short usage text for Linux or for Windows, the version
// line, and the options it takes.
#include "configurator/usage.h"

#include <iterator>

#include "common/program_options.h"
#include "configurator/colour_file.h"

// One text per system built for, each as the user reads it there; an option is listed in both,
// and what both say alike (the command line, the keys) is written once.
#define QUORLCFG_USAGE_LINE "Usage: QUORLCFG [--edit [FILE]] | --help | --version\n"
#define QUORLCFG_KEY_LINES                                                            \
  "Keys:\n"                                                                           \
  "  1 to 15              the colour of the field\n"                                  \
  "  Enter, Down, Up      the next or the previous field\n"                           \
  "  F10                  save QUORL.CFG and end\n"                                   \
  "  Ctrl-C               end without saving (exit status 255)\n"                     \
  "\n"                                                                                \
  "Exit status:\n"                                                                    \
  "  0                    saved (with --edit also: nothing changed)\n"                \
  "  1                    the file to save cannot be written, or FILE not read\n"     \
  "  64                   a command line it refuses (an unknown option, two FILEs)\n" \
  "  255                  Ctrl-C: nothing saved\n"

// clang-format off
#ifdef _WIN32
const std::string_view kConfiguratorUsage =
    QUORLCFG_USAGE_LINE
    "\n"
    "Chooses the nine colours of QUORL's ANSI bulletin on a full screen, against a\n"
    "preview (a console window of at least 80 x 24), and saves them as QUORL.CFG in\n"
    "the current directory, starting from the defaults (an existing one is not\n"
    "read); with --edit, from the colours of FILE, else of QUORL.CFG here, else of\n"
    "the one beside QUORLCFG.exe, saved back there. QUORL.exe reads the QUORL.CFG\n"
    "beside it:\n"
    "  cd /d C:\\QUORL && QUORLCFG --edit\n"
    "\n"
    QUORLCFG_KEY_LINES;
#else
const std::string_view kConfiguratorUsage =
    QUORLCFG_USAGE_LINE
    "\n"
    "Chooses the nine colours of QUORL's ANSI bulletin on a full screen, against a\n"
    "preview (a terminal of at least 80 x 24), and saves them as QUORL.CFG in the\n"
    "current directory, starting from the defaults (an existing one is not read);\n"
    "with --edit, from the colours of FILE, else of QUORL.CFG here, else of the\n"
    "one QUORL reads, saved back there. For the package's QUORL:\n"
    "  cd /etc/quorl && sudo QUORLCFG --edit\n"
    "\n"
    QUORLCFG_KEY_LINES;
#endif
// clang-format on

const std::string_view kConfiguratorVersionLine = "QUORLCFG 1.0\n";

namespace {
constexpr OptionRule kConfiguratorOptions[] = {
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
