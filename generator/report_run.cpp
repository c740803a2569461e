// The report run: the caller loop, the bulletin's fixed sequence of steps, and the status lines
// that announce them, from the colours read to the finished line.
#include "generator/report_run.h"

#include "common/cursor_shape.h"
#include "generator/run_options.h"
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

const BulletinChoice kBulletinAsAlways{};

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
  const BulletinChoice& choice = sources.choice != nullptr ? *sources.choice : kBulletinAsAlways;
  ReportSink reports(writer, sources.colours);
  RowSink* const sinks[] = {&reports};
  constexpr int kSinkCount = 1;

  CreateReports(writer, sources.basePath);
  const Text<kTitleRowWidth> titleRow = TitleRow(choice, sources.version);
  const BulletinHeading heading = {
      .titleRow = titleRow, .colours = &sources.colours, .safeAnsi = choice.safeAnsi};
  for (RowSink* sink : sinks) sink->Header(heading);
  OpenCallerFile(callers, sources.callerPath);
  if (progress.callerFileOpened) progress.callerFileOpened(sources.callerPath);
  tally = SpeedTally{};
  // The loop is chosen once for the run: the reports' own, unless callers or lines are chosen.
  BulletinStatistics statistics = {.tally = &tally};
  if (ChoosesRows(choice)) {
    statistics = RunChosenCallerLoop(callers, choice, tally, sinks, kSinkCount);
  } else {
    RunCallerLoop(callers, tally, writer, sources.colours);
  }
  for (RowSink* sink : sinks) sink->Statistics(statistics);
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
      .choice = &GivenOptions().bulletin,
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
