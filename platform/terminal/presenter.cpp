// The presenter: the bytes that bring an ANSI terminal up to date with the text screen's cells
// and the BIOS cursor.
#include "platform/terminal/presenter.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "platform/real/leaving.h"

namespace pc::term {
namespace {

// PC colours count blue, green, red from bit 0; ANSI colours count red, green, blue.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int FgCode(int attr) {
  int fg = attr & 0x0F;
  return (fg < 8 ? 30 : 90) + kAnsi[fg & 7];
}
int BgCode(int attr) { return 40 + kAnsi[(attr >> 4) & 7]; }
bool Blinks(int attr) { return (attr & 0x80) != 0; }

void AppendNumber(std::string& out, int n) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(digits[--len]);
}

// "ESC [ n X", the count left out when it is 1.
void AppendCsi(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) AppendNumber(out, n);
  out.push_back(final);
}

std::size_t CsiLength(int n) { return 3 + (n == 1 ? 0 : n < 10 ? 1 : n < 100 ? 2 : 3); }

std::size_t NumberLength(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

void SetAttr(ShownState& shown, int attr, std::string& out) {
  if (shown.attr == attr) return;
  out += "\x1b[";
  if (shown.attr < 0) {
    // Unknown state: start from a reset, then every colour explicitly.
    out += Blinks(attr) ? "0;5;" : "0;";
    AppendNumber(out, FgCode(attr));
    out.push_back(';');
    AppendNumber(out, BgCode(attr));
  } else {
    bool first = true;
    auto part = [&](int code) {
      if (!first) out.push_back(';');
      first = false;
      AppendNumber(out, code);
    };
    if (FgCode(attr) != FgCode(shown.attr)) part(FgCode(attr));
    if (BgCode(attr) != BgCode(shown.attr)) part(BgCode(attr));
    if (Blinks(attr) != Blinks(shown.attr)) part(Blinks(attr) ? 5 : 25);
  }
  out.push_back('m');
  shown.attr = attr;
}

void PutGlyph(const GlyphBytes* glyphs, std::uint8_t ch, std::string& out) {
  out.append(glyphs[ch].bytes, glyphs[ch].length);
}

// "ESC [ row ; column H", a 1 left out: the row when both are, the column when it is.
std::size_t AbsoluteMoveLength(int column, int row) {
  return 3 + (row > 0 || column > 0 ? NumberLength(row + 1) : 0) +
         (column > 0 ? 1 + NumberLength(column + 1) : 0);
}

void AppendAbsoluteMove(int column, int row, std::string& out) {
  out += "\x1b[";
  if (row > 0 || column > 0) AppendNumber(out, row + 1);
  if (column > 0) {
    out.push_back(';');
    AppendNumber(out, column + 1);
  }
  out.push_back('H');
}

// Pre: the cursor is a few cells left of (column, row) on its row and the terminal shows what
// the presenter knows. Writes the cells between again where that is shorter than a move; only
// right where they are unchanged and in the current colours. True when it did.
bool RewriteUpTo(ShownState& shown, const GlyphBytes* glyphs, const std::uint8_t* cells, int column,
                 int row, std::size_t moveLength, std::string& out) {
  const std::uint8_t* shownRow = shown.cells + row * kRowBytes;
  std::size_t bytes = 0;
  bool same = true;
  for (int c = shown.cursorColumn; c < column && same; ++c) {
    same = shownRow[c * 2 + 1] == shown.attr && shownRow[c * 2] == cells[c * 2] &&
           shownRow[c * 2 + 1] == cells[c * 2 + 1];
    bytes += glyphs[shownRow[c * 2]].length;
  }
  if (!same || bytes >= moveLength) return false;
  for (int c = shown.cursorColumn; c < column; ++c) PutGlyph(glyphs, shownRow[c * 2], out);
  return true;
}

// To column 0 a row or three below: CR and line feeds.
bool ByLineFeeds(int column, int dr) { return column == 0 && dr >= 1 && dr <= 3; }

// The bytes of a move by dr rows and dc columns to `column`: line feeds, or up or down, then CR
// to column 0, BS one to the left, or right or left.
std::size_t RelativeMoveLength(int column, int dr, int dc) {
  if (ByLineFeeds(column, dr)) return 1 + static_cast<std::size_t>(dr);
  std::size_t length = 0;
  if (dr != 0) length += CsiLength(dr < 0 ? -dr : dr);
  if ((column == 0 && dc != 0) || dc == -1) {
    length += 1;
  } else if (dc != 0) {
    length += CsiLength(dc < 0 ? -dc : dc);
  }
  return length;
}

void AppendRelativeMove(int column, int dr, int dc, std::string& out) {
  if (ByLineFeeds(column, dr)) {
    out.push_back('\r');
    out.append(static_cast<std::size_t>(dr), '\n');
    return;
  }
  if (dr < 0) AppendCsi(out, -dr, 'A');
  if (dr > 0) AppendCsi(out, dr, 'B');
  if (column == 0 && dc != 0) {
    out.push_back('\r');
  } else if (dc == -1) {
    out.push_back('\b');
  } else if (dc > 0) {
    AppendCsi(out, dc, 'C');
  } else if (dc < 0) {
    AppendCsi(out, -dc, 'D');
  }
}

// The cheapest way from the terminal's cursor to (column, row): an absolute move, a relative
// one, or, a few cells to the right, writing again what the cells already show.
void MoveTo(ShownState& shown, const GlyphBytes* glyphs, const std::uint8_t* cells, int column,
            int row, std::string& out) {
  if (shown.cursorColumn == column && shown.cursorRow == row) return;
  std::size_t absolute = AbsoluteMoveLength(column, row);
  if (shown.cursorColumn >= 0 && shown.cursorRow >= 0) {
    int dr = row - shown.cursorRow, dc = column - shown.cursorColumn;
    if (dr == 0 && dc > 0 && dc <= 4 && shown.known &&
        RewriteUpTo(shown, glyphs, cells, column, row, std::min(CsiLength(dc), absolute), out)) {
      shown.cursorColumn = column;
      return;
    }
    if (RelativeMoveLength(column, dr, dc) < absolute) {
      AppendRelativeMove(column, dr, dc, out);
      shown.cursorColumn = column;
      shown.cursorRow = row;
      return;
    }
  }
  AppendAbsoluteMove(column, row, out);
  shown.cursorColumn = column;
  shown.cursorRow = row;
}

}  // namespace

void ForgetShown(ShownState& shown) {
  shown.known = false;
  shown.cursorColumn = shown.cursorRow = -1;
  shown.attr = -1;
  shown.visible = -1;
  shown.shape = -1;
}

int CursorStyle(std::uint8_t start, std::uint8_t end) {
  if (start & 0x20) return 0;
  int s = start & 0x1F, e = end & 0x1F;
  if (s > e || e - s >= 3) return 2;  // a wrapped or tall shape: a block
  return 4;
}

void Present(const Frame& frame, ShownState& shown, std::string& out) {
  const GlyphBytes* glyphs = GlyphTable(frame.charset);
  int rows = std::clamp(std::min(frame.rows, frame.viewRows), 0, kMaxRows);
  int columns = std::clamp(std::min(kScreenColumns, frame.viewColumns), 0, kScreenColumns);
  int top = real::TopRow(frame);
  if (top != shown.top) {
    // The screen moved on the terminal: every row shows another one now.
    shown.known = false;
    shown.top = top;
  }
  bool full = !shown.known;
  if (full) {
    shown.cursorColumn = shown.cursorRow = -1;
    shown.attr = -1;
  }
  for (int r = 0; r < rows; ++r) {
    const std::uint8_t* want = frame.cells + (top + r) * kRowBytes;
    std::uint8_t* have = shown.cells + r * kRowBytes;
    if (!full && std::memcmp(want, have, static_cast<std::size_t>(columns) * 2) == 0) continue;
    for (int c = 0; c < columns; ++c) {
      std::uint8_t ch = want[c * 2], attr = want[c * 2 + 1];
      if (!full && have[c * 2] == ch && have[c * 2 + 1] == attr) continue;
      MoveTo(shown, glyphs, want, c, r, out);
      SetAttr(shown, attr, out);
      PutGlyph(glyphs, ch, out);
      have[c * 2] = ch;
      have[c * 2 + 1] = attr;
      // After the last column the cursor waits to wrap: only an absolute move is safe.
      shown.cursorColumn = c + 1 < frame.viewColumns ? c + 1 : -1;
    }
    if (full && frame.viewColumns > kScreenColumns) {
      // What the terminal showed right of the screen goes, on black.
      SetAttr(shown, shown.attr & 0x0F, out);
      out += "\x1b[K";
    }
  }
  if (full && frame.viewRows > rows && frame.viewColumns > 0) {
    MoveTo(shown, glyphs, frame.cells, 0, rows, out);
    SetAttr(shown, shown.attr >= 0 ? shown.attr & 0x0F : 0x07, out);
    out += "\x1b[J";
  }
  shown.known = true;

  int style = CursorStyle(frame.cursorStart, frame.cursorEnd);
  int visible = style != 0 ? 1 : 0;
  if (visible && frame.viewColumns > 0 && frame.viewRows > 0) {
    int column = std::min<int>(frame.cursorColumn0, frame.viewColumns - 1);
    int row = std::clamp(frame.cursorRow0 - top, 0, frame.viewRows - 1);
    MoveTo(shown, glyphs, frame.cells, column, row, out);
  }
  if (visible != shown.visible) {
    AppendDecMode(out, kDecCursorVisible, visible != 0);
    shown.visible = visible;
  }
  if (visible && frame.cursorStyles && style != shown.shape) {
    out += "\x1b[";
    AppendNumber(out, style);
    out += " q";
    shown.shape = style;
  }
}

void AppendDecMode(std::string& out, DecMode mode, bool on) {
  out += "\x1b[?";
  AppendNumber(out, mode);
  out.push_back(on ? 'h' : 'l');
}

void AppendMouseReporting(std::string& out, bool on) {
  constexpr int n = sizeof kMouseModes / sizeof kMouseModes[0];
  for (int i = 0; i < n; ++i) AppendDecMode(out, kMouseModes[on ? i : n - 1 - i], on);
}

void AppendRestoreLook(std::string& out) {
  out += "\x1b[0m";
  AppendDecMode(out, kDecCursorVisible, true);
}

void AppendNotice(std::string_view text, ShownState& shown, std::string& out) {
  ForgetShown(shown);
  out += "\x1b[0m\x1b[H\x1b[2J";
  out += text;
}

void AppendLeave(const Frame& frame, ShownState& shown, std::string& out) {
  const GlyphBytes* glyphs = GlyphTable(frame.charset);
  out += "\x1b[0m";
  shown.attr = -1;
  if (frame.viewRows > 0 && frame.viewColumns > 0) {
    real::PromptPlace prompt = real::PromptPlaceFor(frame, shown.top);
    MoveTo(shown, glyphs, frame.cells, 0, prompt.row, out);
    if (prompt.scroll) {
      out.push_back('\n');  // scrolls the terminal by one line
      shown.known = false;
    }
  }
  AppendDecMode(out, kDecCursorVisible, true);
  if (frame.cursorStyles) out += kDefaultCursorStyle;
  shown.visible = 1;
  shown.shape = -1;
}

}  // namespace pc::term
