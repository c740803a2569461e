// Colour codes into ANSI escape sequences, remembering the last foreground and background part
// so that an unknown code repeats the previous colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text.h"

// Both remembered parts empty, as at program start.
void ResetAnsiColour();
String AnsiColour(std::string_view foregroundCode, std::string_view backgroundCode);
// The same, as a view of a module buffer that holds until the next call (no copy on hot paths).
std::string_view AnsiColourView(std::string_view foregroundCode, std::string_view backgroundCode);
// The same again, written at `to` for the report writer's rows; `to` must have room for
// kAnsiColourRoom bytes, of which more may be touched than the length returned.
constexpr std::size_t kAnsiColourRoom = 24;
std::size_t AnsiColourInto(char* to, std::string_view foregroundCode,
                           std::string_view backgroundCode);
// The two remembered parts, for a caller that replays calls whose results it has kept.
struct AnsiColourState {
  int foreground;  // row of the foreground table; -1 for the empty part
  int background;
  bool operator==(const AnsiColourState&) const = default;
};
AnsiColourState CurrentAnsiColour();
void RestoreAnsiColour(AnsiColourState state);
// 7 gives "07", 15 "15", -3 "-3", 100 "100".
Text<11> ColourCodeText(std::int16_t value);
