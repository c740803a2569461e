// Shows the text screen's cells in a Windows console: the rectangle of cells that changed, as
// console cells (the glyph in UTF-16 and the colour), and the cursor's place, size and
// visibility. Pure: the caller makes the console calls that the plan asks for.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "platform/real/screen_view.h"

namespace pc::win {

// One console cell, laid out as the console's CHAR_INFO: the character, then its attributes.
struct ConsoleCell {
  char16_t ch;
  std::uint16_t attributes;
  bool operator==(const ConsoleCell&) const = default;
};

// A rectangle of the console window, corners inclusive, counted from 0 at its top-left.
struct ConsoleRect {
  int left, top, right, bottom;
  bool operator==(const ConsoleRect&) const = default;
};

// What the console shows, as far as the presenter knows. A fresh one (or one after
// ForgetShown) knows nothing, and the next plan paints the whole window.
struct ConsoleShown {
  bool known = false;
  std::uint8_t cells[kMaxRows * kRowBytes];
  int cursorColumn = -1, cursorRow = -1;  // -1 unknown
  int cursorVisible = -1;                 // 1 shown, 0 hidden, -1 unknown
  int cursorSize = -1;                    // percent of the cell; -1 unknown
  int top = 0;                            // the screen row shown on the window's first row
};

// The console calls that bring the window up to date: at most one write of a rectangle of
// cells, on a first paint the parts of the window beside the screen blanked, a cursor move and
// a change of the cursor's look.
struct ConsolePlan {
  bool write = false;
  ConsoleRect rect{};
  std::vector<ConsoleCell> cells;  // the rectangle's cells, row after row
  ConsoleRect blanks[2] = {};      // filled with blanks in kBlankAttributes
  int blankCount = 0;
  bool moveCursor = false;
  int cursorColumn = 0, cursorRow = 0;
  bool setCursor = false;
  bool cursorVisible = true;
  int cursorSize = 25;
};

// What a cleared terminal shows beside the screen: grey on black.
constexpr std::uint16_t kBlankAttributes = 0x07;

// A screen cell as the console shows it: the code page 437 glyph, the PC's colours (which are
// the console's colour bits); blinking is not shown, the background stays dark.
ConsoleCell ToConsoleCell(std::uint8_t ch, std::uint8_t attr);

// The console's cursor size, 1..100 percent of the cell, for a raw BIOS cursor type: the lines
// from start to end of a cell 8 lines tall (14 when the end line says so); a wrapped shape is a
// whole block. 0 when bit 5 of the start line hides the cursor.
int CursorSize(std::uint8_t start, std::uint8_t end);

void ForgetShown(ConsoleShown& shown);

// Plans what the console needs to show the screen in the window (the view) and updates shown.
// Cells beyond the window are not shown (the window is smaller than the screen); a first paint
// also blanks what the window holds right of and below the screen.
void PlanPresent(const real::ScreenView& view, ConsoleShown& shown, ConsolePlan& plan);

// In place of the screen, while the window is too small for it: the window cleared and the one
// line of text (plain ASCII) at its top, wrapped as a terminal wraps it, the cursor after it.
// The next plan paints everything.
void PlanNotice(std::string_view text, int windowColumns, int windowRows, ConsoleShown& shown,
                ConsolePlan& plan);

}  // namespace pc::win
