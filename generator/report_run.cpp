// The report run: the caller loop, the bulletin's fixed sequence of steps, and the status lines
// that announce them, from the colours read to the finished line.
#include "generator/report_run.h"

#include <initializer_list>

#include "common/cursor_shape.h"
#include "generator/board_files.h"
#include "generator/html_writer.h"
#include "generator/json_writer.h"
#include "generator/output_file.h"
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

// "1 byte" or "N bytes".
String Bytes(std::uint64_t count) {
  String text(DecimalText(static_cast<std::int64_t>(count)));
  text += count == 1 ? " byte" : " bytes";
  return text;
}

// One line of what was left out: `what`, its size, `where` and the offset, of the file.
void LeftOutLine(const CallerFile& file, std::string_view what, std::string_view size,
                 std::string_view where, std::uint64_t at) {
  String label(what);
  label += size;
  label += where;
  label += DecimalText(static_cast<std::int64_t>(at));
  label += ") of [";
  ShowProblem(label, file.path);
}

// What this BBS's records lack in the file: a fragment before the part read from its end,
// damaged records, a tear, a partial record.
void ShowRecordsLeftOut(const CallerFile& file) {
  const CallerFileDamage& damage = file.damage;
  if (damage.fragmentBytes > 0) {
    LeftOutLine(file, "Fragment of ", Bytes(damage.fragmentBytes), " left out (before offset ",
                damage.fragmentBefore);
  }
  if (const std::uint64_t count = damage.impossibleRecords) {
    LeftOutLine(file, "", DecimalText(static_cast<std::int64_t>(count)),
                count == 1 ? " damaged record left out (at offset "
                           : " damaged records left out (first at offset ",
                damage.firstImpossibleOffset);
  }
  if (damage.tear.found) {
    const bool exact = damage.tear.exact();
    LeftOutLine(file,
                exact ? "Fragment of " : "Tear not located exactly: ", Bytes(damage.tear.bytes),
                exact ? " left out (at offset " : " left out (from offset ", damage.tear.offset);
  }
  if (damage.partialBytes > 0) {
    LeftOutLine(file, "Partial record left out (", Bytes(damage.partialBytes), " at offset ",
                damage.partialOffset);
  }
}

// What the bulletin lacks of the caller file, one line of each kind, right below the line that
// named it: a log then tells at once which run left out what, and where to look. Of another
// BBS's file, what this one's records would lack says nothing.
void ShowCallersLeftOut(const CallerFile& file) {
  if (file.damage.notCallerRecords) {
    ShowProblem("Bulletin kept: no 118-byte caller records in [", file.path);
  } else {
    ShowRecordsLeftOut(file);
  }
  if (file.damage.stillChanging) {
    ShowProblem("Still changing when read, callers may be missing from [", file.path);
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
  OutputFile& (*output)();
  std::string_view closing;  // names a failure to put it in place
};
constexpr OtherOutput kOtherOutputs[] = {
    {&BulletinSources::htmlPath, BeginWebCopy, WebCopyOutput, "CloseWebCopy"},
    {&BulletinSources::jsonPath, BeginJsonCopy, JsonCopyOutput, "CloseJson"},
};
constexpr int kOtherOutputCount = sizeof kOtherOutputs / sizeof kOtherOutputs[0];

// The reports created and the other outputs asked for begun, each with its header; again for
// a read begun again, whose replacements then start afresh. Returns how many sinks there are.
int BeginOutputs(ReportWriter& writer, ReportSink& reports, const BulletinSources& sources,
                 const BulletinHeading& heading, RowSink** sinks) {
  CreateReports(writer, sources.basePath);
  sinks[0] = &reports;
  int count = 1;
  for (const OtherOutput& output : kOtherOutputs) {
    std::string_view path = sources.*output.path;
    if (!path.empty()) sinks[count++] = &output.begin(path);
  }
  for (int i = 0; i < count; ++i) sinks[i]->Header(heading);
  return count;
}

// Every output given up: each target keeps what it held.
void AbandonOutputs(ReportWriter& writer, const BulletinSources& sources) {
  AbandonOutput(writer.ansi);
  AbandonOutput(writer.plain);
  for (const OtherOutput& output : kOtherOutputs) {
    if (!(sources.*output.path).empty()) AbandonOutput(output.output());
  }
}

// After the reports, each other output on its own: written whole and put in place, or its
// failure shown and its previous file kept. Returns the first failure's error number.
std::uint16_t PutOtherOutputsInPlace(const BulletinSources& sources,
                                     const BulletinProgress& progress) {
  std::uint16_t first = 0;
  for (const OtherOutput& output : kOtherOutputs) {
    std::string_view path = sources.*output.path;
    if (path.empty()) continue;
    OutputFile& out = output.output();
    FinishOutput(out);
    std::uint16_t error = out.failure;
    std::string_view where = out.where;
    if (error == 0) {
      if (progress.outputComplete) progress.outputComplete(path);
      error = CommitReplacement(out.file);
      where = output.closing;
    }
    if (error == 0) continue;
    OutputFailureLine(error, where, path);
    if (first == 0) first = error;
  }
  return first;
}

// The names the reports get: the base as typed and the extension.
void ShowReportsWritten(std::string_view basePath) {
  for (std::string_view extension : {".ANS", ".ASC"}) {
    String item(basePath);
    item += extension;
    ShowOutputWritten(item);
  }
}

}  // namespace

BulletinOutcome WriteBulletin(ReportWriter& writer, CallerFile& callers, SpeedTally& tally,
                              const BulletinSources& sources, const BulletinProgress& progress) {
  const BulletinChoice& choice = sources.choice != nullptr ? *sources.choice : kBulletinAsAlways;
  ReportSink reports(writer);
  RowSink* sinks[1 + kOtherOutputCount] = {};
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
      .madeAt = !sources.htmlPath.empty() || !sources.jsonPath.empty() ? pc::LocalDateTime()
                                                                       : pc::DateTime{},
      .footer = sources.htmlFooter,
      .everyCaller = choice.jsonEveryCaller,
  };
  // A read begun again writes its outputs again from the colour the first began with.
  const AnsiColourState colourAtStart = CurrentAnsiColour();
  int sinkCount = BeginOutputs(writer, reports, sources, heading, sinks);
  OpenCallerFile(callers, sources.callerPath);
  if (progress.callerFileOpened) progress.callerFileOpened(sources.callerPath);
  // The board's files beside the caller file, read before its records so that the blocks'
  // lines are known while the rows are chosen.
  const BoardStats* board = nullptr;
  if (choice.boardStats) board = &ReadBoardStats(pc::DirectoryPart(sources.callerPath), choice);
  BulletinStatistics statistics;
  for (;;) {
    tally = SpeedTally{};
    // The reports alone, in their usual form, have the loop made for their rows; otherwise
    // each output is handed each row in turn.
    if (sinkCount == 1 && reports.StoredForm()) {
      ReportRows rows = reports.Rows();
      statistics = ListCallers(callers, choice, tally, rows, board);
      reports.EndRows(rows);
    } else {
      RowSinks all{sinks, sinkCount};
      statistics = ListCallers(callers, choice, tally, all, board);
    }
    if (!ReadCallerFileAgain(callers)) break;
    RestoreAnsiColour(colourAtStart);
    sinkCount = BeginOutputs(writer, reports, sources, heading, sinks);
  }
  if (progress.callerFileRead) progress.callerFileRead(callers);
  if (board != nullptr && progress.boardFilesRead) progress.boardFilesRead(*board);
  BulletinOutcome outcome = {.leftOut = AnyLeftOut(callers.damage)};
  if (callers.damage.notCallerRecords) {
    AbandonOutputs(writer, sources);
    return outcome;
  }
  statistics.board = board;
  for (int i = 0; i < sinkCount; ++i) sinks[i]->Statistics(statistics);
  if (progress.reportsComplete) progress.reportsComplete(sources.basePath);
  // The callers' bulletin first, whatever becomes of the others.
  CloseReports(writer);
  outcome.written = true;
  outcome.failure = PutOtherOutputsInPlace(sources, progress);
  return outcome;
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
  const BulletinOutcome outcome =
      WriteBulletin(reportRun.writer, reportRun.callerFile, reportRun.tally, sources, progress);

  String finished("Quorlist v");
  finished += run.versionText;
  finished += " finished.";
  StatusLine(finished);
  pc::ConsoleWriteLine();

  CursorOn();
  // A failed web copy or JSON is a run-time error of its own; with --strict, callers left out
  // of the bulletin fail the run too, so that a scheduler sees a damaged file.
  if (outcome.failure != 0) pc::Halt(static_cast<std::uint8_t>(outcome.failure));
  pc::Halt(GivenOptions().strict && outcome.leftOut ? 1 : 0);
}
