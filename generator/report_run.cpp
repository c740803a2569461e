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

// What the bulletin lacks of the caller file, in the order of the file, right below the line
// that named it: a log then tells at once which run left out what, and where to look.
void ShowCallersLeftOut(const CallerFile& file) {
  const CallerFileDamage& damage = file.damage;
  if (damage.impossibleRecords > 0) {
    String label(DecimalText(static_cast<std::int64_t>(damage.impossibleRecords)));
    label += damage.impossibleRecords == 1 ? " damaged record left out (at offset "
                                           : " damaged records left out (first at offset ";
    label += DecimalText(static_cast<std::int64_t>(damage.firstImpossibleOffset));
    label += ") of [";
    ItemStatusLine(label, file.path);
  }
  if (damage.partialBytes > 0) {
    String label("Partial record left out (");
    label += DecimalText(static_cast<std::int64_t>(damage.partialBytes));
    label += damage.partialBytes == 1 ? " byte at offset " : " bytes at offset ";
    label += DecimalText(static_cast<std::int64_t>(damage.partialOffset));
    label += ") of [";
    ItemStatusLine(label, file.path);
  }
}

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
  while (ReadNextCaller(file, record)) {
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
  if (progress.callerFileRead) progress.callerFileRead(callers);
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
      .callerFileRead = ShowCallersLeftOut,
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
