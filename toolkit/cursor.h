// Cursor, window state, region save and restore, one-line pop-up messages.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/video.h"

// Cursor calls act on the display while output goes to the screen; otherwise they read and write
// the current window's record, and do nothing when there is none.
struct WindowRecord {
  std::uint8_t cursorColumn;
  std::uint8_t cursorRow;
  std::uint8_t cursorTop;
  std::uint8_t cursorBottom;
};

extern std::uint8_t ScreenRows;
extern std::uint8_t CurrentWindow;
extern WindowRecord* WindowSlots[10];  // slot n is WindowSlots[n - 1]
extern std::uint16_t WindowError;

// The buffer takes two bytes per cell, rows packed: 10 columns by 3 rows need 60. Cells clipped
// off the screen leave their bytes unwritten.
void SaveRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                FarAddress buffer);
void RestoreRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   FarAddress buffer);
void ScreenToBuffer(FarAddress source, FarAddress destination, std::uint16_t count);
void BufferToScreen(FarAddress source, FarAddress destination, std::uint16_t count);
void MoveCursor(std::uint8_t column, std::uint8_t row);
void GetCursor(std::uint8_t& column, std::uint8_t& row, std::uint8_t& top, std::uint8_t& bottom);
// On the screen, 0 and 0 hide the cursor; GetCursor reads that back as 0 and 0, so a saved shape
// restores.
void SetCursorShape(std::uint8_t top, std::uint8_t bottom);
void HalfBlockCursor();
void UnderlineCursor();
// While CurrentWindow is not 0 nothing is shown, WindowError becomes 11 and key keeps its old
// value.
void PopupMessage(std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
                  std::uint8_t background, std::string_view text, std::uint8_t& key);

// Start-up of the unit: window slots, screen rows, WindowError.
void StartWindows();
