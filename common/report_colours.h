// The bulletin's nine colours and QUORL.CFG, the 18-byte file that carries them from the
// configurator to the generator.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"

struct ReportColours {
  std::int16_t RuleColour;
  std::int16_t HeaderColour;
  std::int16_t LineNumberColour;
  std::int16_t NameColour;
  std::int16_t SpeedColour;
  std::int16_t LocationColour;
  std::int16_t TimeColour;
  std::int16_t SpeedCountColour;
  std::int16_t TotalColour;
};

constexpr ReportColours kDefaultReportColours = {15, 7, 12, 11, 10, 9, 7, 14, 15};
constexpr std::size_t kReportColoursBytes = 18;

// Slot n (1..9) of the record, in file order.
std::int16_t& ColourSlot(ReportColours& colours, int slot);
std::int16_t ColourSlot(const ReportColours& colours, int slot);

// Creates or replaces the file at `path`; a failure gives its DOS error number and leaves the
// file that was there as it was, with no temporary file beside it.
std::uint16_t SaveReportColours(const ReportColours& colours, std::string_view path);
// Creates or replaces QUORL.CFG in the current directory; a failure ends the program with the
// run-time error report.
void WriteReportColours(const ReportColours& colours);
// Reads the first 18 bytes of the file at path; a failure ends the program likewise.
ReportColours ReadReportColours(std::string_view path);
// Reads the file at `path` for editing: `fileSize` is its length, and `colours` its first 18
// bytes when it has them (else untouched). A failure gives its DOS error number; `foreign`,
// when given, names another user's link the file would be read through.
std::uint16_t LoadReportColours(std::string_view path, ReportColours& colours,
                                std::uint64_t& fileSize, pc::ForeignName* foreign = nullptr);
