// Colour codes into ANSI escape sequences, remembering the last foreground and background part
// so that an unknown code repeats the previous colour.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

// Both remembered parts empty, as at program start.
void ResetAnsiColour();
String AnsiColour(std::string_view foregroundCode, std::string_view backgroundCode);
// 7 gives "07", 15 "15", -3 "-3", 100 "100".
Text<11> ColourCodeText(std::int16_t value);
