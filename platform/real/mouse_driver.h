// The mouse driver both real machines stand in for: its own pointer in units of 8 per text
// cell, moved by as many cells as the terminal's or the console's pointer moves, buttons, and
// press counts.
#pragma once

#include <cstdint>

namespace pc::real {

// One report of the pointer and a button, as the terminal's mouse reports (SGR 1006 form, or
// the legacy X10 form) give it and the console's records are put.
struct MouseReport {
  std::uint8_t button;        // 0 left, 1 middle, 2 right, 3 none (a legacy release)
  bool release;               // the button went up
  bool motion;                // the pointer moved (with or without a button held)
  bool wheel;                 // a wheel step, not a button
  std::uint16_t column, row;  // cell, from 1
};

struct MouseDriver {
  std::uint16_t x = 0, y = 0;
  std::uint16_t maxX = 639, maxY = 199;
  bool haveReference = false;  // the terminal cell of the last report, once there is one
  std::uint16_t referenceColumn = 0, referenceRow = 0;
  std::uint16_t down = 0;     // buttons held now: bit 0 left, bit 1 right
  std::uint16_t latched = 0;  // presses MouseStatus has not reported yet
  std::uint16_t presses[2] = {0, 0};
};

// Function 0: pointer to the centre, buttons up, counts cleared; the screen has `rows` rows.
void ResetMouse(MouseDriver& mouse, int rows);
// After a time in which the program saw no mouse: buttons up, counts cleared, and the next
// report only tells where the terminal's pointer is; the driver's pointer stays where it was.
void RestartMouse(MouseDriver& mouse);
void ApplyMouseReport(MouseDriver& mouse, const MouseReport& report);
// Function 3. A press that is already released still shows once, so a quick click counts.
void ReadMouseStatus(MouseDriver& mouse, std::uint16_t& buttons, std::uint16_t& x,
                     std::uint16_t& y);
void SetMousePointer(MouseDriver& mouse, std::uint16_t x, std::uint16_t y);  // function 4
std::uint16_t TakePressCount(MouseDriver& mouse, std::uint16_t button);      // function 5

}  // namespace pc::real
