// The Windows console's mouse records moving the stand-in mouse driver: the pointer in 8ths of
// a cell, buttons held and seen once, and press counts, from records as the console sends them
// (the buttons held now, not their changes).
#include <gtest/gtest.h>

#include "platform/windows/console_mouse.h"

namespace {

using pc::win::MouseRecord;

struct Status {
  std::uint16_t buttons, x, y;
};

class WindowsMouse : public testing::Test {
 protected:
  pc::real::MouseDriver mouse;
  pc::win::ConsoleMouse console;
  void SetUp() override { pc::real::ResetMouse(mouse, 25); }

  void Record(int column, int row, std::uint32_t buttons, std::uint32_t flags = 0) {
    MouseRecord r;
    r.column = static_cast<std::int16_t>(column);
    r.row = static_cast<std::int16_t>(row);
    r.buttons = buttons;
    r.eventFlags = flags;
    pc::win::ApplyMouseRecord(console, mouse, r);
  }
  Status Read() {
    Status s{};
    pc::real::ReadMouseStatus(mouse, s.buttons, s.x, s.y);
    return s;
  }
  std::uint16_t Presses(int button) { return pc::real::TakePressCount(mouse, button); }
};

constexpr std::uint32_t kLeft = pc::win::kLeftButton, kRight = pc::win::kRightButton;
constexpr std::uint32_t kMoved = pc::win::kMouseMoved;

TEST_F(WindowsMouse, MovesByTheCellsThePointerMovesInTheWindow) {
  pc::real::SetMousePointer(mouse, 319, 103);  // where the toolkit rests it
  Record(49, 19, 0, kMoved);                   // the first record only sets the reference
  EXPECT_EQ(Read().y, 103);
  Record(49, 18, 0, kMoved);  // one row up
  Status s = Read();
  EXPECT_EQ(s.x, 319);
  EXPECT_EQ(s.y, 95);
  Record(46, 21, 0, kMoved);
  s = Read();
  EXPECT_EQ(s.x, 319 - 24);
  EXPECT_EQ(s.y, 95 + 24);
  EXPECT_EQ(s.buttons, 0);
  // A wheel step moves no button, and the pointer only as far as it really moved.
  Record(46, 21, 0, pc::win::kMouseWheeled);
  s = Read();
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.y, 95 + 24);
  EXPECT_EQ(Presses(0) + Presses(1), 0);
}

TEST_F(WindowsMouse, APressAndItsReleaseInSeparateRecordsCountOnce) {
  Record(10, 10, kLeft);  // pressed
  EXPECT_EQ(Read().buttons, 1);
  EXPECT_EQ(Read().buttons, 1);  // still held
  Record(10, 10, 0);             // released
  EXPECT_EQ(Read().buttons, 0);
  EXPECT_EQ(Presses(0), 1);
  EXPECT_EQ(Presses(0), 0);
  // A quick click between two reads still shows once.
  Record(10, 10, kRight);
  Record(10, 10, 0);
  EXPECT_EQ(Read().buttons, 2);
  EXPECT_EQ(Read().buttons, 0);
  EXPECT_EQ(Presses(1), 1);
}

TEST_F(WindowsMouse, DragsDoubleClicksAndBothButtons) {
  Record(10, 10, kLeft);
  Record(12, 10, kLeft, kMoved);  // a drag: held, moved, no new press
  Status s = Read();
  EXPECT_EQ(s.buttons, 1);
  EXPECT_EQ(Presses(0), 1);
  Record(12, 10, 0);
  Record(12, 10, kLeft, pc::win::kDoubleClick);  // the second press of a double click
  Record(12, 10, 0);
  EXPECT_EQ(Presses(0), 1);
  // Right pressed while left is held: both down, each counted; the middle button is no button.
  Record(12, 10, kLeft);
  Record(12, 10, kLeft | kRight);
  Record(12, 10, kLeft | kRight | 0x4);
  EXPECT_EQ(Read().buttons, 3);
  Record(12, 10, kRight);
  EXPECT_EQ(Read().buttons, 2);
  Record(12, 10, 0);
  EXPECT_EQ(Read().buttons, 0);
  EXPECT_EQ(Presses(0), 1);
  EXPECT_EQ(Presses(1), 1);
}

TEST_F(WindowsMouse, PointerStaysOnTheScreen) {
  Record(100, 100, 0, kMoved);
  Record(0, 0, 0, kMoved);
  Status s = Read();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  Record(300, 300, 0, kMoved);
  s = Read();
  EXPECT_EQ(s.x, 639);
  EXPECT_EQ(s.y, 199);
}

}  // namespace
