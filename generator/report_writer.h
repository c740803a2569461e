// The two reports, ANSI and plain, written in step. Each goes to a temporary file beside its
// name and is put in place when it is closed, so callers never see half a bulletin.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/replacement_file.h"
#include "common/report_colours.h"
#include "generator/ansi_colour.h"
#include "generator/board_files.h"
#include "generator/output_file.h"
#include "generator/record_row.h"
#include "generator/row_sink.h"
#include "generator/speed_labels.h"
#include "generator/speed_tally.h"

// The reports' fixed texts, which every output of the bulletin shows the same.
constexpr std::string_view kColumnHeaderText =
    " Line Name                      Speed Location                  LogOn LogOff";
constexpr std::string_view kNarrowColumnHeaderText = " Line Name                 Speed LogOn";
constexpr std::size_t kRuleLength = 76;
constexpr std::size_t kNarrowRuleLength = 38;  // the 40-column bulletin's, its title's width
constexpr char kDoubleRuleChar = '\xCD';
constexpr char kSingleRuleChar = '\xC4';
// The colour slots of a row's groups: LineNumberColour, NameColour, SpeedColour,
// LocationColour and TimeColour twice; the 40-column row has no location and no log-off time.
constexpr int kRowGroupSlots[6] = {3, 4, 5, 6, 7, 7};
constexpr int kNarrowRowGroupSlots[4] = {3, 4, 5, 7};
constexpr int RowGroupCount(const RowForm& form) { return form.narrow ? 4 : 6; }
constexpr const int* RowGroupSlots(const RowForm& form) {
  return form.narrow ? kNarrowRowGroupSlots : kRowGroupSlots;
}
constexpr std::size_t RuleLength(const RowForm& form) {
  return form.narrow ? kNarrowRuleLength : kRuleLength;
}

// A row's pieces as the form shows them: the name or the handle, the speed or its label.
[[gnu::always_inline]] inline RowPieces FormRowPieces(const CallerRecord& record,
                                                      const RowForm& form) {
  RowPieces pieces = RowPiecesOf(record, ShownNameOffset(record, form.handles));
  if (form.speedColumn.labels != nullptr) {
    pieces.speedLength = SpeedColumnGroup(pieces.speed, CallerSpeed(record), form.speedColumn);
  }
  return pieces;
}

// The column header of the form: of 80 or 40 columns, over a Speed column one wider where a
// label needs it.
std::string_view ColumnHeaderText(const RowForm& form);

// Room for the text of any row, its line end included, as the plain report has it (at most 79
// bytes): what an output reserves for one.
constexpr std::size_t kRowTextRoom = 512;
// A count line (" Callers at 14400 Bps :   1", " Callers by Telnet    :  12") and the total
// line, without their line ends.
Text<64> SpeedCountLine(std::uint16_t speed, std::uint32_t count);
Text<64> CountLineText(const BulletinStatistics& statistics, const CountLine& line,
                       bool narrow = false);
Text<64> TotalLine(std::uint32_t total);

// What a line of the reports is, for an output that shows each kind its own way: the board's
// blocks below the counts are Board lines, but for the usage graph's bars and hours.
enum class ReportLine { Title, Rule, ColumnHeader, Empty, Counts, Board, Graph, Total };

// The lines of the reports above the rows and below them, in order, for every output that shows
// them (the reports, the web copy) and for counting them: `to.Colour(value)` where the ANSI
// report switches to the colour of that value, `to.Line(kind, text)` for each line, its text
// without the line end. The ANSI report's set-up line comes before these.
template <typename To>
void ForEachHeaderLine(const BulletinHeading& heading, To& to);
template <typename To>
void ForEachStatisticsLine(const BulletinStatistics& statistics, const ReportColours& colours,
                           const RowForm& form, To& to);
// The line ends of the ANSI report with `rows` rows and these statistics: what a screen of
// N rows must hold in N - 1, so that the BBS's prompt fits below.
std::size_t AnsiReportLineEnds(const BulletinStatistics& statistics, const RowForm& form,
                               std::size_t rows);

// A row's colour switches in the ANSI report (six, or the 40-column row's four), made from the
// remembered colour a row starts from, and the colour they leave it at.
struct RowSwitches {
  AnsiColourState after;
  RowSwitchBytes switches;
};

// The switches of every row, both made in the header, once a run. The first row's follow the
// colour the header left. Every later row starts from the colour the row before left, and that
// is the same for all of them: each switch sets the background, and the foreground where its
// code is one, so a row ends on its last known foreground, or, with none, on the one it began
// with. No row needs its switches looked up.
struct CallerRowSwitches {
  RowSwitches first;
  RowSwitches later;
};
// Leaves the remembered colour as it found it.
void MakeCallerRowSwitches(CallerRowSwitches& switches, const ReportColours& colours,
                           bool narrow = false);
// The remembered colour as the rows leave it: as a row leaves it, or as it was without rows.
void EndCallerRowColours(const CallerRowSwitches& switches, bool anyRow);

// The pair of reports of one run, owned by whoever runs it.
struct ReportWriter {
  String basePath;             // as typed, for the run-time error report
  String ansiPath, plainPath;  // and with each extension
  OutputFile ansi;
  OutputFile plain;
  bool resetAtEnd = false;  // the ANSI report ends with every attribute reset
};

// No report begun, as at program start.
void ResetReportWriter(ReportWriter& writer);

// Each of these ends the program with the run-time error report on a failed file operation.
void CreateReports(ReportWriter& writer, std::string_view basePath);
void WriteReportHeader(ReportWriter& writer, const BulletinHeading& heading);
void WriteReportStatistics(ReportWriter& writer, const BulletinStatistics& statistics,
                           const ReportColours& colours, const RowForm& form = {});
void WriteReportStatistics(ReportWriter& writer, const SpeedTally& tally,
                           const ReportColours& colours);
// Puts both reports in place as one.
void CloseReports(ReportWriter& writer);

// The rows go straight into both buffers, from where a cursor says; the fills are set from it
// after each row and at a flush.
struct RowCursor {
  char* plain;
  char* ansi;
};
inline RowCursor BeginCallerRows(ReportWriter& writer) {
  return {.plain = writer.plain.buffer + writer.plain.fill,
          .ansi = writer.ansi.buffer + writer.ansi.fill};
}
inline void EndCallerRows(ReportWriter& writer, RowCursor at) {
  writer.plain.fill = static_cast<std::size_t>(at.plain - writer.plain.buffer);
  writer.ansi.fill = static_cast<std::size_t>(at.ansi - writer.ansi.buffer);
}
// Both buffers written out, for a cursor past the point where a row may not fit.
RowCursor FlushCallerRows(ReportWriter& writer, RowCursor at);

// The row of a record into both reports, behind `switches` in the ANSI one; one pass over the
// record's bytes gives both: the 80-column row, with the name and the speed as stored.
// Pre: CallerRecordPossible(record).
[[gnu::always_inline]] inline RowCursor PutCallerRow(ReportWriter& writer, RowCursor at,
                                                     const CallerRecord& record,
                                                     const RowSwitchBytes& switches) {
  if (at.plain > writer.plain.buffer + (kOutputBufferBytes - kRowRoom) ||
      at.ansi > writer.ansi.buffer + (kOutputBufferBytes - kRowRoom)) {
    at = FlushCallerRows(writer, at);
  }
  const RowPieces pieces = RowPiecesOf(record);
  at.plain = PutRow<false>(at.plain, pieces, nullptr);
  at.ansi = PutRow<true>(at.ansi, pieces, &switches);
  return at;
}
// The same in any form: 40 columns, handles, labels.
RowCursor PutFormRow(ReportWriter& writer, RowCursor at, const CallerRecord& record,
                     const RowSwitchBytes& switches, const RowForm& form);

// The rows of the reports alone, in the 80-column form with names and stored speeds, as the
// loop over the records (ListCallers) is handed them: a value whose cursor and switches the
// loop keeps in registers, so that each row is written straight from the record into both
// buffers without a call. Made and ended by the reports' sink.
struct ReportRows {
  ReportWriter* writer;
  RowCursor at;
  const RowSwitchBytes* next;   // the next row's switches: the first row's, then the later
  const RowSwitchBytes* later;  // every row's after the first
  [[gnu::always_inline]] void Row(const CallerRecord& record) {
    at = PutCallerRow(*writer, at, record, *next);
    next = later;
  }
  void UnlistedRow(const CallerRecord&) {}
};

// The pair of reports as one output of the bulletin; the colours are the heading's, as every
// output's are, and the rows' switches are made with the header, once a run.
struct ReportSink final : RowSink {
  ReportWriter* writer;
  const ReportColours* colours = nullptr;
  RowForm form;
  CallerRowSwitches switches;
  const RowSwitchBytes* next = nullptr;  // the next row's switches: the first's, then later
  explicit ReportSink(ReportWriter& w) : writer(&w) {}
  void Header(const BulletinHeading& heading) override;
  void Row(const CallerRecord& record) override;
  void Statistics(const BulletinStatistics& statistics) override;
  // The form ReportRows writes: the 80-column row with names and stored speeds.
  bool StoredForm() const {
    return !form.narrow && !form.handles && form.speedColumn.labels == nullptr;
  }
  ReportRows Rows() { return {writer, BeginCallerRows(*writer), next, &switches.later.switches}; }
  void EndRows(const ReportRows& rows) {
    EndCallerRows(*writer, rows.at);
    next = rows.next;
  }
};

// The lines' texts of the 40-column bulletin's statistics: two counts to a line, and the total
// under the second's.
Text<64> NarrowSpeedCountLine(std::uint16_t speed, std::uint32_t count);
Text<64> NarrowTotalLine(std::uint32_t total);
// The two counts of a 40-column line (each as NarrowSpeedCountLine or a label's gives it), or
// the first alone where both would pass 39 columns (only counts of six digits and more do).
bool NarrowCountsPair(const Text<64>& first, const Text<64>& second, Text<64>& line);

template <typename To>
void ForEachHeaderLine(const BulletinHeading& heading, To& to) {
  const ReportColours& colours = *heading.colours;
  const std::size_t ruleLength = RuleLength(heading.form);
  char rule[kRuleLength];
  // The title's colour is fixed: grey, then yellow.
  to.Colour(7);
  to.Colour(14);
  to.Line(ReportLine::Title, heading.titleRow);
  std::memset(rule, kDoubleRuleChar, ruleLength);
  to.Colour(colours.RuleColour);
  to.Line(ReportLine::Rule, std::string_view(rule, ruleLength));
  to.Colour(colours.HeaderColour);
  to.Line(ReportLine::ColumnHeader, ColumnHeaderText(heading.form));
  std::memset(rule, kSingleRuleChar, ruleLength);
  to.Colour(colours.RuleColour);
  to.Line(ReportLine::Rule, std::string_view(rule, ruleLength));
}

template <typename To>
void ForEachStatisticsLine(const BulletinStatistics& statistics, const ReportColours& colours,
                           const RowForm& form, To& to) {
  to.Line(ReportLine::Empty, {});
  to.Line(ReportLine::Empty, {});
  to.Colour(colours.SpeedCountColour);
  if (!form.narrow) {
    ForEachCountLine(statistics, [&](const CountLine& line) {
      to.Line(ReportLine::Counts, CountLineText(statistics, line));
    });
  } else {
    Text<64> first;  // a count waiting for its second on the line
    ForEachCountLine(statistics, [&](const CountLine& count) {
      const Text<64> text = CountLineText(statistics, count, true);
      if (first.empty()) {
        first = text;
        return;
      }
      Text<64> line;
      if (NarrowCountsPair(first, text, line)) {
        to.Line(ReportLine::Counts, line);
        first.clear();
      } else {
        to.Line(ReportLine::Counts, first);
        first = text;
      }
    });
    if (!first.empty()) to.Line(ReportLine::Counts, first);
  }
  // The board's blocks, in the count lines' colour.
  if (statistics.board != nullptr) {
    const BoardStats& board = *statistics.board;
    for (int i = 0; i < BoardLineCount(board, form.narrow); ++i) {
      const BoardLine line = BoardLineAt(board, i, form.narrow);
      to.Line(line.text.empty() ? ReportLine::Empty
              : line.graph      ? ReportLine::Graph
                                : ReportLine::Board,
              line.text);
    }
  }
  to.Line(ReportLine::Empty, {});
  to.Colour(colours.TotalColour);
  const std::uint32_t total = statistics.tally->total;
  to.Line(ReportLine::Total, form.narrow ? NarrowTotalLine(total) : TotalLine(total));
}
