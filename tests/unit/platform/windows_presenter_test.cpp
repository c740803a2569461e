// The Windows console presenter: cells as console cells (glyph and colour), only the rectangle
// that changed written, the cursor's place, size and visibility, and a window smaller or larger
// than the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/windows/presenter.h"

namespace {

using pc::real::ScreenView;
using pc::win::ConsoleCell;
using pc::win::ConsolePlan;
using pc::win::ConsoleRect;
using pc::win::ConsoleShown;

TEST(WindowsScreen, CellsTakeTheChartsGlyphAndThePcColours) {
  struct Case {
    std::uint8_t ch, attr;
    char16_t glyph;
    std::uint16_t attributes;
  };
  const Case cases[] = {
      {'A', 0x07, u'A', 0x07},
      {0x00, 0x07, u' ', 0x07},  // a zero byte shows as a blank
      {0xDA, 0x0E, u'┌', 0x0E},  // box corner, yellow on black
      {0xFA, 0x70, u'·', 0x70},  // the field's fill character, black on grey
      {0x82, 0x1F, u'é', 0x1F},  // white on blue
      {0x0F, 0x4C, u'☼', 0x4C},  // light red on red
      {0xFF, 0x07, u'\u00A0', 0x07},
      {'x', 0x9E, u'x', 0x1E},  // blinking: shown steady, the background stays dark blue
      {'y', 0xF0, u'y', 0x70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    ConsoleCell cell = pc::win::ToConsoleCell(c.ch, c.attr);
    EXPECT_EQ(cell.ch, c.glyph);
    EXPECT_EQ(cell.attributes, c.attributes);
  }
}

TEST(WindowsScreen, CursorSizeFromTheBiosLines) {
  struct Case {
    std::uint8_t start, end;
    int size;
  };
  const Case cases[] = {
      {6, 7, 25},    // underline on a colour screen: the console's own default
      {4, 7, 50},    // half block on a colour screen
      {0, 7, 100},   // full block
      {7, 7, 12},    // one line
      {12, 13, 14},  // underline on a monochrome screen (14-line cells)
      {8, 13, 42},   // half block on a monochrome screen
      {7, 2, 100},   // a wrapped shape shows as a block
      {0x20, 0, 0},  // CursorOff: hidden
      {0x26, 7, 0},  // bit 5 hides whatever the lines say
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.start) << "," << int(c.end));
    EXPECT_EQ(pc::win::CursorSize(c.start, c.end), c.size);
  }
}

// A screen of cells the test writes into, and what the console is told.
class WindowsPresent : public testing::Test {
 protected:
  std::uint8_t cells[pc::kMaxRows * pc::kRowBytes];
  std::unique_ptr<ConsoleShown> shown = std::make_unique<ConsoleShown>();
  ConsolePlan plan;
  ScreenView frame{};

  void SetUp() override {
    for (std::size_t i = 0; i < sizeof cells; i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
    frame.cells = cells;
    frame.rows = 25;
    frame.viewColumns = 80;
    frame.viewRows = 25;
    frame.cursorStart = 6;
    frame.cursorEnd = 7;
  }
  void Put(int column0, int row0, const char* text, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < std::strlen(text); ++i) {
      std::uint8_t* cell = cells + row0 * pc::kRowBytes + (column0 + i) * 2;
      cell[0] = static_cast<std::uint8_t>(text[i]);
      cell[1] = attr;
    }
  }
  void Present() { pc::win::PlanPresent(frame, *shown, plan); }
  ConsoleCell At(int column, int row) const {
    int width = plan.rect.right - plan.rect.left + 1;
    return plan.cells[(row - plan.rect.top) * width + (column - plan.rect.left)];
  }
};

TEST_F(WindowsPresent, FirstPaintFillsTheWindowThenOnlyTheChangedRectangle) {
  Put(0, 0, "Hello", 0x1E);
  Present();
  ASSERT_TRUE(plan.write);
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 24}));
  EXPECT_EQ(plan.cells.size(), 80u * 25u);
  EXPECT_EQ(At(0, 0), (ConsoleCell{u'H', 0x1E}));
  EXPECT_EQ(At(79, 24), (ConsoleCell{u' ', 0x07}));
  EXPECT_TRUE(plan.moveCursor);
  EXPECT_TRUE(plan.setCursor);

  // Nothing changed: no call at all.
  Present();
  EXPECT_FALSE(plan.write);
  EXPECT_FALSE(plan.moveCursor);
  EXPECT_FALSE(plan.setCursor);

  // Two changes far apart: one write of the rectangle that holds both.
  Put(3, 2, "ab");
  Put(70, 9, "z", 0x4F);
  Present();
  ASSERT_TRUE(plan.write);
  EXPECT_EQ(plan.rect, (ConsoleRect{3, 2, 70, 9}));
  EXPECT_EQ(plan.cells.size(), 68u * 8u);
  EXPECT_EQ(At(3, 2), (ConsoleCell{u'a', 0x07}));
  EXPECT_EQ(At(70, 9), (ConsoleCell{u'z', 0x4F}));
  EXPECT_EQ(At(0 + 4, 0 + 2), (ConsoleCell{u'b', 0x07}));

  // A colour change alone counts as a change.
  Put(70, 9, "z", 0x4E);
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{70, 9, 70, 9}));
}

TEST_F(WindowsPresent, ForgettingTheShownStatePaintsEverythingAgain) {
  Present();
  Put(5, 5, "x");
  pc::win::ForgetShown(*shown);  // the window was resized
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 24}));
  EXPECT_TRUE(plan.setCursor);
}

// A window with no cells (as a console may report while it is minimised) is given none and no
// cursor place; once it has some, all of it is painted.
TEST_F(WindowsPresent, AWindowWithoutCellsIsPaintedOnceItHasSome) {
  Put(0, 0, "first");
  frame.cursorColumn0 = 5;
  struct Size {
    int columns, rows;
  };
  for (Size size : {Size{0, 25}, Size{80, 0}}) {
    frame.viewColumns = size.columns;
    frame.viewRows = size.rows;
    Present();
    EXPECT_FALSE(plan.write);
    EXPECT_EQ(plan.blankCount, 0);
    EXPECT_FALSE(plan.moveCursor);
  }
  frame.viewColumns = 80;
  frame.viewRows = 25;
  Present();
  ASSERT_TRUE(plan.write);
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 24}));
  EXPECT_EQ(At(0, 0).ch, u'f');
  EXPECT_TRUE(plan.moveCursor);
  EXPECT_EQ(plan.cursorColumn, 5);
}

TEST_F(WindowsPresent, CursorFollowsTheBiosCursorAndHidesWhenAsked) {
  frame.cursorColumn0 = 36;
  frame.cursorRow0 = 14;
  Present();
  EXPECT_TRUE(plan.moveCursor);
  EXPECT_EQ(plan.cursorColumn, 36);
  EXPECT_EQ(plan.cursorRow, 14);
  EXPECT_TRUE(plan.cursorVisible);
  EXPECT_EQ(plan.cursorSize, 25);

  frame.cursorStart = 4;  // the half block of insert mode
  Present();
  EXPECT_FALSE(plan.moveCursor);
  ASSERT_TRUE(plan.setCursor);
  EXPECT_EQ(plan.cursorSize, 50);

  frame.cursorStart = 0x20;  // hidden: the console keeps the size, takes no move
  frame.cursorEnd = 0;
  frame.cursorColumn0 = 0;
  Present();
  EXPECT_FALSE(plan.moveCursor);
  ASSERT_TRUE(plan.setCursor);
  EXPECT_FALSE(plan.cursorVisible);
  EXPECT_EQ(plan.cursorSize, 50);

  frame.cursorStart = 6;
  frame.cursorEnd = 7;
  Present();
  EXPECT_TRUE(plan.moveCursor);
  EXPECT_EQ(plan.cursorColumn, 0);
  EXPECT_TRUE(plan.cursorVisible);
  EXPECT_EQ(plan.cursorSize, 25);
}

// A cursor hidden from the first paint on (a laid-out screen) is hidden in the console's own
// size: the console takes no size 0.
TEST_F(WindowsPresent, ACursorHiddenFromTheStartKeepsTheConsolesSize) {
  frame.cursorStart = 0x20;
  frame.cursorEnd = 0;
  Present();
  EXPECT_FALSE(plan.moveCursor);
  ASSERT_TRUE(plan.setCursor);
  EXPECT_FALSE(plan.cursorVisible);
  EXPECT_EQ(plan.cursorSize, 25);
  Present();
  EXPECT_FALSE(plan.setCursor);
}

TEST_F(WindowsPresent, AWindowSmallerThanTheScreenShowsItsTopLeftCorner) {
  frame.viewColumns = 60;
  frame.viewRows = 20;
  Put(0, 19, "last row shown");
  Put(59, 0, "AB");  // column 60 shows, 61 does not
  Put(0, 22, "not shown");
  frame.cursorColumn0 = 70;
  frame.cursorRow0 = 22;
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 59, 19}));
  EXPECT_EQ(At(59, 0).ch, u'A');
  EXPECT_EQ(At(0, 19).ch, u'l');
  // The cursor stays inside the window.
  EXPECT_EQ(plan.cursorColumn, 59);
  EXPECT_EQ(plan.cursorRow, 19);
  // Changes outside the window ask for nothing.
  Put(0, 23, "still not shown");
  Put(65, 3, "x");
  Present();
  EXPECT_FALSE(plan.write);
  // A change that straddles the window's edge is written as far as the window goes.
  Put(55, 4, "0123456789");
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{55, 4, 59, 4}));
}

TEST_F(WindowsPresent, AWindowLargerThanTheScreenIsBlankedAroundIt) {
  frame.viewColumns = 120;
  frame.viewRows = 40;
  Put(0, 0, "x", 0x4F);
  Present();
  // The screen in one write; right of it and below it blanks in grey on black.
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 24}));
  EXPECT_EQ(At(0, 0), (ConsoleCell{u'x', 0x4F}));
  ASSERT_EQ(plan.blankCount, 2);
  EXPECT_EQ(plan.blanks[0], (ConsoleRect{80, 0, 119, 39}));
  EXPECT_EQ(plan.blanks[1], (ConsoleRect{0, 25, 79, 39}));
  EXPECT_EQ(pc::win::kBlankAttributes, 0x07);
  // Later changes write only themselves and blank nothing.
  Put(79, 24, "y");
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{79, 24, 79, 24}));
  EXPECT_EQ(plan.blankCount, 0);
  // A window exactly as big as the screen has nothing to blank.
  frame.viewColumns = 80;
  frame.viewRows = 25;
  pc::win::ForgetShown(*shown);
  Present();
  EXPECT_EQ(plan.blankCount, 0);
}

TEST_F(WindowsPresent, ConsoleOutputInAShortWindowKeepsTheCursorsRowInSight) {
  frame.followCursor = true;  // QUORL: lines written one below the other
  frame.viewRows = 10;
  Put(0, 0, "first line");
  Present();
  EXPECT_EQ(pc::real::TopRow(frame), 0);  // the cursor's row still fits
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 9}));
  // The cursor goes below the window: the screen moves up as a terminal scrolls, all repainted.
  Put(0, 12, "Quorlist v1.0 finished.");
  frame.cursorRow0 = 14;
  Present();
  EXPECT_EQ(pc::real::TopRow(frame), 5);
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 9}));
  EXPECT_EQ(At(0, 7).ch, u'Q');  // screen row 12 on window row 7
  EXPECT_EQ(plan.cursorRow, 9);
  // Then only changes again, in window rows.
  Put(0, 13, "x");
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 8, 0, 8}));
  // A laid-out screen (QUORLCFG) keeps its top rows, the cursor held inside the window.
  frame.followCursor = false;
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 9}));
  EXPECT_EQ(At(0, 0).ch, u'f');
  EXPECT_EQ(plan.cursorRow, 9);
}

TEST_F(WindowsPresent, TheNoticeOfAWindowTooSmallStandsAloneWrappedAsOnATerminal) {
  frame.viewColumns = 60;
  frame.viewRows = 20;
  Present();
  const std::string text = "QUORLCFG needs at least 80 x 24 characters; this terminal has 60 x 20.";
  pc::win::PlanNotice(text, 60, 20, *shown, plan);
  ASSERT_TRUE(plan.write);
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 59, 1}));
  std::u16string shownText;
  for (const ConsoleCell& c : plan.cells) {
    shownText.push_back(c.ch);
    EXPECT_EQ(c.attributes, pc::win::kBlankAttributes);
  }
  EXPECT_EQ(shownText.substr(0, text.size()), std::u16string(text.begin(), text.end()));
  EXPECT_EQ(shownText.substr(text.size()), std::u16string(120 - text.size(), u' '));
  ASSERT_EQ(plan.blankCount, 1);
  EXPECT_EQ(plan.blanks[0], (ConsoleRect{0, 2, 59, 19}));
  EXPECT_EQ(plan.cursorColumn, static_cast<int>(text.size()) - 60);
  EXPECT_EQ(plan.cursorRow, 1);
  // Once the window fits, the whole screen comes back.
  frame.viewColumns = 80;
  frame.viewRows = 25;
  Present();
  EXPECT_EQ(plan.rect, (ConsoleRect{0, 0, 79, 24}));
}

}  // namespace
