// QUORL.CFG: the nine colours encoded in file order, saved through a replacement file and read
// back from the generator's directory (or by the configurator, to edit them).
#include "common/report_colours.h"

#include "common/replacement_file.h"
#include "platform/pc.h"

namespace {

// Converts a colour record to and from an 18-byte image, two bytes a slot, and moves that image to
// and from disk. One table of member pointers sets the slot order for encoding, decoding and
// access by number, so the three cannot disagree. A save encodes first, then begins, writes and
// commits a replacement kept in file-scope state. SaveReportColours and LoadReportColours return
// error numbers, while WriteReportColours and ReadReportColours hand theirs to pc::RunError.
constexpr int kSlots = 9;

// The slots in file order: slot n is entry n - 1.
constexpr std::int16_t ReportColours::*kSlotFields[kSlots] = {
    &ReportColours::RuleColour, &ReportColours::HeaderColour,     &ReportColours::LineNumberColour,
    &ReportColours::NameColour, &ReportColours::SpeedColour,      &ReportColours::LocationColour,
    &ReportColours::TimeColour, &ReportColours::SpeedCountColour, &ReportColours::TotalColour,
};

void Encode(const ReportColours& colours, std::uint8_t (&bytes)[kReportColoursBytes]) {
  for (int i = 0; i < kSlots; ++i) {
    // Made unsigned so that the shift below works on the plain bit pattern: -2 becomes 0xFFFE and
    // is stored as FE FF.
    auto value = static_cast<std::uint16_t>(colours.*kSlotFields[i]);
    bytes[i * 2] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[i * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
  }
}

// The save under way, if any.
struct ColourFileState {
  ReplacementFile colourFile;
};
// Every save uses this one object, so a save must be over before the next begins.
ColourFileState colourFileState;

void ResetColourFileState() { colourFileState = ColourFileState{}; }
const bool registered = (pc::RegisterStateReset(&ResetColourFileState), true);

ReportColours Decode(const std::uint8_t (&bytes)[kReportColoursBytes]) {
  ReportColours colours{};
  for (int i = 0; i < kSlots; ++i) {
    // The shift binds tighter than the |, so bytes 2C 01 give 0x012C, which is 300.
    auto value = static_cast<std::uint16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    colours.*kSlotFields[i] = static_cast<std::int16_t>(value);
  }
  return colours;
}

}  // namespace

std::int16_t& ColourSlot(ReportColours& colours, int slot) {
  // A number outside 1..9 names the last slot.
  if (slot < 1 || slot > kSlots) slot = kSlots;
  // Slot 0 or 10 has become 9 here and reaches entry 8, TotalColour.
  return colours.*kSlotFields[slot - 1];
}

std::int16_t ColourSlot(const ReportColours& colours, int slot) {
  if (slot < 1 || slot > kSlots) slot = kSlots;
  return colours.*kSlotFields[slot - 1];
}

std::uint16_t SaveReportColours(const ReportColours& colours, std::string_view path) {
  std::uint8_t bytes[kReportColoursBytes];
  Encode(colours, bytes);
  ReplacementFile& file = colourFileState.colourFile;
  std::uint16_t error = BeginReplacement(file, path);
  // Each step runs only if the one before succeeded, so the first error is the one returned.
  if (error == pc::kOk) error = WriteReplacement(file, bytes, sizeof bytes);
  if (error == pc::kOk) error = CommitReplacement(file);
  // Abandoned at once, so a failed save never leaves a temporary file or a changed file.
  if (error != pc::kOk) AbandonReplacement(file);
  return error;
}

void WriteReportColours(const ReportColours& colours) {
  if (std::uint16_t error = SaveReportColours(colours, "QUORL.CFG")) {
    pc::RunError(error, "WriteReportColours", "QUORL.CFG");
  }
}

std::uint16_t LoadReportColours(std::string_view path, ReportColours& colours,
                                std::uint64_t& fileSize, pc::ForeignName* foreign) {
  fileSize = 0;
  pc::FileHandle handle = pc::kNoFile;
  String found;
  if (std::uint16_t error = pc::FileOpenRead(path, handle, found, foreign)) return error;
  std::uint8_t bytes[kReportColoursBytes];
  std::size_t got = 0;
  std::uint16_t error = pc::FileSize(handle, fileSize);
  if (error == pc::kOk) error = pc::FileRead(handle, bytes, sizeof bytes, got);
  // Closed even after a failed read; a close error counts only when nothing failed earlier.
  std::uint16_t closed = pc::FileClose(handle);
  if (error == pc::kOk) error = closed;
  if (error != pc::kOk) return error;
  if (got == sizeof bytes) colours = Decode(bytes);
  // If the size was 18 but only 10 bytes came, the caller gets 10 and can tell that colours was
  // not filled.
  if (got < sizeof bytes && fileSize >= sizeof bytes) fileSize = got;  // shrunk meanwhile
  return pc::kOk;
}

ReportColours ReadReportColours(std::string_view path) {
  pc::FileHandle handle = pc::kNoFile;
  if (std::uint16_t error = pc::FileOpenRead(path, handle)) {
    pc::RunError(error, "ReadReportColours", path);
  }
  std::uint8_t bytes[kReportColoursBytes];
  std::size_t got = 0;
  if (std::uint16_t error = pc::FileRead(handle, bytes, sizeof bytes, got)) {
    pc::RunError(error, "ReadReportColours", path);
  }
  // A short file is refused here; a longer one passes with its tail unread.
  if (got != sizeof bytes) pc::RunError(pc::kDiskReadError, "ReadReportColours", path);
  if (std::uint16_t error = pc::FileClose(handle)) pc::RunError(error, "ReadReportColours", path);
  return Decode(bytes);
}
