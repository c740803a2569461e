// The console presenter: the changed rectangle as console cells, the cursor's place and look.
#include "platform/windows/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"

namespace pc::win {
namespace {

constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kColourCellLines = 8, kMonoCellLines = 14;

}  // namespace

ConsoleCell ToConsoleCell(std::uint8_t ch, std::uint8_t attr) {
  return {static_cast<char16_t>(Cp437ToUnicode(ch)), static_cast<std::uint16_t>(attr & ~kBlinkBit)};
}

int CursorSize(std::uint8_t start, std::uint8_t end) {
  if (start & 0x20) return 0;
  int s = start & 0x1F, e = end & 0x1F;
  if (s > e) return 100;
  int lines = e < kColourCellLines ? kColourCellLines : kMonoCellLines;
  e = std::min(e, lines - 1);
  return std::clamp((e - s + 1) * 100 / lines, 1, 100);
}

void ForgetShown(ConsoleShown& shown) {
  shown.known = false;
  shown.cursorColumn = shown.cursorRow = -1;
  shown.cursorVisible = -1;
  shown.cursorSize = -1;
}

namespace {

void ClearPlan(ConsolePlan& plan) {
  plan.write = plan.moveCursor = plan.setCursor = false;
  plan.cells.clear();
  plan.blankCount = 0;
}

}  // namespace

void PlanPresent(const real::ScreenView& frame, ConsoleShown& shown, ConsolePlan& plan) {
  ClearPlan(plan);
  int rows = std::clamp(std::min(frame.rows, frame.viewRows), 0, kMaxRows);
  int columns = std::clamp(std::min(kScreenColumns, frame.viewColumns), 0, kScreenColumns);
  // Window row r shows screen row top + r.
  int top = real::TopRow(frame);
  if (top != shown.top) {
    shown.known = false;  // the screen moved in the window: every row shows another one now
    shown.top = top;
  }
  const std::uint8_t* cells = frame.cells + top * kRowBytes;

  if (!shown.known) {
    if (rows > 0 && columns > 0) {
      plan.write = true;
      plan.rect = {0, 0, columns - 1, rows - 1};
      plan.cells.reserve(static_cast<std::size_t>(columns) * rows);
      for (int r = 0; r < rows; ++r) {
        const std::uint8_t* row = cells + r * kRowBytes;
        for (int c = 0; c < columns; ++c)
          plan.cells.push_back(ToConsoleCell(row[c * 2], row[c * 2 + 1]));
        std::memcpy(shown.cells + r * kRowBytes, row, static_cast<std::size_t>(columns) * 2);
      }
      // What the window showed right of and below the screen goes, as on a cleared terminal.
      if (frame.viewColumns > columns) {
        plan.blanks[plan.blankCount++] = {columns, 0, frame.viewColumns - 1, frame.viewRows - 1};
      }
      if (frame.viewRows > rows) {
        plan.blanks[plan.blankCount++] = {0, rows, columns - 1, frame.viewRows - 1};
      }
    }
  } else {
    // The smallest rectangle that holds every changed cell.
    int first = rows, bottom = -1, left = columns, right = -1;
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* want = cells + r * kRowBytes;
      const std::uint8_t* have = shown.cells + r * kRowBytes;
      if (std::memcmp(want, have, static_cast<std::size_t>(columns) * 2) == 0) continue;
      first = std::min(first, r);
      bottom = r;
      int c0 = 0, c1 = columns - 1;
      while (want[c0 * 2] == have[c0 * 2] && want[c0 * 2 + 1] == have[c0 * 2 + 1]) ++c0;
      while (want[c1 * 2] == have[c1 * 2] && want[c1 * 2 + 1] == have[c1 * 2 + 1]) --c1;
      left = std::min(left, c0);
      right = std::max(right, c1);
    }
    if (bottom >= 0) {
      plan.write = true;
      plan.rect = {left, first, right, bottom};
      plan.cells.reserve(static_cast<std::size_t>(right - left + 1) * (bottom - first + 1));
      for (int r = first; r <= bottom; ++r) {
        const std::uint8_t* want = cells + r * kRowBytes;
        for (int c = left; c <= right; ++c) {
          plan.cells.push_back(ToConsoleCell(want[c * 2], want[c * 2 + 1]));
        }
        std::memcpy(shown.cells + r * kRowBytes + left * 2, want + left * 2,
                    static_cast<std::size_t>(right - left + 1) * 2);
      }
    }
  }
  shown.known = frame.viewColumns > 0 && frame.viewRows > 0;

  int size = CursorSize(frame.cursorStart, frame.cursorEnd);
  int visible = size != 0 ? 1 : 0;
  if (visible && shown.known) {
    int column = std::min<int>(frame.cursorColumn0, frame.viewColumns - 1);
    int row = std::clamp(frame.cursorRow0 - top, 0, frame.viewRows - 1);
    if (column != shown.cursorColumn || row != shown.cursorRow) {
      plan.moveCursor = true;
      plan.cursorColumn = shown.cursorColumn = column;
      plan.cursorRow = shown.cursorRow = row;
    }
  }
  // A hidden cursor keeps its size: the console takes no size 0.
  int wantSize = visible ? size : (shown.cursorSize > 0 ? shown.cursorSize : 25);
  if (visible != shown.cursorVisible || wantSize != shown.cursorSize) {
    plan.setCursor = true;
    plan.cursorVisible = visible != 0;
    plan.cursorSize = wantSize;
    shown.cursorVisible = visible;
    shown.cursorSize = wantSize;
  }
}

void PlanNotice(std::string_view text, int windowColumns, int windowRows, ConsoleShown& shown,
                ConsolePlan& plan) {
  ClearPlan(plan);
  ForgetShown(shown);
  if (windowColumns <= 0 || windowRows <= 0) return;
  // The text as a terminal wraps it, then blanks to the window's end.
  int lines = std::clamp(static_cast<int>((text.size() + windowColumns - 1) / windowColumns), 1,
                         windowRows);
  plan.write = true;
  plan.rect = {0, 0, windowColumns - 1, lines - 1};
  for (int i = 0; i < windowColumns * lines; ++i) {
    char16_t ch = i < static_cast<int>(text.size()) ? static_cast<char16_t>(text[i]) : u' ';
    plan.cells.push_back({ch, kBlankAttributes});
  }
  if (windowRows > lines)
    plan.blanks[plan.blankCount++] = {0, lines, windowColumns - 1, windowRows - 1};
  int end = std::min(static_cast<int>(text.size()), windowColumns * lines - 1);
  plan.moveCursor = true;
  plan.cursorColumn = end % windowColumns;
  plan.cursorRow = end / windowColumns;
}

}  // namespace pc::win
