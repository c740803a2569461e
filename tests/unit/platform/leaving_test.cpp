// The way out of both real machines: below the notice of a screen too small, below what the
// program showed, or its log ended; and the row the prompt comes back on, scrolling the view
// once when that row lies below it.
#include "platform/real/leaving.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using pc::real::Leaving;
using pc::real::PromptPlace;

TEST(Leaving, TheWayOutForWhatTheViewShows) {
  EXPECT_EQ(pc::real::HowToLeave(true, false), Leaving::BelowTheScreen);
  EXPECT_EQ(pc::real::HowToLeave(true, true), Leaving::BelowTheNotice);
  EXPECT_EQ(pc::real::HowToLeave(false, false), Leaving::EndingTheLog);
}

// The cases of the terminal and of the console window alike: a view of 25 rows or of 10 (a
// short window following the cursor), text down to some row, the cursor after it.
TEST(Leaving, ThePromptComesBackBelowTheLastLineShown) {
  struct Case {
    const char* what;
    int viewRows;
    bool followCursor;
    int lastLine, cursorColumn, cursorRow;
    PromptPlace prompt;
  } cases[] = {
      {"text above the cursor's line", 25, false, 5, 0, 2, {6, false}},
      {"the cursor at the start of the next line", 25, false, 5, 0, 6, {6, false}},
      {"text down to the last row", 25, false, 24, 0, 24, {24, true}},
      {"the cursor after text on the last row", 25, false, 23, 3, 24, {24, true}},
      {"a short view: the cursor at the start of the line after the text",
       10,
       true,
       15,
       0,
       16,
       {9, false}},
      {"a short view: the cursor after the text on its line", 10, true, 16, 6, 16, {9, true}},
      {"a short view: text down to the last row", 10, true, 24, 0, 24, {9, true}},
      {"a short view of a laid-out screen: its top rows, the rest below",
       10,
       false,
       20,
       0,
       3,
       {9, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = std::make_unique<pc::ScreenState>();
    for (std::size_t i = 0; i < sizeof screen->cells; i += 2) {
      screen->cells[i] = ' ';
      screen->cells[i + 1] = 0x07;
    }
    screen->rows = 25;
    for (int r = 0; r <= c.lastLine; ++r) screen->cells[r * pc::kRowBytes] = 'x';
    screen->cursorColumn0 = static_cast<std::uint8_t>(c.cursorColumn);
    screen->cursorRow0 = static_cast<std::uint8_t>(c.cursorRow);
    pc::real::ScreenView view = pc::real::ViewOf(*screen, 80, c.viewRows, c.followCursor);
    EXPECT_EQ(pc::real::PromptPlaceFor(view, pc::real::TopRow(view)), c.prompt);
  }
}

TEST(Leaving, BelowARowOfTheViewOrScrolledBelowItsLast) {
  EXPECT_EQ(pc::real::PlaceBelow(0, 25), (PromptPlace{0, false}));
  EXPECT_EQ(pc::real::PlaceBelow(24, 25), (PromptPlace{24, false}));
  EXPECT_EQ(pc::real::PlaceBelow(25, 25), (PromptPlace{24, true}));
  EXPECT_EQ(pc::real::PlaceBelow(40, 25), (PromptPlace{24, true}));
  EXPECT_EQ(pc::real::PlaceBelow(2, 1), (PromptPlace{0, true}));  // a notice of two lines
}

}  // namespace
