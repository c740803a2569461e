#include "generator/report_run.h"

#include "common/cursor_shape.h"
#include "common/report_colours.h"
#include "generator/caller_file.h"
#include "generator/driver.h"
#include "generator/probes.h"
#include "generator/report_writer.h"
#include "platform/pc.h"

namespace {

ReportColours colours;
CallerFile callerFile;  // stays open until the program ends
SpeedTally tally;

}  // namespace

void RunReport() {
  String configPath = ProgramDirectory();
  configPath += "QUORL.CFG";
  ItemStatusLine("Reading [", configPath);
  colours = ReadReportColours(configPath);

  ReportWriter& reports = Reports();
  CreateReports(reports, ReportBasePath);
  WriteReportHeader(reports, colours, VersionText);

  String callerPath = BbsDirectory;
  callerPath += "lastcall.bbs";
  OpenCallerFile(callerFile, callerPath);
  ItemStatusLine("Reading [", callerPath);

  tally = SpeedTally{};
  RunCallerLoop(callerFile, tally, reports, colours);
  WriteReportStatistics(reports, tally, colours);

  String shown = UpperCase(ReportBasePath);
  String item = shown;
  item += ".ANS";
  ItemStatusLine("Writing [", item);
  item = shown;
  item += ".ASC";
  ItemStatusLine("Writing [", item);
  CloseReports(reports);

  String finished("Quorlist v");
  finished += VersionText;
  finished += " finished.";
  StatusLine(finished);
  pc::ConsoleWriteLine();

  CursorOn();
  pc::Halt(0);
}
