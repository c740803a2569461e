// The report run: the caller loop, the bulletin's fixed sequence of steps, and the status lines
// that announce them, from the colours read to the finished line.
#include "generator/report_run.h"

#include <initializer_list>

#include "common/cursor_shape.h"
#include "generator/board_files.h"
#include "generator/html_writer.h"
#include "generator/json_writer.h"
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
    ShowProblem(label, file.path);
  }
  if (damage.partialBytes > 0) {
    String label("Partial record left out (");
    label += DecimalText(static_cast<std::int64_t>(damage.partialBytes));
    label += damage.partialBytes == 1 ? " byte at offset " : " bytes at offset ";
    label += DecimalText(static_cast<std::int64_t>(damage.partialOffset));
    label += ") of [";
    ShowProblem(label, file.path);
  }
}

// Each block of the board's statistics that a file could not give, in the blocks' order.
void ShowBoardFilesLeftOut(const BoardStats& board) {
  const struct {
    const BoardFile& file;
    std::string_view block;
    std::string_view beforeSize, afterSize;  // what a short file's size is said with
  } files[] = {
      {board.sysInfo, "Calls to this board", "only ", " of 168 bytes"},
      {board.timeLog, "Usage by hour", "only ", " of 71 bytes"},
      {board.userOn, "On line now", "", " bytes, not whole nodes of 214"},
  };
  for (const auto& f : files) {
    if (f.file.state == BoardFileState::Read) continue;
    String what(f.block);
    what += " left out, ";
    if (f.file.state == BoardFileState::Missing) {
      what += "no such file";
    } else if (f.file.state == BoardFileState::Short) {
      what += f.beforeSize;
      what += DecimalText(static_cast<std::int64_t>(f.file.bytes));
      what += f.afterSize;
    } else if (f.file.link.found()) {
      what += "another user's link";
    } else {
      what += "not readable (error ";
      what += DecimalText(f.file.error);
      what += ")";
    }
    what += " [";
    if (f.file.link.found()) LinkNotFollowedLine(f.file.link);
    ShowProblem(what, f.file.path);
  }
}

void ShowOutputWritten(std::string_view path) { ItemStatusLine("Writing [", path); }

// The outputs besides the reports, each begun only when asked for.
struct OtherOutput {
  std::string_view BulletinSources::*path;
  RowSink& (*begin)(std::string_view path);
  ReplacementFile& (*finish)();
};
constexpr OtherOutput kOtherOutputs[] = {
    {&BulletinSources::htmlPath, BeginWebCopy, FinishWebCopy},
    {&BulletinSources::jsonPath, BeginJsonCopy, FinishJsonCopy},
};
constexpr int kOtherOutputCount = sizeof kOtherOutputs / sizeof kOtherOutputs[0];

// The names the reports get: the base as typed and the extension.
void ShowReportsWritten(std::string_view basePath) {
  for (std::string_view extension : {".ANS", ".ASC"}) {
    String item(basePath);
    item += extension;
    ShowOutputWritten(item);
  }
}

}  // namespace

void RunCallerLoop(CallerFile& file, SpeedTally& tally, ReportWriter& writer,
                   const ReportColours& colours) {
  // The switches are made before the loop, the first row's and the later rows', so that no row
  // looks them up: `rowSwitches` are the next row's.
  CallerRowSwitches switches;
  MakeCallerRowSwitches(switches, colours);
  const RowSwitchBytes* rowSwitches = &switches.first.switches;
  RowCursor at = BeginCallerRows(writer);
  LoopTally counts;
  // The records are taken where the reading put them, block by block: no copy of a record.
  for (CallerRecords records; (records = TakeCallerRecords(file)).count != 0;) {
    for (std::size_t i = 0; i < records.count; ++i) {
      const CallerRecord& record = records.first[i];
      if (!CallerRecordPossible(record)) {
        LeaveOutImpossibleRecord(file, records.offset + i * kCallerRecordBytes);
        continue;
      }
      const std::uint16_t speed = CallerSpeed(record);
      if (speed == 0 || CallerHidden(record)) continue;
      CountCaller(counts, speed);
      at = PutCallerRow(writer, at, record, *rowSwitches);
      rowSwitches = &switches.later.switches;
    }
  }
  EndCallerRows(writer, at);
  const bool anyRow = rowSwitches != &switches.first.switches;
  EndCallerRowColours(switches, anyRow);
  AddLoopTally(tally, counts);
}

void WriteBulletin(ReportWriter& writer, CallerFile& callers, SpeedTally& tally,
                   const BulletinSources& sources, const BulletinProgress& progress) {
  const BulletinChoice& choice = sources.choice != nullptr ? *sources.choice : kBulletinAsAlways;
  ReportSink reports(writer);
  RowSink* sinks[1 + kOtherOutputCount] = {&reports};
  int sinkCount = 1;

  CreateReports(writer, sources.basePath);
  for (const OtherOutput& output : kOtherOutputs) {
    std::string_view path = sources.*output.path;
    if (!path.empty()) sinks[sinkCount++] = &output.begin(path);
  }
  const Text<kTitleRowWidth> titleRow = TitleRow(choice, sources.version);
  BulletinChoice wide = choice;
  wide.form.narrow = false;
  const Text<kTitleRowWidth> wideTitleRow = TitleRow(wide, sources.version);
  RowForm form = choice.form;
  form.speedColumn = SpeedColumnOf(choice.labels);
  // One time for every output that tells it; the reports do not.
  const BulletinHeading heading = {
      .titleRow = titleRow,
      .wideTitleRow = wideTitleRow,
      .colours = &sources.colours,
      .safeAnsi = choice.safeAnsi,
      .form = form,
      .madeAt = sinkCount > 1 ? pc::LocalDateTime() : pc::DateTime{},
      .footer = sources.htmlFooter,
      .everyCaller = choice.jsonEveryCaller,
  };
  for (int i = 0; i < sinkCount; ++i) sinks[i]->Header(heading);
  OpenCallerFile(callers, sources.callerPath);
  if (progress.callerFileOpened) progress.callerFileOpened(sources.callerPath);
  // The board's files beside the caller file, read before its records so that the blocks'
  // lines are known while the rows are chosen.
  const BoardStats* board = nullptr;
  if (choice.boardStats) board = &ReadBoardStats(pc::DirectoryPart(sources.callerPath), choice);
  tally = SpeedTally{};
  // The loop is chosen once for the run: the reports' own, unless callers or lines are chosen
  // or other outputs want the rows too.
  BulletinStatistics statistics = {.tally = &tally};
  if (sinkCount > 1 || ChoosesRows(choice)) {
    statistics = RunChosenCallerLoop(callers, choice, tally, sinks, sinkCount, board);
  } else {
    RunCallerLoop(callers, tally, writer, sources.colours);
  }
  if (progress.callerFileRead) progress.callerFileRead(callers);
  if (board != nullptr && progress.boardFilesRead) progress.boardFilesRead(*board);
  statistics.board = board;
  for (int i = 0; i < sinkCount; ++i) sinks[i]->Statistics(statistics);
  if (progress.reportsComplete) progress.reportsComplete(sources.basePath);

  ReplacementFile* others[kOtherOutputCount];
  int otherCount = 0;
  for (const OtherOutput& output : kOtherOutputs) {
    std::string_view path = sources.*output.path;
    if (path.empty()) continue;
    if (progress.outputComplete) progress.outputComplete(path);
    others[otherCount++] = &output.finish();
  }
  CloseReports(writer, others, otherCount);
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
      .htmlPath = GivenOptions().htmlPath,
      .htmlFooter = GivenOptions().htmlFooter,
      .jsonPath = GivenOptions().jsonPath,
  };
  const BulletinProgress progress = {
      .callerFileOpened = ShowCallerFileRead,
      .callerFileRead = ShowCallersLeftOut,
      .boardFilesRead = ShowBoardFilesLeftOut,
      .reportsComplete = ShowReportsWritten,
      .outputComplete = ShowOutputWritten,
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
