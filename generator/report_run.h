// The generator's second half, after the start-up checks: colours, both reports, the caller
// file, the statistics and the finished line. Also the one sequence that writes a bulletin.
#pragma once

#include <string_view>

#include "common/report_colours.h"
#include "generator/bulletin_choice.h"
#include "generator/caller_file.h"
#include "generator/report_writer.h"
#include "generator/speed_tally.h"
#include "platform/text.h"

// The values of the run, gathered by the driver while its checks pass.
struct RunValues {
  Text<6> versionText;
  String reportBasePath;  // the first parameter as typed
  String configPath;      // the QUORL.CFG found, beside the program or installed
  String callerPath;      // RA, a separator where it lacks one, and lastcall.bbs
};

// Reads the colours, writes the bulletin and ends the program.
[[noreturn]] void RunReport(const RunValues& run);

struct BoardStats;

// What one bulletin is made from.
struct BulletinSources {
  std::string_view basePath;    // the reports are this followed by ".ANS" and ".ASC"
  std::string_view callerPath;  // lastcall.bbs
  std::string_view version;     // shown in the title
  ReportColours colours;
  const BulletinChoice* choice = nullptr;  // what the options chose; none: the bulletin as always
  std::string_view htmlPath = {};          // the web copy besides the reports; empty: none
  std::string_view htmlFooter = {};        // the sysop's line under it
  std::string_view jsonPath = {};          // the JSON copy likewise
};
// Steps of the report run's own between the bulletin's steps; each may be left empty.
struct BulletinProgress {
  void (*callerFileOpened)(std::string_view callerPath) = nullptr;
  // After the last record, with what was left out of it (file.damage).
  void (*callerFileRead)(const CallerFile& file) = nullptr;
  // Then, with --board-stats, with what the board's files could not give.
  void (*boardFilesRead)(const BoardStats& board) = nullptr;
  void (*reportsComplete)(std::string_view basePath) = nullptr;  // before they are closed
  void (*outputComplete)(std::string_view path) = nullptr;       // each other output, before
};
// How a bulletin's writing went.
struct BulletinOutcome {
  bool written = false;       // the reports in place; false: another BBS's file, the old kept
  bool leftOut = false;       // callers of the file missing from it, or maybe (AnyLeftOut)
  std::uint16_t failure = 0;  // the first failed other output's error number, or 0
};
// Creates both reports (and the web and JSON copies asked for), writes the header, opens the
// caller file, runs the loop over the records into `tally` and every output, and all of it
// again from the header on when the file changed while it was read. Then the statistics; the
// reports are put in place as one pair, and each other output after them on its own. A
// failure of the reports ends the program and leaves every previous file; one of another
// output keeps its previous file and is shown in the run-time error's form, and the other
// still goes in place. Another BBS's file leaves every previous file as it was.
BulletinOutcome WriteBulletin(ReportWriter& writer, CallerFile& callers, SpeedTally& tally,
                              const BulletinSources& sources,
                              const BulletinProgress& progress = {});
