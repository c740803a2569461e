// QUORL's --help and --version: a short usage text for Linux or for Windows, the version line.
#include "generator/usage.h"

#include "common/program_options.h"
#include "generator/run_options.h"

// One text per system built for, each as the user reads it there; what they say alike (what
// QUORL writes, the options, the reports, the exit statuses of a run) is written once.
#define QUORL_USAGE_HEAD                                                              \
  "Usage: QUORL [OPTION]... REPORT\n"                                                 \
  "       QUORL --help | --version\n"                                                 \
  "\n"                                                                                \
  "Writes the last-callers bulletin of a BBS from the lastcall.bbs in the\n"          \
  "directory named by RA: REPORT.ANS with ANSI colours and REPORT.ASC in plain\n"     \
  "text. REPORT is a path without extension (QUORL -- --help names a report\n"        \
  "--help).\n"                                                                        \
  "\n"                                                                                \
  "Options (--name=value, or --name value where the value does not begin with --):\n" \
  "  --last=N        list only the N most recent callers (1 to 32767; given twice,\n" \
  "                  the last counts)\n"                                              \
  "  --rows=N        only the newest callers that fit a screen of N rows with the\n"  \
  "                  prompt below (11 to 200; 25 for 80x25); with --last, fewer\n"    \
  "  --exclude=NAME  leave out that name or handle (1 to 35 characters), in any\n"    \
  "                  case (up to 64 times)\n"                                         \
  "  --all-speeds    a count line for every speed present, in rising order\n"         \
  "  --columns=N     40: a bulletin for 40-column terminals; 80: the usual one\n"     \
  "  --handles       show a caller's handle, where there is one, for the name\n"      \
  "  --title=TEXT    the board's name (not empty), centred in place of the title\n"   \
  "  --safe-ansi     an .ANS for any terminal: cursor homed, colours reset at end\n"  \
  "  --strict        exit status 1, not 0, when a start-up check failed or callers\n" \
  "                  were left out (a damaged lastcall.bbs)\n"                        \
  "  --quiet         nothing on the screen or in the log; each problem one line on\n" \
  "                  standard error, QUORL: WHAT [FILE] (for a journal)\n"            \
  "  --html=FILE     also the bulletin as a web page (UTF-8 HTML), in the same run\n" \
  "  --html-footer=TEXT\n"                                                            \
  "                  a line of yours under the web page (how to reach the board)\n"   \
  "  --json=FILE     also the bulletin as JSON for programs, in the same run\n"       \
  "  --json-all      the JSON lists every caller, each marked as listed or not\n"     \
  "  --label=SPEED:TEXT\n"                                                            \
  "                  show TEXT (1 to 6 characters) for that speed, and count the\n"   \
  "                  speeds of one TEXT on one line (up to 64 speeds)\n"              \
  "  --board-stats   the board's total calls, minutes on line by hour and who is\n"   \
  "                  on line, from SYSINFO.BBS, TIMELOG.BBS and USERON.BBS in RA\n"   \
  "  --merge-within=MINUTES\n"                                                        \
  "                  one row for a caller who logged on again within MINUTES (1\n"    \
  "                  to 1440) of logging off\n"                                       \
  "\n"
// The second shared part of the usage text. It starts in the middle of the "Files:" list, so each
// system's text must place it directly after its own QUORL.CFG entry, and it stops inside the
// "Exit status:" list, so the statuses that differ by system can follow as further lines. For that
// reason the statuses stay the last section here and no semicolon ends the macro. It is a macro
// and not a constant because the compiler joins neighbouring string literals into one text, which
// it cannot do with a string_view. Each line but the last needs its backslash.
#define QUORL_REPORTS_AND_EXIT_LINES                                                 \
  "  REPORT.ANS, REPORT.ASC\n"                                                       \
  "             written whole on every run that passes the checks; a failed run\n"   \
  "             leaves the previous pair as it was, and so does a lastcall.bbs\n"    \
  "             of another BBS; a web copy or JSON that fails keeps its old\n"       \
  "             file, and the pair is written all the same\n"                        \
  "\n"                                                                               \
  "Exit status:\n"                                                                   \
  "  0          a finished run, or a problem told in QUORL's own words (a missing\n" \
  "             file, a bad argument)\n"                                             \
  "  1          with --strict: a start-up check failed, or callers were left out\n"  \
  "             of the bulletin (its lines say which)\n"                             \
  "  2 3 5 100 101 150 ...\n"                                                        \
  "             \"Runtime error NNN at ...\": a file operation failed (2: a file\n"  \
  "             was not found; of the web copy or the JSON: the reports are\n"      \
  "             written all the same)\n"                                            \
  "  64         a command line it refuses (an unknown option, a bad value)\n"

// clang-format off
#ifdef _WIN32
const std::string_view kGeneratorUsage =
    QUORL_USAGE_HEAD
    "Example (a BBS event, or a Task Scheduler task started in QUORL.exe's folder):\n"
    "  cmd /c \"set RA=C:\\RA&& QUORL C:\\RA\\TXTFILES\\QUORL >>C:\\RA\\QUORL.LOG 2>&1\"\n"
    "\n"
    "Environment:\n"
    "  %RA%       the BBS system directory holding lastcall.bbs (any case); unset:\n"
    "             the root of the current drive\n"
    "\n"
    "Files:\n"
    "  QUORL.CFG  the bulletin's colours, made by QUORLCFG; read from beside\n"
    "             QUORL.exe\n"
    QUORL_REPORTS_AND_EXIT_LINES
    "  255        stopped with Ctrl-C or Ctrl-Break\n"
    "  129        the console window closed, or the user logged off or Windows shut\n"
    "             down: ended after its clean-up\n";
#else
// The text for every system other than Windows, under the same name as the Windows one, so the
// code that uses it needs no test of its own. It is put together in the order head, example,
// environment, files, shared reports and statuses, then the endings by signal. The shell's numbers
// there are 128 plus the signal: SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129. The whole
// is a single literal, so the view stays valid for the life of the program. A change to what both
// systems say belongs in the two macros, or the texts drift apart.
const std::string_view kGeneratorUsage =
    QUORL_USAGE_HEAD
    "Example (cron, a BBS event):\n"
    "  RA=/srv/bbs QUORL /srv/bbs/txtfiles/quorl >>/var/log/quorl.log 2>&1\n"
    "\n"
    "Environment:\n"
    "  RA         the BBS system directory holding lastcall.bbs (any case); unset: /\n"
    "\n"
    "Files:\n"
    "  QUORL.CFG  the bulletin's colours, made by QUORLCFG; looked for beside the\n"
    "             QUORL program, then in the etc/quorl/ of its installation\n"
    "             (PREFIX/bin/QUORL reads PREFIX/etc/quorl/, /usr/bin/QUORL reads\n"
    "             /etc/quorl/)\n"
    QUORL_REPORTS_AND_EXIT_LINES
    "  255        stopped with Ctrl-C; SIGTERM and SIGHUP end it by the signal\n"
    "             after its clean-up (a shell shows 143, 129)\n";
#endif
// clang-format on

const std::string_view kGeneratorVersionLine = "QUORL 1.0\n";

namespace {

// One row for each option that the usage text lists, in the same order; nothing compares the two,
// so a new option needs a row here, a taker in run_options.h and its lines in QUORL_USAGE_HEAD.
// The row says only whether a value belongs to the option; judging that value is left to the
// taker, which answers with the reason for a refusal or with {}. Limits in the usage text are
// typed by hand too: the 6 characters and 64 speeds of --label repeat kSpeedLabelMost and
// kMaxSpeedLabels. Some names begin with another row's whole name (--html and --html-footer,
// --json and --json-all), so a name has to be matched in full.
constexpr OptionRule kGeneratorOptions[] = {
    {.name = "--last", .takesValue = true, .take = TakeLast},
    {.name = "--rows", .takesValue = true, .take = TakeRows},
    {.name = "--exclude", .takesValue = true, .take = TakeExclude},
    {.name = "--all-speeds", .takesValue = false, .take = TakeAllSpeeds},
    {.name = "--columns", .takesValue = true, .take = TakeColumns},
    {.name = "--handles", .takesValue = false, .take = TakeHandles},
    {.name = "--title", .takesValue = true, .take = TakeTitle},
    {.name = "--safe-ansi", .takesValue = false, .take = TakeSafeAnsi},
    {.name = "--strict", .takesValue = false, .take = TakeStrict},
    {.name = "--quiet", .takesValue = false, .take = TakeQuiet},
    {.name = "--html", .takesValue = true, .take = TakeHtml},
    {.name = "--html-footer", .takesValue = true, .take = TakeHtmlFooter},
    {.name = "--json", .takesValue = true, .take = TakeJson},
    {.name = "--json-all", .takesValue = false, .take = TakeJsonAll},
    {.name = "--label", .takesValue = true, .take = TakeLabel},
    {.name = "--board-stats", .takesValue = false, .take = TakeBoardStats},
    {.name = "--merge-within", .takesValue = true, .take = TakeMergeWithin},
};

}  // namespace

// Returns nothing: what the options said is read afterwards through GivenOptions(), so this call
// has to come before any code that depends on them, such as the choice of --quiet, which must take
// effect before anything is shown. --help and --version have no row in the table; their texts are
// handed over beside it.
void AnswerGeneratorOptions() {
  // The count is worked out from the table's size, so a row added or removed above needs no change
  // here. CheckOutputTargets is given apart from the takers because it judges options against each
  // other, which can be done only when all have been taken: with --html-footer ahead of --html,
  // the footer's taker cannot know yet whether a web copy will be asked for. The struct is a
  // temporary that lasts until the call returns, while the table and the texts it refers to last
  // as long as the program.
  AnswerProgramOptions({
      .program = "QUORL",
      .usage = kGeneratorUsage,
      .versionLine = kGeneratorVersionLine,
      .options = kGeneratorOptions,
      .optionCount = sizeof kGeneratorOptions / sizeof kGeneratorOptions[0],
      .check = CheckOutputTargets,
  });
}
