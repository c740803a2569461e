// QUORL's --help and --version: a short usage text for Linux or for Windows, the version line.
#include "generator/usage.h"

#include "common/program_options.h"

// One text per system built for, each as the user reads it there; an option is listed in both.
#ifdef _WIN32
const std::string_view kGeneratorUsage =
    "Usage: QUORL REPORT\n"
    "       QUORL --help | --version\n"
    "\n"
    "Writes the last-callers bulletin of a BBS from the lastcall.bbs in the\n"
    "directory named by RA: REPORT.ANS with ANSI colours and REPORT.ASC in plain\n"
    "text. REPORT is a path without extension (QUORL -- --help names a report\n"
    "--help).\n"
    "\n"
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
    "  REPORT.ANS, REPORT.ASC\n"
    "             written whole on every run that passes the checks; a failed run\n"
    "             leaves the previous pair as it was\n"
    "\n"
    "Exit status:\n"
    "  0          a finished run, or a problem told in QUORL's own words (a missing\n"
    "             file, a bad argument)\n"
    "  2 3 5 100 101 150 ...\n"
    "             \"Runtime error NNN at ...\": a file operation failed\n"
    "  255        stopped with Ctrl-C or Ctrl-Break\n"
    "  129        the console window closed, or the user logged off or Windows shut\n"
    "             down: ended after its clean-up\n";
#else
const std::string_view kGeneratorUsage =
    "Usage: QUORL REPORT\n"
    "       QUORL --help | --version\n"
    "\n"
    "Writes the last-callers bulletin of a BBS from the lastcall.bbs in the\n"
    "directory named by RA: REPORT.ANS with ANSI colours and REPORT.ASC in plain\n"
    "text. REPORT is a path without extension (QUORL -- --help names a report\n"
    "--help).\n"
    "\n"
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
    "  REPORT.ANS, REPORT.ASC\n"
    "             written whole on every run that passes the checks; a failed run\n"
    "             leaves the previous pair as it was\n"
    "\n"
    "Exit status:\n"
    "  0          a finished run, or a problem told in QUORL's own words (a missing\n"
    "             file, a bad argument)\n"
    "  2 3 5 100 101 150 ...\n"
    "             \"Runtime error NNN at ...\": a file operation failed\n"
    "  255        stopped with Ctrl-C; SIGTERM and SIGHUP end it by the signal\n"
    "             after its clean-up (a shell shows 143, 129)\n";
#endif

const std::string_view kGeneratorVersionLine = "QUORL 1.0\n";

void AnswerGeneratorOptions() {
  AnswerProgramOptions({
      .program = "QUORL",
      .usage = kGeneratorUsage,
      .versionLine = kGeneratorVersionLine,
  });
}
