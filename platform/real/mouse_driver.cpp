// The stand-in mouse driver: the mouse reports moved into its pointer, buttons and press counts.
#include "platform/real/mouse_driver.h"

#include <algorithm>

namespace pc::real {

void ResetMouse(MouseDriver& mouse, int rows) {
  mouse = MouseDriver{};
  // Never less than text mode 3's 25 rows: on a shorter terminal the pointer must still rest
  // where GetKey puts it (row 13), or every GetKey would see a movement and never wait.
  mouse.maxY = static_cast<std::uint16_t>(std::clamp(rows, 25, 255) * 8 - 1);
  mouse.x = 320;
  mouse.y = static_cast<std::uint16_t>((mouse.maxY + 1) / 2);
}

void RestartMouse(MouseDriver& mouse) {
  mouse.haveReference = false;
  mouse.down = mouse.latched = 0;
  mouse.presses[0] = mouse.presses[1] = 0;
}

void ApplyMouseReport(MouseDriver& mouse, const MouseReport& report) {
  if (mouse.haveReference) {
    int x = mouse.x + (report.column - mouse.referenceColumn) * 8;
    int y = mouse.y + (report.row - mouse.referenceRow) * 8;
    mouse.x = static_cast<std::uint16_t>(std::clamp(x, 0, static_cast<int>(mouse.maxX)));
    mouse.y = static_cast<std::uint16_t>(std::clamp(y, 0, static_cast<int>(mouse.maxY)));
  }
  mouse.haveReference = true;
  mouse.referenceColumn = report.column;
  mouse.referenceRow = report.row;
  if (report.wheel) return;
  if (report.button == 3) {  // the legacy form's release does not say which
    if (report.release) mouse.down = 0;
    return;
  }
  if (report.button == 1) return;  // the middle button is not reported
  std::uint16_t bit = report.button == 0 ? 1 : 2;
  if (report.release) {
    mouse.down = static_cast<std::uint16_t>(mouse.down & ~bit);
  } else if (report.motion) {  // a drag: held, but no new press
    mouse.down = static_cast<std::uint16_t>(mouse.down | bit);
  } else {
    mouse.down = static_cast<std::uint16_t>(mouse.down | bit);
    mouse.latched = static_cast<std::uint16_t>(mouse.latched | bit);
    ++mouse.presses[bit >> 1];
  }
}

void ReadMouseStatus(MouseDriver& mouse, std::uint16_t& buttons, std::uint16_t& x,
                     std::uint16_t& y) {
  buttons = static_cast<std::uint16_t>(mouse.down | mouse.latched);
  mouse.latched = 0;
  x = mouse.x;
  y = mouse.y;
}

void SetMousePointer(MouseDriver& mouse, std::uint16_t x, std::uint16_t y) {
  mouse.x = std::min(x, mouse.maxX);
  mouse.y = std::min(y, mouse.maxY);
}

std::uint16_t TakePressCount(MouseDriver& mouse, std::uint16_t button) {
  if (button > 1) return 0;
  std::uint16_t n = mouse.presses[button];
  mouse.presses[button] = 0;
  return n;
}

}  // namespace pc::real
