// The two reports, ANSI and plain, written in step. Each goes to a temporary file beside its
// name and is put in place when it is closed, so callers never see half a bulletin.
#pragma once

#include <string_view>

#include "common/report_colours.h"
#include "generator/caller_file.h"

struct ReportWriter;  // defined in report_writer.cpp's module state; one per run

ReportWriter& Reports();

// Each of these ends the program with the run-time error report on a failed file operation.
void CreateReports(ReportWriter& writer, std::string_view basePath);
void WriteReportHeader(ReportWriter& writer, const ReportColours& colours,
                       std::string_view version);
void WriteCallerRow(ReportWriter& writer, const CallerRow& row, const ReportColours& colours);
void WriteReportStatistics(ReportWriter& writer, const SpeedTally& tally,
                           const ReportColours& colours);
void CloseReports(ReportWriter& writer);
