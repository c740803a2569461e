// The mouse driver the terminal stands in for: its own pointer in units of 8 per text cell,
// moved by as many cells as the terminal's pointer moves, buttons, and press counts.
#pragma once

#include <cstdint>

#include "platform/terminal/key_decoder.h"

namespace pc::term {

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

}  // namespace pc::term
