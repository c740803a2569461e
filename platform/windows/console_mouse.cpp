// Mouse records to the mouse driver: the buttons' changes as presses and releases, the
// pointer by the cells it moved.
#include "platform/windows/console_mouse.h"

namespace pc::win {
namespace {

real::MouseReport Report(const MouseRecord& r) {
  real::MouseReport report{};
  report.button = 3;  // none: the pointer only moves
  report.motion = true;
  // The driver moves by the difference from the last cell; the console counts from 0.
  report.column = static_cast<std::uint16_t>(r.column < 0 ? 1 : r.column + 1);
  report.row = static_cast<std::uint16_t>(r.row < 0 ? 1 : r.row + 1);
  return report;
}

}  // namespace

void ApplyMouseRecord(ConsoleMouse& console, real::MouseDriver& mouse, const MouseRecord& r) {
  real::MouseReport report = Report(r);
  if (r.eventFlags & (kMouseWheeled | kMouseHWheeled)) {
    report.wheel = true;  // a wheel step moves no button; the pointer may still have moved
    real::ApplyMouseReport(mouse, report);
    return;
  }
  real::ApplyMouseReport(mouse, report);
  // Each button that changed since the last record, as a press or a release at that cell. A
  // double click is a second press like any other (its release came in between).
  static constexpr struct {
    std::uint32_t bit;
    std::uint8_t button;
  } kButtons[] = {{kLeftButton, 0}, {kRightButton, 2}};
  for (const auto& b : kButtons) {
    bool was = (console.buttons & b.bit) != 0, is = (r.buttons & b.bit) != 0;
    if (was == is) continue;
    report.button = b.button;
    report.motion = false;
    report.release = !is;
    real::ApplyMouseReport(mouse, report);
  }
  console.buttons = r.buttons & (kLeftButton | kRightButton);
}

}  // namespace pc::win
