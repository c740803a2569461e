// The screen on a view of some size: the rows shown, the prompt's row, the rows for a height.
#include "platform/real/screen_view.h"

#include <algorithm>

namespace pc::real {
namespace {

// What shows nothing: a blank, a zero or a no-break space on a black background.
bool BlankCell(std::uint8_t ch, std::uint8_t attr) {
  return (ch == ' ' || ch == 0 || ch == 0xFF) && (attr & 0x70) == 0;
}

}  // namespace

ScreenView ViewOf(const ScreenState& screen, int viewColumns, int viewRows, bool followCursor) {
  ScreenView v{};
  v.cells = screen.cells;
  v.rows = screen.rows;
  v.viewColumns = viewColumns;
  v.viewRows = viewRows;
  v.cursorColumn0 = screen.cursorColumn0;
  v.cursorRow0 = screen.cursorRow0;
  v.cursorStart = screen.cursorStart;
  v.cursorEnd = screen.cursorEnd;
  v.followCursor = followCursor;
  return v;
}

int TopRow(const ScreenView& view) {
  if (!view.followCursor || view.viewRows <= 0 || view.rows <= view.viewRows) return 0;
  return std::clamp(view.cursorRow0 - view.viewRows + 1, 0, view.rows - view.viewRows);
}

int PromptRow(const ScreenView& view) {
  int last = -1;
  for (int r = view.rows - 1; r >= 0 && last < 0; --r) {
    const std::uint8_t* row = view.cells + r * kRowBytes;
    for (int c = 0; c < kScreenColumns && last < 0; ++c) {
      if (!BlankCell(row[c * 2], row[c * 2 + 1])) last = r;
    }
  }
  int cursorLine = view.cursorRow0 + (view.cursorColumn0 != 0 ? 1 : 0);
  return std::max(last + 1, cursorLine);
}

int ScreenRowsFor(int viewRows) { return std::clamp(viewRows, 25, kMaxRows); }

}  // namespace pc::real
