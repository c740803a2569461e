// The stand-in mouse driver: the pointer moved by the reports, kept on the screen, and
// clicks seen as buttons down and counted as presses.
#include "platform/real/mouse_driver.h"

#include <gtest/gtest.h>

namespace {

using pc::real::MouseDriver;
using pc::real::MouseReport;

MouseReport At(int column, int row) {
  MouseReport r{};
  r.button = 3;
  r.motion = true;
  r.column = static_cast<std::uint16_t>(column);
  r.row = static_cast<std::uint16_t>(row);
  return r;
}

MouseReport Button(int button, bool release, int column = 10, int row = 10) {
  MouseReport r = At(column, row);
  r.button = static_cast<std::uint8_t>(button);
  r.motion = false;
  r.release = release;
  return r;
}

struct Status {
  std::uint16_t buttons, x, y;
};

Status Read(MouseDriver& mouse) {
  Status s{};
  pc::real::ReadMouseStatus(mouse, s.buttons, s.x, s.y);
  return s;
}

class StandInMouse : public testing::Test {
 protected:
  MouseDriver mouse;
  void SetUp() override { pc::real::ResetMouse(mouse, 25); }
};

TEST_F(StandInMouse, MovesByTheCellsThePointerMovesOnTheTerminal) {
  pc::real::SetMousePointer(mouse, 319, 103);     // where the toolkit rests it
  pc::real::ApplyMouseReport(mouse, At(50, 20));  // the first report only sets the reference
  EXPECT_EQ(Read(mouse).y, 103);
  pc::real::ApplyMouseReport(mouse, At(50, 19));  // one row up
  Status s = Read(mouse);
  EXPECT_EQ(s.y, 95);
  EXPECT_EQ(s.x, 319);
  EXPECT_EQ(s.y / 8, 11);  // the reading row one above the resting row 12
  pc::real::ApplyMouseReport(mouse, At(47, 22));
  s = Read(mouse);
  EXPECT_EQ(s.x, 319 - 24);
  EXPECT_EQ(s.y, 95 + 24);
  // Set back to the centre, the same movement is measured from the last terminal cell.
  pc::real::SetMousePointer(mouse, 319, 103);
  pc::real::ApplyMouseReport(mouse, At(48, 22));
  EXPECT_EQ(Read(mouse).x, 327);
}

TEST_F(StandInMouse, PointerStaysOnTheScreen) {
  pc::real::ApplyMouseReport(mouse, At(100, 100));
  pc::real::ApplyMouseReport(mouse, At(1, 1));
  Status s = Read(mouse);
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  pc::real::ApplyMouseReport(mouse, At(200, 200));
  s = Read(mouse);
  EXPECT_EQ(s.x, 639);
  EXPECT_EQ(s.y, 199);
  pc::real::ResetMouse(mouse, 50);
  pc::real::SetMousePointer(mouse, 1000, 1000);
  s = Read(mouse);
  EXPECT_EQ(s.x, 639);
  EXPECT_EQ(s.y, 399);
  // A terminal shorter than 25 rows keeps text mode 3's range: the resting place is reachable.
  pc::real::ResetMouse(mouse, 10);
  pc::real::SetMousePointer(mouse, 319, 103);
  s = Read(mouse);
  EXPECT_EQ(s.y, 103);
  pc::real::SetMousePointer(mouse, 1000, 1000);
  EXPECT_EQ(Read(mouse).y, 199);
}

TEST_F(StandInMouse, QuickClickIsSeenOnceAsAButtonDown) {
  pc::real::ApplyMouseReport(mouse, Button(0, false));
  pc::real::ApplyMouseReport(mouse, Button(0, true));
  EXPECT_EQ(Read(mouse).buttons, 1);
  EXPECT_EQ(Read(mouse).buttons, 0);
  // A button held stays down on every read until it is released.
  pc::real::ApplyMouseReport(mouse, Button(2, false));
  EXPECT_EQ(Read(mouse).buttons, 2);
  EXPECT_EQ(Read(mouse).buttons, 2);
  pc::real::ApplyMouseReport(mouse, Button(0, false));
  EXPECT_EQ(Read(mouse).buttons, 3);
  pc::real::ApplyMouseReport(mouse, Button(2, true));
  pc::real::ApplyMouseReport(mouse, Button(0, true));
  EXPECT_EQ(Read(mouse).buttons, 0);
}

TEST_F(StandInMouse, PressCountsPerButtonClearWhenRead) {
  for (int i = 0; i < 3; ++i) {
    pc::real::ApplyMouseReport(mouse, Button(0, false));
    pc::real::ApplyMouseReport(mouse, Button(0, true));
  }
  pc::real::ApplyMouseReport(mouse, Button(2, false));
  MouseReport drag = Button(0, false);
  drag.motion = true;  // a drag with the button held is no new press
  pc::real::ApplyMouseReport(mouse, drag);
  MouseReport wheel = Button(0, false);
  wheel.wheel = true;
  pc::real::ApplyMouseReport(mouse, wheel);
  pc::real::ApplyMouseReport(mouse, Button(1, false));  // middle: not reported
  EXPECT_EQ(pc::real::TakePressCount(mouse, 0), 3);
  EXPECT_EQ(pc::real::TakePressCount(mouse, 0), 0);
  EXPECT_EQ(pc::real::TakePressCount(mouse, 1), 1);
  EXPECT_EQ(pc::real::TakePressCount(mouse, 1), 0);
  EXPECT_EQ(pc::real::TakePressCount(mouse, 2), 0);
}

TEST_F(StandInMouse, LegacyReleaseLetsEveryButtonGo) {
  pc::real::ApplyMouseReport(mouse, Button(0, false));
  pc::real::ApplyMouseReport(mouse, Button(2, false));
  Read(mouse);
  pc::real::ApplyMouseReport(mouse, Button(3, true));
  EXPECT_EQ(Read(mouse).buttons, 0);
}

// After a time the program saw no mouse (a screen too small): nothing done meanwhile counts,
// neither a button held nor a press, nor the way the terminal's pointer went.
TEST_F(StandInMouse, ARestartForgetsWhatHappenedMeanwhileButNotThePointer) {
  pc::real::SetMousePointer(mouse, 319, 103);
  pc::real::ApplyMouseReport(mouse, At(40, 12));
  pc::real::ApplyMouseReport(mouse, Button(0, false, 41, 12));
  pc::real::ApplyMouseReport(mouse, Button(2, false, 41, 12));
  pc::real::ApplyMouseReport(mouse, Button(2, true, 41, 12));
  pc::real::RestartMouse(mouse);
  Status s = Read(mouse);
  EXPECT_EQ(s.buttons, 0);
  EXPECT_EQ(s.x, 327);
  EXPECT_EQ(s.y, 103);
  EXPECT_EQ(pc::real::TakePressCount(mouse, 0), 0);
  EXPECT_EQ(pc::real::TakePressCount(mouse, 1), 0);
  // The first report after it only tells where the terminal's pointer is now.
  pc::real::ApplyMouseReport(mouse, At(70, 2));
  s = Read(mouse);
  EXPECT_EQ(s.x, 327);
  EXPECT_EQ(s.y, 103);
  pc::real::ApplyMouseReport(mouse, At(71, 2));
  EXPECT_EQ(Read(mouse).x, 335);
}

}  // namespace
