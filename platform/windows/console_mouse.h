// Moves the stand-in mouse driver by the console's mouse records, as the terminal's mouse
// reports move it on Linux: the same pointer in 8ths of a cell, buttons and press counts.
#pragma once

#include <cstdint>

#include "platform/real/mouse_driver.h"

namespace pc::win {

// The console's button and event bits.
enum MouseBits : std::uint32_t {
  kLeftButton = 0x0001,   // FROM_LEFT_1ST_BUTTON_PRESSED
  kRightButton = 0x0002,  // RIGHTMOST_BUTTON_PRESSED
  kMouseMoved = 0x0001,   // event flags
  kDoubleClick = 0x0002,
  kMouseWheeled = 0x0004,
  kMouseHWheeled = 0x0008,
};

// One mouse record as the console reads it: the cell (from 0) and the buttons held now.
struct MouseRecord {
  std::int16_t column = 0, row = 0;
  std::uint32_t buttons = 0;
  std::uint32_t eventFlags = 0;
};

// What the records have said so far: the console gives the buttons held, not their changes.
struct ConsoleMouse {
  std::uint32_t buttons = 0;
};

void ApplyMouseRecord(ConsoleMouse& console, real::MouseDriver& mouse, const MouseRecord& record);

}  // namespace pc::win
