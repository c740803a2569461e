// QUORL.CFG: the nine colours encoded in file order, saved through a replacement file and read
// back from the generator's directory.
#include "common/report_colours.h"

#include "common/replacement_file.h"
#include "platform/pc.h"

namespace {

constexpr int kSlots = 9;

// The slots in file order: slot n is entry n - 1.
constexpr std::int16_t ReportColours::*kSlotFields[kSlots] = {
    &ReportColours::RuleColour, &ReportColours::HeaderColour,     &ReportColours::LineNumberColour,
    &ReportColours::NameColour, &ReportColours::SpeedColour,      &ReportColours::LocationColour,
    &ReportColours::TimeColour, &ReportColours::SpeedCountColour, &ReportColours::TotalColour,
};

void Encode(const ReportColours& colours, std::uint8_t (&bytes)[kReportColoursBytes]) {
  for (int i = 0; i < kSlots; ++i) {
    auto value = static_cast<std::uint16_t>(colours.*kSlotFields[i]);
    bytes[i * 2] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[i * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

// The save under way, if any.
struct ColourFileState {
  ReplacementFile colourFile;
};
ColourFileState colourFileState;

void ResetColourFileState() { colourFileState = ColourFileState{}; }
const bool registered = (pc::RegisterStateReset(&ResetColourFileState), true);

// Abandon first, so a failed save never leaves a temporary file or a changed QUORL.CFG.
[[noreturn]] void FailSave(std::uint16_t error) {
  AbandonReplacement(colourFileState.colourFile);
  pc::RunError(error, "WriteReportColours");
}

}  // namespace

std::int16_t& ColourSlot(ReportColours& colours, int slot) {
  // A number outside 1..9 names the last slot.
  if (slot < 1 || slot > kSlots) slot = kSlots;
  return colours.*kSlotFields[slot - 1];
}

std::int16_t ColourSlot(const ReportColours& colours, int slot) {
  if (slot < 1 || slot > kSlots) slot = kSlots;
  return colours.*kSlotFields[slot - 1];
}

void WriteReportColours(const ReportColours& colours) {
  std::uint8_t bytes[kReportColoursBytes];
  Encode(colours, bytes);
  ReplacementFile& file = colourFileState.colourFile;
  if (std::uint16_t error = BeginReplacement(file, "QUORL.CFG")) FailSave(error);
  if (std::uint16_t error = WriteReplacement(file, bytes, sizeof bytes)) FailSave(error);
  if (std::uint16_t error = CommitReplacement(file)) FailSave(error);
}

ReportColours ReadReportColours(std::string_view path) {
  pc::FileHandle handle = pc::kNoFile;
  if (std::uint16_t error = pc::FileOpenRead(path, handle)) {
    pc::RunError(error, "ReadReportColours");
  }
  std::uint8_t bytes[kReportColoursBytes];
  std::size_t got = 0;
  if (std::uint16_t error = pc::FileRead(handle, bytes, sizeof bytes, got)) {
    pc::RunError(error, "ReadReportColours");
  }
  if (got != sizeof bytes) pc::RunError(pc::kDiskReadError, "ReadReportColours");
  if (std::uint16_t error = pc::FileClose(handle)) pc::RunError(error, "ReadReportColours");

  ReportColours colours{};
  for (int i = 0; i < kSlots; ++i) {
    auto value = static_cast<std::uint16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    colours.*kSlotFields[i] = static_cast<std::int16_t>(value);
  }
  return colours;
}
