// The report run: the caller loop, the bulletin's fixed sequence of steps, and the status lines
// that announce them, from the colours read to the finished line.
#include "generator/report_run.h"

#include "common/cursor_shape.h"
#include "generator/status_lines.h"
#include "platform/pc.h"

namespace {

// What the run holds for its whole length; the caller file stays open until the program ends.
struct ReportRunState {
  ReportColours colours;
  ReportWriter writer;
  CallerFile callerFile;
  SpeedTally tally;
};
ReportRunState reportRun;

void ResetReportRunState() {
  reportRun.colours = ReportColours{};
  ResetReportWriter(reportRun.writer);
  ResetCallerFile(reportRun.callerFile);
  reportRun.tally = SpeedTally{};
}
const bool registered = (pc::RegisterStateReset(&ResetReportRunState), true);

void ShowCallerFileRead(std::string_view callerPath) { ItemStatusLine("Reading [", callerPath); }

// The names the reports get: the base as typed and the extension.
void ShowReportsWritten(std::string_view basePath) {
  String item(basePath);
  item += ".ANS";
  ItemStatusLine("Writing [", item);
  item = basePath;
  item += ".ASC";
  ItemStatusLine("Writing [", item);
}

}  // namespace

void RunCallerLoop(CallerFile& file, SpeedTally& tally, ReportWriter& writer,
                   const ReportColours& colours) {
  CallerRecord record;
  while (!CallerFileAtEnd(file)) {
    ReadNextCaller(file, record);
    std::uint16_t speed = CallerSpeed(record);
    if (speed == 0 || CallerHidden(record)) continue;
    AddCaller(tally, speed);
    WriteCallerRow(writer, MakeCallerRow(record), colours);
  }
}

void WriteBulletin(ReportWriter& writer, CallerFile& callers, SpeedTally& tally,
                   const BulletinSources& sources, const BulletinProgress& progress) {
  CreateReports(writer, sources.basePath);
  WriteReportHeader(writer, sources.colours, sources.version);
  OpenCallerFile(callers, sources.callerPath);
  if (progress.callerFileOpened) progress.callerFileOpened(sources.callerPath);
  tally = SpeedTally{};
  RunCallerLoop(callers, tally, writer, sources.colours);
  WriteReportStatistics(writer, tally, sources.colours);
  if (progress.reportsComplete) progress.reportsComplete(sources.basePath);
  CloseReports(writer);
}

void RunReport(const RunValues& run) {
  ItemStatusLine("Reading [", run.configPath);
  reportRun.colours = ReadReportColours(run.configPath);

  const BulletinSources sources = {
      .basePath = run.reportBasePath,
      .callerPath = run.callerPath,
      .version = run.versionText,
      .colours = reportRun.colours,
  };
  const BulletinProgress progress = {
      .callerFileOpened = ShowCallerFileRead,
      .reportsComplete = ShowReportsWritten,
  };
  WriteBulletin(reportRun.writer, reportRun.callerFile, reportRun.tally, sources, progress);

  String finished("Quorlist v");
  finished += run.versionText;
  finished += " finished.";
  StatusLine(finished);
  pc::ConsoleWriteLine();

  CursorOn();
  pc::Halt(0);
}
