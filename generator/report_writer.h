// The two reports, ANSI and plain, written in step. Each goes to a temporary file beside its
// name and is put in place when it is closed, so callers never see half a bulletin.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/replacement_file.h"
#include "common/report_colours.h"
#include "generator/ansi_colour.h"
#include "generator/output_file.h"
#include "generator/record_row.h"
#include "generator/row_sink.h"
#include "generator/speed_tally.h"

// The reports' fixed texts, which every output of the bulletin shows the same.
constexpr std::string_view kColumnHeaderText =
    " Line Name                      Speed Location                  LogOn LogOff";
constexpr std::size_t kRuleLength = 76;
constexpr char kDoubleRuleChar = '\xCD';
constexpr char kSingleRuleChar = '\xC4';
// The colour slots of a row's six groups: LineNumberColour, NameColour, SpeedColour,
// LocationColour and TimeColour twice.
constexpr int kRowGroupSlots[6] = {3, 4, 5, 6, 7, 7};

// A row as the plain report has it, its line end included, written at `to` with room for
// kRowTextRoom bytes; groupEnd[i] is where group i ends. Pre: CallerRecordPossible(record).
constexpr std::size_t kRowTextRoom = 512;
char* PlainRowText(char* to, const CallerRecord& record, char* groupEnd[6]);
// A count line (" Callers at 14400 Bps :   1") and the total line, without their line ends.
Text<64> SpeedCountLine(std::uint16_t speed, std::uint32_t count);
Text<64> TotalLine(std::uint32_t total);

// The six colour switches of the last row. The next row repeats them whenever it starts from
// the same remembered colour with the same colours, which is every row after the first.
struct RowSwitches {
  bool valid = false;
  ReportColours colours;
  AnsiColourState before, after;
  RowSwitchBytes switches;
};

// The pair of reports of one run, owned by whoever runs it.
struct ReportWriter {
  String basePath;             // as typed, for the run-time error report
  String ansiPath, plainPath;  // and with each extension
  OutputFile ansi;
  OutputFile plain;
  RowSwitches rowSwitches;
  bool resetAtEnd = false;  // the ANSI report ends with every attribute reset
};

// No report begun and no switches kept, as at program start.
void ResetReportWriter(ReportWriter& writer);

// Each of these ends the program with the run-time error report on a failed file operation.
void CreateReports(ReportWriter& writer, std::string_view basePath);
void WriteReportHeader(ReportWriter& writer, const BulletinHeading& heading);
// One row, for a loop that writes rows one by one. Pre: CallerRecordPossible(record).
void WriteCallerRow(ReportWriter& writer, const CallerRecord& record, const ReportColours& colours);
void WriteReportStatistics(ReportWriter& writer, const BulletinStatistics& statistics,
                           const ReportColours& colours);
void WriteReportStatistics(ReportWriter& writer, const SpeedTally& tally,
                           const ReportColours& colours);
// Puts both reports in place as one.
void CloseReports(ReportWriter& writer);

// The pair of reports as one output of the bulletin, where the rows are chosen for them; the
// colours are the heading's, as every output's are.
struct ReportSink final : RowSink {
  ReportWriter* writer;
  const ReportColours* colours = nullptr;
  explicit ReportSink(ReportWriter& w) : writer(&w) {}
  void Header(const BulletinHeading& heading) override {
    colours = heading.colours;
    WriteReportHeader(*writer, heading);
  }
  void Row(const CallerRecord& record) override { WriteCallerRow(*writer, record, *colours); }
  void Statistics(const BulletinStatistics& statistics) override {
    WriteReportStatistics(*writer, statistics, *colours);
  }
};

// The reports' own loop writes its rows straight into both buffers, from where a cursor says;
// the cursor is the loop's own (a value kept in registers), the fills are set from it at a
// flush and at the end.
struct RowCursor {
  char* plain;
  char* ansi;
};
RowCursor BeginCallerRows(ReportWriter& writer);
// Both buffers written out, for a cursor past the point where a row may not fit.
RowCursor FlushCallerRows(ReportWriter& writer, RowCursor at);
void EndCallerRows(ReportWriter& writer, RowCursor at);

// The row of a record into both reports, behind `switches` in the ANSI one; one pass over the
// record's bytes gives both. Pre: CallerRecordPossible(record).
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

// The switches of the reports' own loop, both made before it. The first row's follow the
// colour the header left. Every later row starts from the colour the row before left, and that
// is the same for all of them: each switch sets the background, and the foreground where its
// code is one, so a row ends on its last known foreground, or, with none, on the one it began
// with. No row after the first needs its switches looked up again.
struct CallerRowSwitches {
  RowSwitches first;
  RowSwitches later;
};
// Leaves the remembered colour as it found it.
void MakeCallerRowSwitches(CallerRowSwitches& switches, const ReportColours& colours);
// The remembered colour as the rows leave it: as a row leaves it, or as it was without rows.
void EndCallerRowColours(const CallerRowSwitches& switches, bool anyRow);
