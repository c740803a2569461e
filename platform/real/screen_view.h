// The text screen as a terminal or a console window of some size shows it: which rows it shows,
// where the shell's prompt comes back after the program, how many rows a window of some height
// gets. Pure, and the same for both real machines; each presenter draws such a view its way.
#pragma once

#include <cstdint>

#include "platform/machine.h"

namespace pc::real {

// The screen to show and the size of what it is shown on (the terminal, the console window).
struct ScreenView {
  const std::uint8_t* cells;  // 80 cells a row: character byte, attribute byte
  int rows;                   // rows of cells
  int viewColumns, viewRows;  // the terminal's or the window's size in cells
  std::uint8_t cursorColumn0, cursorRow0;
  std::uint8_t cursorStart, cursorEnd;  // raw BIOS cursor type
  // On a view with fewer rows than the screen: show the cursor's row and those above it, as a
  // terminal scrolls (for console output), rather than the top rows (for a laid-out screen).
  bool followCursor = false;
};

// The screen as it stands, on a view of this size.
ScreenView ViewOf(const ScreenState& screen, int viewColumns, int viewRows, bool followCursor);

// The screen row shown on the view's first row.
int TopRow(const ScreenView& view);

// Where the shell's prompt should come back after the program: the row (from 0) below both the
// last row with anything visible on it and the cursor's line.
int PromptRow(const ScreenView& view);

// Rows of the text screen for a view of this height: never fewer than the 80x25 text mode's,
// so screens laid out for it keep their places and a shorter view shows what fits.
int ScreenRowsFor(int viewRows);

}  // namespace pc::real
