#include "common/report_colours.h"

#include "common/replacement_file.h"
#include "platform/pc.h"

namespace {

constexpr int kSlots = 9;

void Encode(const ReportColours& colours, std::uint8_t (&bytes)[kReportColoursBytes]) {
  ReportColours copy = colours;
  for (int slot = 1; slot <= kSlots; ++slot) {
    auto value = static_cast<std::uint16_t>(ColourSlot(copy, slot));
    bytes[(slot - 1) * 2] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[(slot - 1) * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

ReplacementFile colourFile;

// Abandon first, so a failed save never leaves a temporary file or a changed QUORL.CFG.
[[noreturn]] void FailSave(std::uint16_t error) {
  AbandonReplacement(colourFile);
  pc::RunError(error, "WriteReportColours");
}

}  // namespace

std::int16_t& ColourSlot(ReportColours& colours, int slot) {
  switch (slot) {
    case 1:
      return colours.RuleColour;
    case 2:
      return colours.HeaderColour;
    case 3:
      return colours.LineNumberColour;
    case 4:
      return colours.NameColour;
    case 5:
      return colours.SpeedColour;
    case 6:
      return colours.LocationColour;
    case 7:
      return colours.TimeColour;
    case 8:
      return colours.SpeedCountColour;
    default:
      return colours.TotalColour;
  }
}

void WriteReportColours(const ReportColours& colours) {
  std::uint8_t bytes[kReportColoursBytes];
  Encode(colours, bytes);
  if (std::uint16_t error = BeginReplacement(colourFile, "QUORL.CFG")) FailSave(error);
  if (std::uint16_t error = WriteReplacement(colourFile, bytes, sizeof bytes)) FailSave(error);
  if (std::uint16_t error = CommitReplacement(colourFile)) FailSave(error);
}

ReportColours ReadReportColours(std::string_view path) {
  pc::FileHandle handle = pc::kNoFile;
  if (std::uint16_t error = pc::FileOpen(path, handle)) pc::RunError(error, "ReadReportColours");
  std::uint8_t bytes[kReportColoursBytes];
  std::size_t got = 0;
  if (std::uint16_t error = pc::FileRead(handle, bytes, sizeof bytes, got)) {
    pc::RunError(error, "ReadReportColours");
  }
  if (got != sizeof bytes) pc::RunError(pc::kDiskReadError, "ReadReportColours");
  if (std::uint16_t error = pc::FileClose(handle)) pc::RunError(error, "ReadReportColours");

  ReportColours colours{};
  for (int slot = 1; slot <= kSlots; ++slot) {
    auto value = static_cast<std::uint16_t>(bytes[(slot - 1) * 2] | bytes[(slot - 1) * 2 + 1] << 8);
    ColourSlot(colours, slot) = static_cast<std::int16_t>(value);
  }
  return colours;
}
