// QUORLCFG: the fixed screen with its preview and colour list, the edit loop over the nine
// slots, and the save with its end message; with --edit, a file's colours from the start and a
// preview that follows them.
#include "configurator/configurator.h"

#include <iterator>

#include "common/cursor_shape.h"
#include "common/file_probes.h"
#include "configurator/colour_file.h"
#include "platform/pc.h"
#include "platform/text.h"
#include "toolkit/cursor.h"
#include "toolkit/keyboard.h"
#include "toolkit/video.h"

namespace {

constexpr KeySet MakeEndKeys() {
  KeySet keys{};
  for (std::uint8_t code : {KeyEnter, KeyF10, KeyUp, KeyDown}) keys.Add(code);
  return keys;
}

constexpr std::uint8_t kBlack = 0, kBlue = 1, kLightRed = 12, kYellow = 14, kWhite = 15;
constexpr std::int16_t kSingleLine = 1;

constexpr std::uint8_t kFieldColumn = 37;
constexpr std::uint8_t kFirstFieldRow = 15;  // slot n is edited on row 14 + n
constexpr std::uint8_t kFieldWidth = 2;

struct PlacedText {
  std::uint8_t column, row, colour;
  std::string_view text;
};

// The sample bulletin, each part in the colour of the slot it stands for (the defaults, unless
// --edit shows a file's). The title line and the two rules of slot 1 are drawn apart: they are
// built from the version and repeated bytes.
struct PreviewPart {
  std::uint8_t column, row, slot;
  std::string_view text;
};
constexpr PreviewPart kPreview[] = {
    {3, 6, 2, "    Line Name                   Speed Location                  LogOn LogOff"},
    {7, 8, 3, "1"},
    {12, 8, 4, "User Name"},
    {35, 8, 5, "14400"},
    {41, 8, 6, "SomeWhere"},
    {67, 8, 7, "00:46 01:03 "},
    {3, 11, 8, " Callers at 14400 Bps :   1"},
    {3, 13, 9, "        Total Callers :   1"},
};

constexpr PlacedText kMarkers[] = {
    {3, 5, kWhite, "[1]"},   {3, 7, kWhite, "[1]"},  {3, 6, kWhite, "[2]"},
    {3, 8, kWhite, "[3]"},   {22, 8, kWhite, "[4]"}, {31, 8, kWhite, "[5]"},
    {51, 8, kWhite, "[6]"},  {63, 8, kWhite, "[7]"}, {31, 11, kWhite, "[8]"},
    {31, 13, kWhite, "[9]"},
};

// Each prompt is 34 characters, so that its field follows at columns 37 and 38.
constexpr std::string_view kPrompts[9] = {
    "Enter color for line marked [1]  :", "Enter color for line marked [2]  :",
    "Enter color for field marked [3] :", "Enter color for field marked [4] :",
    "Enter color for field marked [5] :", "Enter color for field marked [6] :",
    "Enter color for field marked [7] :", "Enter color for line marked [8]  :",
    "Enter color for line marked [9]  :",
};

constexpr PlacedText kColourList[] = {
    {42, 15, kWhite, "1 : DarkBlue"},    {59, 15, kWhite, "8 : DarkGray"},
    {42, 16, kWhite, "2 : DarkGreen"},   {59, 16, kWhite, "9 : LightBlue"},
    {42, 17, kWhite, "3 : DarkCyan"},    {59, 17, kWhite, "10 : LightGreen"},
    {42, 18, kWhite, "4 : DarkRed"},     {59, 18, kWhite, "11 : LightCyan"},
    {42, 19, kWhite, "5 : DarkMagenta"}, {59, 19, kWhite, "12 : LightRed"},
    {42, 20, kWhite, "6 : Brown"},       {59, 20, kWhite, "13 : LightMagenta"},
    {42, 21, kWhite, "7 : LightGray"},   {59, 21, kWhite, "14 : Yellow"},
    {59, 22, kWhite, "15 : White"},
};

void WriteAll(const PlacedText* texts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    WriteText(texts[i].column, texts[i].row, texts[i].colour, kBlack, texts[i].text);
  }
}

// The run-time's clear: blanks on black, cursor to the top-left corner.
void ClearToBlack() {
  pc::ConsoleTextBackground(kBlack);
  pc::ConsoleClearScreen();
}

bool IsEntryColour(std::int16_t value) { return value >= 1 && value <= 15; }

// What the screen shows besides the fields: the colour of each part of the preview.
struct PreviewState {
  ReportColours colours = kDefaultReportColours;
};
PreviewState preview;

void ResetPreview() { preview = PreviewState{}; }
const bool previewRegistered = (pc::RegisterStateReset(&ResetPreview), true);

std::uint8_t PreviewColour(int slot) {
  return static_cast<std::uint8_t>(ColourSlot(preview.colours, slot));
}

// The rules, the header and the samples in their slots' colours, then the markers over them.
void DrawPreview() {
  WriteText(3, 5, PreviewColour(1), kBlack, RepeatChar(76, '\xCD'));
  WriteText(3, 7, PreviewColour(1), kBlack, RepeatChar(76, '\xC4'));
  for (const PreviewPart& part : kPreview) {
    WriteText(part.column, part.row, PreviewColour(part.slot), kBlack, part.text);
  }
  WriteAll(kMarkers, std::size(kMarkers));
}

void SetPreviewColour(int slot, std::int16_t colour) {
  std::int16_t& shown = ColourSlot(preview.colours, slot);
  if (shown == colour) return;
  shown = colour;
  DrawPreview();
}

// The text as the number entry reads it (an optional sign, then digits), when it is a colour
// the field takes.
bool ReadEntryColour(std::string_view text, std::int16_t& colour) {
  std::size_t i = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  bool negative = i == 1 && text[0] == '-';
  if (i == text.size()) return false;
  int value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
    if (value > 15) return false;
  }
  if (negative || value < 1) return false;
  colour = static_cast<std::int16_t>(value);
  return true;
}

// Called as the field being edited is drawn: its part of the preview takes each colour the
// field holds, and keeps the last one while the text is no colour.
void PreviewFollowsField(std::string_view text) {
  std::int16_t colour;
  if (ReadEntryColour(text, colour)) SetPreviewColour(CurrentSlot, colour);
}

// A path cut at its front to `room` characters, so that its file name stays.
String FitPath(std::string_view path, std::size_t room) {
  if (path.size() <= room) return String(path);
  String cut("...");
  cut += path.substr(path.size() - (room - 3));
  return cut;
}

std::uint8_t FieldRow(std::uint8_t slot) {
  return static_cast<std::uint8_t>(kFirstFieldRow + slot - 1);
}

void DrawEditScreen() {
  DrawFilledBox(2, 1, 79, 24, kYellow, kBlack, kSingleLine);

  Text<80> title("QUORLCFG v");
  title += kConfiguratorVersion;
  WriteCentred(1, kLightRed, kBlack, title);
  if (ColourFile.edit) {
    // Over the frame's border, with a border character before and after it.
    constexpr std::string_view kSaveHint = "Press F10 to save ";
    Text<80> hint(kSaveHint);
    hint += FitPath(ColourFile.shownPath, 72 - kSaveHint.size()).view();
    WriteCentred(24, kLightRed, kBlack, hint);
  } else {
    WriteCentred(24, kLightRed, kBlack, "Press F10 when ready");
  }

  Text<80> reportTitle("                 Morvex Software Quorlister Generator v");
  reportTitle += kConfiguratorVersion;
  WriteText(3, 3, kYellow, kBlack, reportTitle);
  DrawPreview();

  for (std::uint8_t slot = 1; slot <= 9; ++slot) {
    WriteText(3, FieldRow(slot), kWhite, kBlack, kPrompts[slot - 1]);
  }

  DrawFilledBox(40, 14, 78, 23, kYellow, kBlack, kSingleLine);
  WriteAll(kColourList, std::size(kColourList));
}

// With --edit every field shows its value from the start, as the number entry will show it.
void DrawStartFields() {
  for (std::uint8_t slot = 1; slot <= 9; ++slot) {
    Text<11> number = LongToText(ColourSlot(SlotColours, slot));
    Text<80> text;
    if (number.size() <= kFieldWidth) text = number;
    while (text.size() < kFieldWidth) text += static_cast<char>(FieldFillChar);
    WriteText(kFieldColumn, FieldRow(slot), FieldFg, FieldBg, text);
  }
}

// The save failed: the reason in the toolkit's message style on the row below the field, until
// a key is pressed. Gives that key.
std::uint8_t ShowSaveFailure(std::uint16_t error, std::uint8_t row) {
  std::string_view shown = ColourFile.edit ? ColourFile.shownPath.view() : ColourFile.path.view();
  String message("Cannot save ");
  message += shown.substr(pc::DirectoryPartLength(shown));
  message += ": ";
  message += FileErrorReason(error).view();
  message += " - F10 tries again, Ctrl-C quits";
  FieldBeep();
  String line = CentreText(message.view().substr(0, 80), 80, ' ');
  std::uint8_t key = 0;
  PopupMessage(1, row, ErrorFg, ErrorBg, line, key);
  return key;
}

// Saves the nine values; after a failure, shown below the slot's field, F10 on the message
// tries again and any other key goes back to the field. True once saved.
bool Save(std::uint8_t row) {
  for (;;) {
    std::uint16_t error = SaveReportColours(SlotColours, ColourFile.path);
    if (error == pc::kOk) return true;
    std::uint8_t key = ShowSaveFailure(error, static_cast<std::uint8_t>(row + 1));
    if (key != KeyF10 || !LastKeyExtended) return false;
  }
}

bool SameColours(ReportColours a, ReportColours b) {
  for (int slot = 1; slot <= 9; ++slot) {
    if (ColourSlot(a, slot) != ColourSlot(b, slot)) return false;
  }
  return true;
}

void DrawEndMessage(bool unchanged) {
  if (!ColourFile.edit) {
    DrawFilledBox(18, 1, 59, 3, kYellow, kBlue, kSingleLine);
    WriteText(20, 2, kWhite, kBlue, "QUORL.CFG created in current directory");
    return;
  }
  std::string_view before = unchanged           ? "Nothing changed: "
                            : ColourFile.loaded ? "Saved "
                                                : "Created ";
  std::string_view after = unchanged ? " is as it was" : "";
  Text<80> text(before);
  text += FitPath(ColourFile.shownPath, 76 - before.size() - after.size()).view();
  text += after;
  // The box of the classic message, wider for a longer text, kept on the screen.
  int width = text.size() + 4 > 42 ? static_cast<int>(text.size()) + 4 : 42;
  int left = 18 + width - 1 > 80 ? 81 - width : 18;
  DrawFilledBox(static_cast<std::int16_t>(left), 1, static_cast<std::int16_t>(left + width - 1), 3,
                kYellow, kBlue, kSingleLine);
  WriteText(static_cast<std::uint8_t>(left + 2), 2, kWhite, kBlue, text);
}

}  // namespace

const KeySet ConfiguratorEndKeys = MakeEndKeys();
std::uint8_t CurrentSlot = 1;
ReportColours SlotColours = kDefaultReportColours;

namespace {
void ResetConfigurator() {
  CurrentSlot = 1;
  SlotColours = kDefaultReportColours;
}
const bool registered = (pc::RegisterStateReset(&ResetConfigurator), true);
}  // namespace

void RunConfigurator() {
  const ColourFileChoice& file = ColourFile;
  SlotColours = file.loaded ? file.colours : kDefaultReportColours;
  CurrentSlot = 1;
  preview.colours = kDefaultReportColours;
  for (int slot = 1; slot <= 9; ++slot) {
    std::int16_t value = ColourSlot(SlotColours, slot);
    if (IsEntryColour(value)) ColourSlot(preview.colours, slot) = value;
  }

  ClearToBlack();
  CursorOff();
  DrawEditScreen();

  EndKeys = ConfiguratorEndKeys;
  // With --edit: Esc puts back the value the field had on entering it; a value is selected on
  // entering, shown as the number it is (0 and out-of-range values too, kept until a colour is
  // accepted), and the preview follows the field.
  EscEndsField = file.edit;
  if (file.edit) {
    SelectOnEntry = true;
    KeepStartValue = true;
    BlankZero = false;
    FieldTextHook = &PreviewFollowsField;
    DrawStartFields();
  }

  bool unchanged = false;
  for (;;) {
    std::uint8_t row = FieldRow(CurrentSlot);
    std::int16_t& value = ColourSlot(SlotColours, CurrentSlot);
    std::int16_t entered = ColourSlot(preview.colours, CurrentSlot);
    EnterNumber(kFieldColumn, row, kFieldWidth, "", 0, value, 1, 15);
    // The field left: its part shows the slot's colour (a field left empty or by Esc kept it).
    if (file.edit) SetPreviewColour(CurrentSlot, IsEntryColour(value) ? value : entered);
    if (LastFieldKey == KeyF10) {
      if (file.loaded && SameColours(SlotColours, file.colours)) {
        unchanged = true;  // the file stays as it was, to the byte and the time
        break;
      }
      if (Save(row)) break;
      continue;
    }
    if (LastFieldKey == KeyUp) {
      CurrentSlot = CurrentSlot == 1 ? 9 : static_cast<std::uint8_t>(CurrentSlot - 1);
    } else if (LastFieldKey == KeyEnter || LastFieldKey == KeyDown) {
      CurrentSlot = CurrentSlot == 9 ? 1 : static_cast<std::uint8_t>(CurrentSlot + 1);
    }
  }

  ClearToBlack();
  DrawEndMessage(unchanged);
  CursorOn();
}
