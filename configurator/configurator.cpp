// QUORLCFG: the fixed screen with its preview and colour list, the edit loop over the nine
// slots, and the save with its end message.
#include "configurator/configurator.h"

#include <iterator>

#include "common/cursor_shape.h"
#include "platform/pc.h"
#include "platform/text.h"
#include "toolkit/keyboard.h"
#include "toolkit/video.h"

namespace {

constexpr KeySet MakeEndKeys() {
  KeySet keys{};
  for (std::uint8_t code : {KeyEnter, KeyF10, KeyUp, KeyDown}) keys.Add(code);
  return keys;
}

constexpr std::uint8_t kBlack = 0, kBlue = 1, kLightGrey = 7, kLightBlue = 9, kLightGreen = 10,
                       kLightCyan = 11, kLightRed = 12, kYellow = 14, kWhite = 15;
constexpr std::int16_t kSingleLine = 1;

constexpr std::uint8_t kFieldColumn = 37;
constexpr std::uint8_t kFirstFieldRow = 15;  // slot n is edited on row 14 + n
constexpr std::uint8_t kFieldWidth = 2;

struct PlacedText {
  std::uint8_t column, row, colour;
  std::string_view text;
};

// The sample bulletin, each part in the default colour of the slot it stands for. The title
// line and the two rules are drawn apart: they are built from the version and repeated bytes.
constexpr PlacedText kPreview[] = {
    {3, 6, kLightGrey,
     "    Line Name                   Speed Location                  LogOn LogOff"},
    {7, 8, kLightRed, "1"},
    {12, 8, kLightCyan, "User Name"},
    {35, 8, kLightGreen, "14400"},
    {41, 8, kLightBlue, "SomeWhere"},
    {67, 8, kLightGrey, "00:46 01:03 "},
    {3, 11, kYellow, " Callers at 14400 Bps :   1"},
    {3, 13, kWhite, "        Total Callers :   1"},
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

void DrawEditScreen() {
  DrawFilledBox(2, 1, 79, 24, kYellow, kBlack, kSingleLine);

  Text<80> title("QUORLCFG v");
  title += kConfiguratorVersion;
  WriteCentred(1, kLightRed, kBlack, title);
  WriteCentred(24, kLightRed, kBlack, "Press F10 when ready");

  Text<80> reportTitle("                 Morvex Software Quorlister Generator v");
  reportTitle += kConfiguratorVersion;
  WriteText(3, 3, kYellow, kBlack, reportTitle);
  WriteText(3, 5, kWhite, kBlack, RepeatChar(76, '\xCD'));
  WriteText(3, 7, kWhite, kBlack, RepeatChar(76, '\xC4'));
  WriteAll(kPreview, std::size(kPreview));

  WriteAll(kMarkers, std::size(kMarkers));

  for (std::uint8_t slot = 1; slot <= 9; ++slot) {
    WriteText(3, static_cast<std::uint8_t>(kFirstFieldRow + slot - 1), kWhite, kBlack,
              kPrompts[slot - 1]);
  }

  DrawFilledBox(40, 14, 78, 23, kYellow, kBlack, kSingleLine);
  WriteAll(kColourList, std::size(kColourList));
}

void DrawEndMessage() {
  DrawFilledBox(18, 1, 59, 3, kYellow, kBlue, kSingleLine);
  WriteText(20, 2, kWhite, kBlue, "QUORL.CFG created in current directory");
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
  ClearToBlack();
  CursorOff();
  DrawEditScreen();

  SlotColours = kDefaultReportColours;
  CurrentSlot = 1;

  EndKeys = ConfiguratorEndKeys;
  EscEndsField = false;

  for (;;) {
    EnterNumber(kFieldColumn, static_cast<std::uint8_t>(kFirstFieldRow + CurrentSlot - 1),
                kFieldWidth, "", 0, ColourSlot(SlotColours, CurrentSlot), 1, 15);
    if (LastFieldKey == KeyF10) break;
    if (LastFieldKey == KeyUp) {
      CurrentSlot = CurrentSlot == 1 ? 9 : static_cast<std::uint8_t>(CurrentSlot - 1);
    } else if (LastFieldKey == KeyEnter || LastFieldKey == KeyDown) {
      CurrentSlot = CurrentSlot == 9 ? 1 : static_cast<std::uint8_t>(CurrentSlot + 1);
    }
  }

  WriteReportColours(SlotColours);

  ClearToBlack();
  DrawEndMessage();
  CursorOn();
}
