// Video detection and direct screen output: texts, centred lines, cleared areas and boxes,
// written straight into the screen's cells.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

// A far address of a cell array; the screen's is ScreenBase.
using FarAddress = std::uint8_t*;

extern FarAddress ScreenBase;
extern FarAddress OutputTarget;
extern std::uint8_t SnowCheck;
extern std::uint8_t ColourScreen;

void DetectVideo();
bool HasEgaOrBetter();

void PutText(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
             std::uint8_t attribute, std::string_view text);
void PutChars(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
              std::string_view text);
void PutAttrs(FarAddress target, std::uint8_t width, std::uint8_t column, std::uint8_t row,
              std::uint8_t attribute, std::uint16_t count);

std::uint8_t MakeAttr(std::uint8_t foreground, std::uint8_t background);
void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::string_view text);
void WriteText(std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
               std::uint8_t background, std::string_view text);
void WriteCentred(std::uint8_t row, std::uint8_t foreground, std::uint8_t background,
                  std::string_view text);
Text<80> RepeatChar(std::uint8_t count, char character);
void ClearArea(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t foreground, std::int16_t background);
void DrawBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
             std::int16_t foreground, std::int16_t background, std::int16_t style);
void DrawFilledBox(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                   std::int16_t foreground, std::int16_t background, std::int16_t style);

String CentreText(std::string_view text, std::uint8_t width, char fill);
Text<11> LongToText(std::int32_t value);

// The retrace wait around one access of video memory when SnowCheck is set: returns with
// interrupts disabled, which the access's end enables again.
void WaitForRetrace();

// One access of video memory, behind the retrace wait with interrupts off when `guarded` (the
// caller's test of SnowCheck), directly otherwise.
template <typename Access>
void GuardedCellAccess(bool guarded, Access access) {
  if (!guarded) {
    access();
    return;
  }
  WaitForRetrace();
  access();
  pc::EnableInterrupts();
}
