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

// The screen row on the window's first row; once the screen moves in the window every row shows
// another one, and the next plan paints them all.
int MoveWithTheScreen(const real::ScreenView& view, ConsoleShown& shown) {
  int top = real::TopRow(view);
  if (top != shown.top) {
    shown.known = false;
    shown.top = top;
  }
  return top;
}

// The rectangle's cells (of the rows the window shows, from its first) written, and what the
// console shows from then on.
void PlanWrite(const std::uint8_t* cells, const ConsoleRect& rect, ConsoleShown& shown,
               ConsolePlan& plan) {
  plan.write = true;
  plan.rect = rect;
  plan.cells.reserve(static_cast<std::size_t>(rect.right - rect.left + 1) *
                     (rect.bottom - rect.top + 1));
  for (int r = rect.top; r <= rect.bottom; ++r) {
    const std::uint8_t* want = cells + r * kRowBytes;
    for (int c = rect.left; c <= rect.right; ++c) {
      plan.cells.push_back(ToConsoleCell(want[c * 2], want[c * 2 + 1]));
    }
    std::memcpy(shown.cells + r * kRowBytes + rect.left * 2, want + rect.left * 2,
                static_cast<std::size_t>(rect.right - rect.left + 1) * 2);
  }
}

// What the window showed right of and below the screen goes, as on a cleared terminal.
void PlanBlanksBeside(const real::ScreenView& view, int rows, int columns, ConsolePlan& plan) {
  if (view.viewColumns > columns) {
    plan.blanks[plan.blankCount++] = {columns, 0, view.viewColumns - 1, view.viewRows - 1};
  }
  if (view.viewRows > rows) {
    plan.blanks[plan.blankCount++] = {0, rows, columns - 1, view.viewRows - 1};
  }
}

// The smallest rectangle that holds every cell of the rows and columns shown that differs from
// what the console shows; false when none does.
bool ChangedRect(const std::uint8_t* cells, const ConsoleShown& shown, int rows, int columns,
                 ConsoleRect& rect) {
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
  rect = {left, first, right, bottom};
  return bottom >= 0;
}

// The BIOS cursor's place in the window (held inside it), when it is shown.
void PlanCursorPlace(const real::ScreenView& view, int top, bool visible, ConsoleShown& shown,
                     ConsolePlan& plan) {
  if (!visible || !shown.known) return;
  int column = std::min<int>(view.cursorColumn0, view.viewColumns - 1);
  int row = std::clamp(view.cursorRow0 - top, 0, view.viewRows - 1);
  if (column == shown.cursorColumn && row == shown.cursorRow) return;
  plan.moveCursor = true;
  plan.cursorColumn = shown.cursorColumn = column;
  plan.cursorRow = shown.cursorRow = row;
}

// The cursor's look: shown or hidden, and its size. A hidden cursor keeps its size: the console
// takes no size 0.
void PlanCursorLook(int size, ConsoleShown& shown, ConsolePlan& plan) {
  int visible = size != 0 ? 1 : 0;
  int wantSize = visible ? size : (shown.cursorSize > 0 ? shown.cursorSize : 25);
  if (visible == shown.cursorVisible && wantSize == shown.cursorSize) return;
  plan.setCursor = true;
  plan.cursorVisible = visible != 0;
  plan.cursorSize = wantSize;
  shown.cursorVisible = visible;
  shown.cursorSize = wantSize;
}

}  // namespace

void PlanPresent(const real::ScreenView& view, ConsoleShown& shown, ConsolePlan& plan) {
  ClearPlan(plan);
  int rows = std::clamp(std::min(view.rows, view.viewRows), 0, kMaxRows);
  int columns = std::clamp(std::min(kScreenColumns, view.viewColumns), 0, kScreenColumns);
  int top = MoveWithTheScreen(view, shown);
  const std::uint8_t* cells = view.cells + top * kRowBytes;  // window row r shows top + r
  if (!shown.known) {
    if (rows > 0 && columns > 0) {
      PlanWrite(cells, {0, 0, columns - 1, rows - 1}, shown, plan);
      PlanBlanksBeside(view, rows, columns, plan);
    }
  } else if (ConsoleRect changed; ChangedRect(cells, shown, rows, columns, changed)) {
    PlanWrite(cells, changed, shown, plan);
  }
  shown.known = view.viewColumns > 0 && view.viewRows > 0;
  int size = CursorSize(view.cursorStart, view.cursorEnd);
  PlanCursorPlace(view, top, size != 0, shown, plan);
  PlanCursorLook(size, shown, plan);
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
