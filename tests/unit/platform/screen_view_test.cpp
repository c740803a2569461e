// The screen on a terminal or a console window of some size, as both machines take it: the
// rows a shorter view shows, the row the shell's prompt comes back on, the rows of the screen
// for a view's height.
#include "platform/real/screen_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pc::kRowBytes;
using pc::real::ScreenView;

// A blank screen of 25 rows the test writes into, seen on a view of 80 x 25.
class ScreenViewTest : public testing::Test {
 protected:
  std::unique_ptr<pc::ScreenState> screen = std::make_unique<pc::ScreenState>();
  ScreenView frame{};

  void SetUp() override {
    for (std::size_t i = 0; i < sizeof screen->cells; i += 2) {
      screen->cells[i] = ' ';
      screen->cells[i + 1] = 0x07;
    }
    screen->rows = 25;
    screen->cursorColumn0 = screen->cursorRow0 = 0;
    frame = pc::real::ViewOf(*screen, 80, 25, false);
  }
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    screen->cells[row * kRowBytes + column * 2] = ch;
    screen->cells[row * kRowBytes + column * 2 + 1] = attr;
  }
  void Put(int column, int row, const char* text, std::uint8_t attr = 0x07) {
    for (int i = 0; text[i] != 0; ++i)
      Put(column + i, row, static_cast<std::uint8_t>(text[i]), attr);
  }
  void Cursor(int column, int row) {
    frame.cursorColumn0 = static_cast<std::uint8_t>(column);
    frame.cursorRow0 = static_cast<std::uint8_t>(row);
  }
};

TEST_F(ScreenViewTest, PromptComesBackBelowTheOutput) {
  struct Case {
    const char* what;
    int lastRow;  // last row with text, -1 none
    int cursorColumn, cursorRow;
    int prompt;
  } cases[] = {
      {"cursor at the start of the line after the text", 3, 0, 4, 4},
      {"cursor after text on its line", 3, 7, 3, 4},
      {"cursor above the text", 10, 0, 2, 11},
      {"cursor on the line below, mid-way", 3, 5, 4, 5},
      {"empty screen", -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    if (c.lastRow >= 0) Put(0, c.lastRow, 'x', 0x07);
    Cursor(c.cursorColumn, c.cursorRow);
    EXPECT_EQ(pc::real::PromptRow(frame), c.prompt) << c.what;
  }
  // A blank in a colour other than black counts as output.
  SetUp();
  Put(40, 20, ' ', 0x10);
  EXPECT_EQ(pc::real::PromptRow(frame), 21);
}

TEST_F(ScreenViewTest, ThePromptComesBackBelowWhatIsShownAndTheCursor) {
  EXPECT_EQ(pc::real::PromptRow(frame), 0);  // nothing shown, cursor home
  Put(0, 4, "Quorlist v1.0 finished.");
  EXPECT_EQ(pc::real::PromptRow(frame), 5);
  frame.cursorRow0 = 7;  // the cursor at the start of a line below it
  EXPECT_EQ(pc::real::PromptRow(frame), 7);
  frame.cursorColumn0 = 3;  // ... or within one
  EXPECT_EQ(pc::real::PromptRow(frame), 8);
  Put(10, 20, " ", 0x10);  // a blank on blue is something to see
  EXPECT_EQ(pc::real::PromptRow(frame), 21);
  // A zero and the no-break space on black show nothing either; anything else does.
  Put(0, 22, "\xFF");
  Put(5, 23, std::uint8_t{0}, 0x0F);
  EXPECT_EQ(pc::real::PromptRow(frame), 21);
  Put(79, 23, "\xFA");
  EXPECT_EQ(pc::real::PromptRow(frame), 24);
}

// The rows a view shows: from the top for a laid-out screen, else those up to the cursor's, as
// a terminal scrolls; the same on a terminal (QUORL in a shell) and in a console window.
TEST_F(ScreenViewTest, AShorterViewFollowsTheCursorOnlyForConsoleOutput) {
  struct Case {
    const char* what;
    int screenRows, viewRows;
    bool followCursor;
    int cursorRow;
    int top;
  } cases[] = {
      {"a view as tall as the screen", 25, 25, true, 24, 0},
      {"a taller view", 25, 40, true, 24, 0},
      {"a shorter view, the cursor's row in it", 25, 10, true, 9, 0},
      {"a shorter view, the cursor below it", 25, 10, true, 14, 5},
      {"a shorter view, the cursor on the last row", 25, 10, true, 24, 15},
      {"a laid-out screen keeps its top rows", 25, 10, false, 24, 0},
      {"a view with no rows", 25, 0, true, 24, 0},
      {"a screen of 50 rows on a terminal of 30", 50, 30, true, 45, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen->rows = c.screenRows;
    screen->cursorRow0 = static_cast<std::uint8_t>(c.cursorRow);
    screen->cursorColumn0 = 7;
    screen->cursorStart = 0x20;
    ScreenView view = pc::real::ViewOf(*screen, 80, c.viewRows, c.followCursor);
    EXPECT_EQ(view.cells, screen->cells);
    EXPECT_EQ(view.rows, c.screenRows);
    EXPECT_EQ(view.cursorColumn0, 7);
    EXPECT_EQ(view.cursorStart, 0x20);
    EXPECT_EQ(pc::real::TopRow(view), c.top);
  }
}

TEST(ScreenView, ScreenRowsForTheViewOnEitherMachine) {
  EXPECT_EQ(pc::real::ScreenRowsFor(25), 25);
  EXPECT_EQ(pc::real::ScreenRowsFor(10), 25);
  EXPECT_EQ(pc::real::ScreenRowsFor(50), 50);
  EXPECT_EQ(pc::real::ScreenRowsFor(9001), 255);
}

}  // namespace
