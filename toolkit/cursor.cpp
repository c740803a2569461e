// Cursor position and shape, window records, region save and restore, and the one-line pop-up
// message that waits for a key.
#include "toolkit/cursor.h"

#include <cstring>

#include "platform/pc.h"
#include "toolkit/keyboard.h"

std::uint8_t ScreenRows = 25;
std::uint8_t CurrentWindow = 0;
WindowRecord* WindowSlots[10] = {};
std::uint16_t WindowError = 0;

namespace {

// The unit's settings as at program start, before StartWindows.
void ResetWindows() {
  ScreenRows = 25;
  CurrentWindow = 0;
  for (WindowRecord*& slot : WindowSlots) slot = nullptr;
  WindowError = 0;
}
const bool registered = (pc::RegisterStateReset(&ResetWindows), true);

constexpr std::uint16_t kWindowCurrent = 11;
constexpr std::size_t kMaxLine = 80;

bool OutputToScreen() { return OutputTarget == ScreenBase; }

// The current window's record, or nil when there is none to act on.
WindowRecord* CurrentRecord() {
  if (CurrentWindow < 1 || CurrentWindow > 10) return nullptr;
  return WindowSlots[CurrentWindow - 1];
}

// The cells of one row of a rectangle that lie inside the output's cell array; when the output
// is not the screen its extent is unknown and the row is trusted.
struct RowSpan {
  long first;  // cell index into the output of the first cell kept
  long skip;   // cells of the row dropped before it
  long count;  // cells kept
};

RowSpan ClipRow(std::uint8_t x1, int row, std::uint8_t w) {
  long start = (static_cast<long>(row) - 1) * 80 + (static_cast<long>(x1) - 1);
  long low = 0, high = start + w;
  if (OutputToScreen()) {
    long cells = static_cast<long>(pc::VideoMemoryBytes() / 2);
    if (cells < high) high = cells;
  }
  long first = x1 == 0 ? start + 1 : start;  // column 0 lies before its row
  if (first < low) first = low;
  if (first >= high) return {first, 0, 0};
  return {first, first - start, high - first};
}

template <typename Copy>
void CopyRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                FarAddress buffer, Copy copy) {
  auto w = static_cast<std::uint8_t>(x2 - x1 + 1);
  for (int r = y1; r <= y2; ++r) {
    RowSpan span = ClipRow(x1, r, w);
    if (span.count == 0) continue;
    std::uint8_t* cells = OutputTarget + span.first * 2;
    std::uint8_t* saved = buffer + (static_cast<long>(r - y1) * w + span.skip) * 2;
    copy(cells, saved, static_cast<std::uint16_t>(span.count));
  }
}

}  // namespace

void StartWindows() {
  for (WindowRecord*& slot : WindowSlots) slot = nullptr;
  CurrentWindow = 0;
  int rows = pc::TextRows();
  ScreenRows = static_cast<std::uint8_t>(rows > 255 ? 255 : rows);
  WindowError = 0;
}

void ScreenToBuffer(FarAddress source, FarAddress destination, std::uint16_t count) {
  if (SnowCheck == 0) {
    std::memmove(destination, source, static_cast<std::size_t>(count) * 2);
    return;
  }
  for (std::uint16_t i = 0; i < count; ++i, source += 2, destination += 2) {
    std::uint8_t ch, attr;
    GuardedCellAccess(true, [&] {
      ch = source[0];
      attr = source[1];
    });
    destination[0] = ch;
    destination[1] = attr;
  }
}

void BufferToScreen(FarAddress source, FarAddress destination, std::uint16_t count) {
  if (SnowCheck == 0) {
    std::memmove(destination, source, static_cast<std::size_t>(count) * 2);
    return;
  }
  for (std::uint16_t i = 0; i < count; ++i, source += 2, destination += 2) {
    std::uint8_t ch = source[0], attr = source[1];
    GuardedCellAccess(true, [&] {
      destination[0] = ch;
      destination[1] = attr;
    });
  }
}

void SaveRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                FarAddress buffer) {
  CopyRegion(x1, y1, x2, y2, buffer, [](std::uint8_t* cells, std::uint8_t* saved, std::uint16_t n) {
    ScreenToBuffer(cells, saved, n);
  });
}

void RestoreRegion(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                   FarAddress buffer) {
  CopyRegion(x1, y1, x2, y2, buffer, [](std::uint8_t* cells, std::uint8_t* saved, std::uint16_t n) {
    BufferToScreen(saved, cells, n);
  });
}

void MoveCursor(std::uint8_t column, std::uint8_t row) {
  if (OutputToScreen()) {
    if (column < 1 || column > 80 || row < 1 || row > ScreenRows) return;
    pc::SetCursorPosition(0, static_cast<std::uint8_t>(column - 1),
                          static_cast<std::uint8_t>(row - 1));
    return;
  }
  if (WindowRecord* w = CurrentRecord()) {
    w->cursorColumn = column;
    w->cursorRow = row;
  }
}

void GetCursor(std::uint8_t& column, std::uint8_t& row, std::uint8_t& top, std::uint8_t& bottom) {
  if (OutputToScreen()) {
    std::uint8_t dl, dh, ch, cl;
    pc::GetCursorPosition(pc::ActiveDisplayPage(), dl, dh, ch, cl);
    column = static_cast<std::uint8_t>(dl + 1);
    row = static_cast<std::uint8_t>(dh + 1);
    // The hidden cursor's flag sits above the low nibble: it reads back as line 0.
    top = ch & 0x0F;
    bottom = cl & 0x0F;
    return;
  }
  if (const WindowRecord* w = CurrentRecord()) {
    column = w->cursorColumn;
    row = w->cursorRow;
    top = w->cursorTop;
    bottom = w->cursorBottom;
  }
}

void SetCursorShape(std::uint8_t top, std::uint8_t bottom) {
  if (OutputToScreen()) {
    if (top == 0 && bottom == 0) {
      pc::SetCursorType(0x20, 0x00);
    } else {
      pc::SetCursorType(top, bottom);
    }
    return;
  }
  if (WindowRecord* w = CurrentRecord()) {
    w->cursorTop = top;
    w->cursorBottom = bottom;
  }
}

void HalfBlockCursor() {
  if (ColourScreen != 0) {
    SetCursorShape(4, 7);
  } else {
    SetCursorShape(8, 13);
  }
}

void UnderlineCursor() {
  if (ColourScreen != 0) {
    SetCursorShape(6, 7);
  } else {
    SetCursorShape(12, 13);
  }
}

void PopupMessage(std::uint8_t column, std::uint8_t row, std::uint8_t foreground,
                  std::uint8_t background, std::string_view text, std::uint8_t& key) {
  if (text.size() > kMaxLine) text = text.substr(0, kMaxLine);
  auto n = static_cast<std::uint8_t>(text.size());
  if (CurrentWindow != 0) {
    WindowError = kWindowCurrent;
    return;
  }
  WindowError = 0;
  std::uint8_t under[kMaxLine * 2];
  auto last = static_cast<std::uint8_t>(column + n - 1);
  SaveRegion(column, row, last, row, under);
  WriteText(column, row, foreground, background, text);
  key = GetKey();
  RestoreRegion(column, row, last, row, under);
}
