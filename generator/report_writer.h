// The two reports, ANSI and plain, written in step. Each goes to a temporary file beside its
// name and is put in place when it is closed, so callers never see half a bulletin.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/replacement_file.h"
#include "common/report_colours.h"
#include "generator/ansi_colour.h"
#include "generator/caller_row.h"
#include "generator/speed_tally.h"

// Whole blocks go to the file layer: one write per 64 KiB, never one per piece.
constexpr std::size_t kReportBufferBytes = 64 * 1024;

struct ReportOutput {
  ReplacementFile file;
  std::size_t fill = 0;
  char buffer[kReportBufferBytes];
};

// The six colour switches of the last row. The next row repeats them whenever it starts from
// the same remembered colour with the same colours, which is every row after the first.
struct RowSwitches {
  bool valid = false;
  ReportColours colours;
  AnsiColourState before, after;
  char bytes[6][kAnsiColourRoom];
  std::size_t lengths[6];
};

// The pair of reports of one run, owned by whoever runs it.
struct ReportWriter {
  String basePath;  // as typed, for the run-time error report
  ReportOutput ansi;
  ReportOutput plain;
  RowSwitches rowSwitches;
};

// No report begun and no switches kept, as at program start.
void ResetReportWriter(ReportWriter& writer);

// Each of these ends the program with the run-time error report on a failed file operation.
void CreateReports(ReportWriter& writer, std::string_view basePath);
void WriteReportHeader(ReportWriter& writer, const ReportColours& colours,
                       std::string_view version);
void WriteCallerRow(ReportWriter& writer, const CallerRow& row, const ReportColours& colours);
void WriteReportStatistics(ReportWriter& writer, const SpeedTally& tally,
                           const ReportColours& colours);
void CloseReports(ReportWriter& writer);
