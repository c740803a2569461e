// The two reports written in step into their buffers: header, caller rows with their colour
// switches, statistics, and the pair put in place at the close.
#include "generator/report_writer.h"

#include <cstring>
#include <utility>

#include "common/replacement_file.h"
#include "generator/ansi_colour.h"
#include "generator/text_ops.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kScreenSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[40m";
// For a terminal that is not a BBS one: the cursor home after the clear (a BBS's clear homes it,
// a VT100's does not), and every attribute reset at the end, so that what follows the bulletin
// is not in the total line's colour.
constexpr std::string_view kSafeScreenSetUp = "\x1b[?7h\x1b[40m\x1b[2J\x1b[H\x1b[40m";
constexpr std::string_view kSafeEnding = "\x1b[0m";
constexpr std::string_view kTotalLabel = "        Total Callers : ";
// The headers over a Speed column one wider: its word stays over the column's right end, as the
// numbers and labels in it are right-aligned.
constexpr std::string_view kWideColumnHeaderText =
    " Line Name                       Speed Location                  LogOn LogOff";
constexpr std::string_view kNarrowWideColumnHeaderText = " Line Name                  Speed LogOn";
// A label's count line: " Callers by ", the label in the room of a speed and " Bps", " : ";
// in the 40-column bulletin a space in place of " Callers by ".
constexpr std::string_view kLabelCountStart = " Callers by ";
constexpr std::size_t kLabelCountRoom = 9;

void PutBoth(ReportWriter& writer, std::string_view text) {
  PutOutput(writer.ansi, text);
  PutOutput(writer.plain, text);
}

void PutColourSwitch(ReportWriter& writer, std::int16_t colour) {
  PutOutput(writer.ansi, AnsiColourView(ColourCodeText(colour), "00"));
}

// Decimal digits of value, right-aligned in width characters; more digits are all written.
Text<16> RightAligned(std::uint32_t value, std::size_t width) {
  Text<20> digits = DecimalText(value);
  Text<16> text;
  for (std::size_t i = digits.size(); i < width; ++i) text.Append(' ');
  text.Append(digits);
  return text;
}

// The switches of a row (six, or the 40-column row's four) from the remembered colour, which
// they leave as the row does.
void MakeSwitches(RowSwitches& s, const ReportColours& colours, bool narrow) {
  const RowForm form = {.narrow = narrow};
  for (int group = 0; group < RowGroupCount(form); ++group) {
    Text<11> code = ColourCodeText(ColourSlot(colours, RowGroupSlots(form)[group]));
    s.switches.lengths[group] = AnsiColourInto(s.switches.bytes[group], code, "00");
  }
  s.after = CurrentAnsiColour();
}

// The lines above and below the rows into both reports, each switch into the ANSI one.
struct ReportLines {
  ReportWriter& writer;
  void Colour(std::int16_t value) { PutColourSwitch(writer, value); }
  void Line(ReportLine, std::string_view text) {
    PutBoth(writer, text);
    PutBoth(writer, kLineEnd);
  }
};

struct LineCounter {
  std::size_t lines = 0;
  void Colour(std::int16_t) {}
  void Line(ReportLine, std::string_view) { ++lines; }
};

}  // namespace

std::string_view ColumnHeaderText(const RowForm& form) {
  const bool wide = form.speedColumn.width > kSpeedColumnWidth;
  if (form.narrow) return wide ? kNarrowWideColumnHeaderText : kNarrowColumnHeaderText;
  return wide ? kWideColumnHeaderText : kColumnHeaderText;
}

namespace {

// `label`, the speed in 5 columns, " Bps : " and the count in 3 (or all its digits).
Text<64> SpeedCountText(std::string_view label, std::uint16_t speed, std::uint32_t count) {
  Text<64> line(label);
  line += RightAligned(speed, 5);
  line += " Bps : ";
  line += RightAligned(count, 3);
  return line;
}

Text<64> LabelledTotal(std::string_view label, std::uint32_t total) {
  Text<64> line(label);
  line += RightAligned(total, 3);
  return line;
}

}  // namespace

Text<64> SpeedCountLine(std::uint16_t speed, std::uint32_t count) {
  return SpeedCountText(" Callers at ", speed, count);
}

Text<64> TotalLine(std::uint32_t total) { return LabelledTotal(kTotalLabel, total); }

Text<64> CountLineText(const BulletinStatistics& statistics, const CountLine& line, bool narrow) {
  if (line.label < 0) {
    return narrow ? NarrowSpeedCountLine(line.speed, line.count)
                  : SpeedCountLine(line.speed, line.count);
  }
  const std::string_view start = narrow ? std::string_view(" ") : kLabelCountStart;
  Text<64> text(start);
  text += statistics.labels->labels[line.label].text;
  while (text.size() < start.size() + kLabelCountRoom) text.Append(' ');
  text += " : ";
  text += RightAligned(line.count, 3);
  return text;
}

// "14400 Bps :   1" after a space, and the second of a line after three more: the colons of
// the second counts stand at column 30, where the total's stands.
constexpr std::string_view kNarrowCountsGap = "   ";
constexpr std::string_view kNarrowTotalLabel = "               Total Callers : ";
constexpr std::size_t kNarrowLineMost = 39;  // never the 40th column, where a terminal wraps

Text<64> NarrowSpeedCountLine(std::uint16_t speed, std::uint32_t count) {
  return SpeedCountText(" ", speed, count);
}

bool NarrowCountsPair(const Text<64>& first, const Text<64>& second, Text<64>& line) {
  // The second without its leading space, after the gap.
  if (first.size() + kNarrowCountsGap.size() + second.size() - 1 > kNarrowLineMost) return false;
  line = first;
  line += kNarrowCountsGap;
  line += second.view().substr(1);
  return true;
}

Text<64> NarrowTotalLine(std::uint32_t total) { return LabelledTotal(kNarrowTotalLabel, total); }

std::size_t AnsiReportLineEnds(const BulletinStatistics& statistics, const RowForm& form,
                               std::size_t rows) {
  const BulletinHeading heading = {.titleRow = {}, .colours = &kDefaultReportColours, .form = form};
  LineCounter counter;
  ForEachHeaderLine(heading, counter);
  ForEachStatisticsLine(statistics, kDefaultReportColours, form, counter);
  return 1 + counter.lines + rows;  // the set-up line, and one line a row
}

void ResetReportWriter(ReportWriter& writer) {
  ResetOutput(writer.ansi);
  ResetOutput(writer.plain);
  writer.resetAtEnd = false;
  writer.basePath.clear();
}

// A failure names a report as typed with its extension. The run-time's end abandons every
// replacement still under way, so the report names keep what they held before the run.
void CreateReports(ReportWriter& writer, std::string_view basePath) {
  writer.basePath = basePath;
  writer.ansiPath = basePath;
  writer.ansiPath.Append(".ANS");
  writer.plainPath = basePath;
  writer.plainPath.Append(".ASC");
  const std::pair<OutputFile*, std::string_view> reports[] = {{&writer.ansi, writer.ansiPath},
                                                              {&writer.plain, writer.plainPath}};
  for (const auto& [out, path] : reports) {
    out->fill = 0;
    out->where = "WriteReport";
    out->path = path;
  }
  for (const auto& [out, path] : reports) {
    if (std::uint16_t error = BeginReplacement(out->file, path)) {
      pc::RunError(error, "CreateReports", path);
    }
  }
}

void WriteReportHeader(ReportWriter& writer, const BulletinHeading& heading) {
  writer.resetAtEnd = heading.safeAnsi;
  PutOutput(writer.ansi, heading.safeAnsi ? kSafeScreenSetUp : kScreenSetUp);
  PutOutput(writer.ansi, kLineEnd);

  ReportLines lines{writer};
  ForEachHeaderLine(heading, lines);
}

RowCursor PutFormRow(ReportWriter& writer, RowCursor at, const CallerRecord& record,
                     const RowSwitchBytes& switches, const RowForm& form) {
  at = FlushCallerRows(writer, at);
  const RowPieces pieces = FormRowPieces(record, form);
  if (form.narrow) {
    at.plain = PutRow<false, true>(at.plain, pieces, nullptr);
    at.ansi = PutRow<true, true>(at.ansi, pieces, &switches);
  } else {
    at.plain = PutRow<false>(at.plain, pieces, nullptr);
    at.ansi = PutRow<true>(at.ansi, pieces, &switches);
  }
  return at;
}

RowCursor FlushCallerRows(ReportWriter& writer, RowCursor at) {
  EndCallerRows(writer, at);
  ReserveOutput(writer.plain, kRowRoom);
  ReserveOutput(writer.ansi, kRowRoom);
  return BeginCallerRows(writer);
}

void MakeCallerRowSwitches(CallerRowSwitches& switches, const ReportColours& colours, bool narrow) {
  const AnsiColourState before = CurrentAnsiColour();
  MakeSwitches(switches.first, colours, narrow);
  MakeSwitches(switches.later, colours, narrow);
  RestoreAnsiColour(before);
}

void EndCallerRowColours(const CallerRowSwitches& switches, bool anyRow) {
  if (anyRow) RestoreAnsiColour(switches.later.after);
}

void ReportSink::Header(const BulletinHeading& heading) {
  colours = heading.colours;
  form = heading.form;
  WriteReportHeader(*writer, heading);
  MakeCallerRowSwitches(switches, *colours, form.narrow);
  next = &switches.first.switches;
}

void ReportSink::Row(const CallerRecord& record) {
  RowCursor at = BeginCallerRows(*writer);
  at = StoredForm() ? PutCallerRow(*writer, at, record, *next)
                    : PutFormRow(*writer, at, record, *next, form);
  EndCallerRows(*writer, at);
  next = &switches.later.switches;
}

void ReportSink::Statistics(const BulletinStatistics& statistics) {
  EndCallerRowColours(switches, next != &switches.first.switches);
  WriteReportStatistics(*writer, statistics, *colours, form);
}

void WriteReportStatistics(ReportWriter& writer, const BulletinStatistics& statistics,
                           const ReportColours& colours, const RowForm& form) {
  ReportLines lines{writer};
  ForEachStatisticsLine(statistics, colours, form, lines);
  if (writer.resetAtEnd) PutOutput(writer.ansi, kSafeEnding);
}

void WriteReportStatistics(ReportWriter& writer, const SpeedTally& tally,
                           const ReportColours& colours) {
  WriteReportStatistics(writer, BulletinStatistics{.tally = &tally}, colours);
}

void CloseReports(ReportWriter& writer) {
  // Every write first, then both are put in place as one: a full disk (also one that only shows
  // at the close) or a failed rename leaves both old reports as they were.
  ReplacementFile* pair[2] = {&FinishOutput(writer.ansi), &FinishOutput(writer.plain)};
  int failed = 0;
  if (std::uint16_t error = CommitReplacements(pair, 2, &failed)) {
    pc::RunError(error, "CloseReports",
                 failed == 0 ? writer.ansiPath.view() : writer.plainPath.view());
  }
}
