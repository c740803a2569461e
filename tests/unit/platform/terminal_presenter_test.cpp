// The presenter against a model terminal: first paint, small updates, terminals of other sizes,
// cursor shapes, leaving, and the notice of a terminal too small.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/presenter.h"

namespace {

using pc::kRowBytes;
using pc::kScreenColumns;
using pc::term::Frame;
using pc::term::ShownState;

// A terminal that understands what an ANSI terminal understands of the presenter's output and
// fails the test on anything else, on a write that would wrap, and on a scroll.
struct ModelTerminal {
  struct Cell {
    char32_t glyph = U'?';
    int fg = -1, bg = -1;  // SGR colour codes; -1 the terminal's own default
    bool blink = false;
  };
  int columns, rows;
  std::vector<Cell> cells;
  int x = 0, y = 0;
  bool pendingWrap = false;
  int fg = -1, bg = -1;
  bool blink = false;
  bool visible = true;
  int style = 0;
  int bells = 0, scrolls = 0;

  ModelTerminal(int columns_, int rows_)
      : columns(columns_), rows(rows_), cells(static_cast<std::size_t>(columns_ * rows_)) {}

  Cell& At(int column, int row) { return cells[static_cast<std::size_t>(row * columns + column)]; }

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1B) {
        i = Escape(bytes, i);
      } else if (b == '\r') {
        x = 0, pendingWrap = false, ++i;
      } else if (b == '\n') {
        if (y == rows - 1) {
          ++scrolls;
        } else {
          ++y;
        }
        pendingWrap = false, ++i;
      } else if (b == '\b') {
        if (x > 0) --x;
        pendingWrap = false, ++i;
      } else if (b == '\a') {
        ++bells, ++i;
      } else {
        ASSERT_GE(b, 0x20) << "control byte " << int(b);
        char32_t cp = 0;
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
        i += n;
        ASSERT_FALSE(pendingWrap) << "a write wrapped at row " << y;
        At(x, y) = {cp, fg, bg, blink};
        if (x == columns - 1) {
          pendingWrap = true;
        } else {
          ++x;
        }
      }
    }
  }

  std::size_t Escape(const std::string& s, std::size_t i) {
    EXPECT_EQ(s[i + 1], '[') << "only CSI sequences expected";
    std::size_t j = i + 2;
    bool priv = s[j] == '?';
    if (priv) ++j;
    std::vector<int> params;
    int value = -1;
    while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) {
      if (s[j] == ';') {
        params.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (s[j] - '0');
      }
      ++j;
    }
    params.push_back(value);
    bool space = s[j] == ' ';
    if (space) ++j;
    char final = s[j];
    auto p = [&](std::size_t k, int def) {
      return k < params.size() && params[k] > 0 ? params[k] : def;
    };
    pendingWrap = false;
    if (priv) {
      EXPECT_EQ(p(0, 0), 25);
      EXPECT_TRUE(final == 'h' || final == 'l');
      visible = final == 'h';
    } else if (space) {
      EXPECT_EQ(final, 'q');
      style = p(0, 0);
    } else {
      switch (final) {
        case 'H':
          y = std::min(p(0, 1), rows) - 1;
          x = std::min(p(1, 1), columns) - 1;
          break;
        case 'A':
          y = std::max(0, y - p(0, 1));
          break;
        case 'B':
          y = std::min(rows - 1, y + p(0, 1));
          break;
        case 'C':
          x = std::min(columns - 1, x + p(0, 1));
          break;
        case 'D':
          x = std::max(0, x - p(0, 1));
          break;
        case 'K':
          for (int c = x; c < columns; ++c) At(c, y) = {U' ', fg, bg, false};
          break;
        case 'J':
          for (int c = x; c < columns; ++c) At(c, y) = {U' ', fg, bg, false};
          for (int r = y + 1; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) At(c, r) = {U' ', fg, bg, false};
          }
          break;
        case 'm':
          for (int v : params) {
            if (v <= 0) {
              fg = bg = -1, blink = false;
            } else if (v == 5) {
              blink = true;
            } else if (v == 25) {
              blink = false;
            } else if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) {
              fg = v;
            } else if (v >= 40 && v <= 47) {
              bg = v;
            } else {
              ADD_FAILURE() << "SGR " << v;
            }
          }
          break;
        default:
          ADD_FAILURE() << "unexpected final " << final;
      }
    }
    return j + 1;
  }
};

// The colours a cell's attribute must show in, written out by hand.
int ExpectedFg(std::uint8_t attr) {
  static const int codes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  return codes[attr & 0x0F];
}
int ExpectedBg(std::uint8_t attr) {
  static const int codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  return codes[(attr >> 4) & 7];
}

class TerminalPresenter : public testing::Test {
 protected:
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(pc::kMaxRows * kRowBytes);
  std::unique_ptr<ShownState> shown = std::make_unique<ShownState>();
  Frame frame{};

  void SetUp() override {
    for (std::size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
    frame.cells = cells.data();
    frame.rows = 25;
    frame.viewColumns = 80;
    frame.viewRows = 25;
    frame.cursorStart = 6;
    frame.cursorEnd = 7;
  }

  void Put(int column, int row, std::uint8_t ch, std::uint8_t attr) {
    cells[static_cast<std::size_t>(row * kRowBytes + column * 2)] = ch;
    cells[static_cast<std::size_t>(row * kRowBytes + column * 2 + 1)] = attr;
  }
  void Cursor(int column, int row) {
    frame.cursorColumn0 = static_cast<std::uint8_t>(column);
    frame.cursorRow0 = static_cast<std::uint8_t>(row);
  }

  std::string Present() {
    std::string out;
    pc::term::Present(frame, *shown, out);
    return out;
  }
  // What the program's end sends after its last present.
  std::string Leave() {
    std::string out;
    pc::term::AppendLeave(frame, *shown, out);
    return out;
  }

  // The model shows the cells it can, in their colours, and the cursor where the BIOS has it.
  void ExpectShows(ModelTerminal& t) {
    int rows = std::min(frame.rows, t.rows), columns = std::min(kScreenColumns, t.columns);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        std::uint8_t ch = cells[static_cast<std::size_t>(r * kRowBytes + c * 2)];
        std::uint8_t attr = cells[static_cast<std::size_t>(r * kRowBytes + c * 2 + 1)];
        const ModelTerminal::Cell& got = t.At(c, r);
        ASSERT_EQ(got.glyph, pc::Cp437ToUnicode(ch)) << "cell " << c << "," << r;
        ASSERT_EQ(got.fg, ExpectedFg(attr)) << "cell " << c << "," << r;
        ASSERT_EQ(got.bg, ExpectedBg(attr)) << "cell " << c << "," << r;
        ASSERT_EQ(got.blink, (attr & 0x80) != 0) << "cell " << c << "," << r;
      }
    }
    if (pc::term::CursorStyle(frame.cursorStart, frame.cursorEnd) != 0) {
      EXPECT_EQ(t.x, std::min<int>(frame.cursorColumn0, t.columns - 1));
      EXPECT_EQ(t.y, std::min<int>(frame.cursorRow0, t.rows - 1));
    }
    EXPECT_EQ(t.scrolls, 0);
  }
};

TEST_F(TerminalPresenter, FirstPaintShowsEveryCellInExplicitColours) {
  std::mt19937 random(7);
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      Put(c, r, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
    }
  }
  Cursor(12, 3);
  ModelTerminal t(80, 25);
  std::string out = Present();
  t.Feed(out);
  ExpectShows(t);
  EXPECT_EQ(out.rfind("\x1b[H\x1b[0;", 0), 0u) << "from the top left, colours from a reset";
  EXPECT_NE(out.find("\x1b[4 q"), std::string::npos);  // the underline cursor
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalPresenter, BlankScreenIsPaintedOnBlackNotOnTheTerminalsDefault) {
  ModelTerminal t(80, 25);
  t.Feed(Present());
  ExpectShows(t);  // light grey on black: codes 37 and 40 in every cell, never the default
}

TEST_F(TerminalPresenter, NothingIsWrittenWhenNothingChanged) {
  Put(5, 5, 'x', 0x1E);
  Present();
  EXPECT_EQ(Present(), "");
  // Changing a cell back and forth between presents is no change either.
  Put(5, 5, 'y', 0x1E);
  Put(5, 5, 'x', 0x1E);
  EXPECT_EQ(Present(), "");
}

TEST_F(TerminalPresenter, TypingIntoAFieldCostsAFewBytes) {
  for (int c = 10; c < 20; ++c) Put(c, 12, ' ', 0x70);  // a field, black on light grey
  Cursor(10, 12);
  ModelTerminal t(80, 25);
  t.Feed(Present());

  // The first digit: the terminal's cursor already stands there, the colours may differ.
  Put(10, 12, '4', 0x70);
  Cursor(11, 12);
  std::string first = Present();
  t.Feed(first);
  EXPECT_LE(first.size(), 16u) << testing::PrintToString(first);
  // The second digit: cursor and colours are right, so the character alone.
  Put(11, 12, '2', 0x70);
  Cursor(12, 12);
  std::string second = Present();
  t.Feed(second);
  EXPECT_EQ(second, "2");
  ExpectShows(t);

  // Typing somewhere else: one move there, both colours, the character.
  Put(70, 3, '#', 0x4E);
  Cursor(71, 3);
  std::string away = Present();
  t.Feed(away);
  EXPECT_LE(away.size(), 16u) << testing::PrintToString(away);
  ExpectShows(t);
}

TEST_F(TerminalPresenter, RandomChangesKeepTheTerminalInStep) {
  // The moves the presenter saves bytes with (relative moves, rewriting a few cells, line
  // feeds) must land where an absolute move would.
  std::mt19937 random(11);
  ModelTerminal t(80, 25);
  t.Feed(Present());
  const std::uint8_t attrs[] = {0x07, 0x1F, 0x70, 0x0E, 0x8C, 0x4F};
  for (int round = 0; round < 400; ++round) {
    int changes = static_cast<int>(random() % 12);
    for (int k = 0; k < changes; ++k) {
      int row = static_cast<int>(random() % 25), column = static_cast<int>(random() % 80);
      int run = 1 + static_cast<int>(random() % 6);
      std::uint8_t attr = attrs[random() % 6];
      for (int c = column; c < std::min(80, column + run); ++c) {
        Put(c, row, static_cast<std::uint8_t>(random() % 3 ? 'a' + random() % 26 : random()), attr);
      }
    }
    Cursor(static_cast<int>(random() % 80), static_cast<int>(random() % 25));
    t.Feed(Present());
    ASSERT_NO_FATAL_FAILURE(ExpectShows(t)) << "round " << round;
  }
}

TEST_F(TerminalPresenter, SmallerTerminalShowsWhatFits) {
  frame.viewColumns = 40;
  frame.viewRows = 10;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) Put(c, r, static_cast<std::uint8_t>('A' + (r + c) % 26), 0x1F);
  }
  Cursor(60, 20);  // off the terminal: it waits in the corner
  ModelTerminal t(40, 10);
  t.Feed(Present());
  ExpectShows(t);
  // Changes outside the visible part write nothing at all.
  Put(50, 2, '!', 0x1F);
  Put(3, 15, '!', 0x1F);
  EXPECT_EQ(Present(), "");
  // A change in the last column is written without the terminal wrapping afterwards.
  Put(39, 9, '*', 0x2F);
  Put(0, 0, '*', 0x2F);
  t.Feed(Present());
  ExpectShows(t);
}

TEST_F(TerminalPresenter, WiderAndTallerTerminalLosesWhatItShowedBefore) {
  frame.viewColumns = 100;
  frame.viewRows = 30;
  ModelTerminal t(100, 30);
  Put(79, 0, '>', 0x1F);
  t.Feed(Present());
  ExpectShows(t);
  for (int r = 0; r < 30; ++r) {
    for (int c = r < 25 ? 80 : 0; c < 100; ++c) {
      ASSERT_EQ(t.At(c, r).glyph, U' ') << c << "," << r;
      ASSERT_EQ(t.At(c, r).bg, 40) << c << "," << r;
    }
  }
}

TEST_F(TerminalPresenter, ForgottenStatePaintsEverythingAgain) {
  ModelTerminal t(80, 25);
  Put(1, 1, 'z', 0x0A);
  t.Feed(Present());
  pc::term::ForgetShown(*shown);
  ModelTerminal fresh(80, 25);  // a resized terminal may show anything
  fresh.Feed(Present());
  ExpectShows(fresh);
}

TEST_F(TerminalPresenter, CursorShapesAndHidingAreSentOnlyWhenTheyChange) {
  struct Case {
    std::uint8_t start, end;
    int style;
  } cases[] = {
      {6, 7, 4},     // colour underline
      {4, 7, 2},     // colour half block
      {0, 7, 2},     // colour full block
      {12, 13, 4},   // mono underline
      {8, 13, 2},    // mono half block
      {0x20, 0, 0},  // hidden
      {0x26, 7, 0},  // hidden, whatever the lines
      {7, 1, 2},     // wrapped shape
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::term::CursorStyle(c.start, c.end), c.style) << int(c.start) << ".." << int(c.end);
  }

  ModelTerminal t(80, 25);
  t.Feed(Present());
  EXPECT_EQ(t.style, 4);
  frame.cursorStart = 0x20;
  std::string hide = Present();
  EXPECT_EQ(hide, "\x1b[?25l");
  EXPECT_EQ(Present(), "");
  frame.cursorStart = 4;
  std::string show = Present();
  t.Feed(show);
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.style, 2);
  EXPECT_EQ(show.find("\x1b[?25l"), std::string::npos);
  frame.cursorStart = 6;
  EXPECT_EQ(Present(), "\x1b[4 q");
  frame.cursorStyles = false;  // the Linux console: no shapes at all
  frame.cursorStart = 4;
  EXPECT_EQ(Present(), "");
}

TEST_F(TerminalPresenter, LeavingPutsTheCursorBelowAndTheTerminalsLookBack) {
  Put(0, 5, 'x', 0x1F);
  Cursor(0, 2);
  ModelTerminal t(80, 25);
  t.Feed(Present());
  t.Feed(Leave());
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 6);
  EXPECT_EQ(t.fg, -1);
  EXPECT_EQ(t.bg, -1);
  EXPECT_TRUE(t.visible);
  EXPECT_EQ(t.style, 0);
  EXPECT_EQ(t.scrolls, 0);

  // Output down to the last row: one line feed at the bottom makes room for the prompt.
  SetUp();
  shown = std::make_unique<ShownState>();
  Put(0, 24, 'x', 0x07);
  Cursor(0, 24);
  ModelTerminal full(80, 25);
  full.Feed(Present());
  full.Feed(Leave());
  EXPECT_EQ(full.scrolls, 1);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 24);
}

// A terminal that says it has no size gets no move, only its look back.
TEST_F(TerminalPresenter, LeavingATerminalOfNoSizeOnlyGivesTheLookBack) {
  Present();
  frame.viewColumns = 0;
  frame.viewRows = 0;
  EXPECT_EQ(Leave(), "\x1b[0m\x1b[?25h\x1b[0 q");
}

// ---------------------------------------------------------------- fewer rows than the screen

// The terminal's rows are the screen's rows from `top` on, the cursor on its own row.
void ExpectShowsFrom(ModelTerminal& t, const std::vector<std::uint8_t>& cells, const Frame& frame,
                     int top) {
  for (int r = 0; r < t.rows; ++r) {
    for (int c = 0; c < std::min(kScreenColumns, t.columns); ++c) {
      std::uint8_t ch = cells[static_cast<std::size_t>((top + r) * kRowBytes + c * 2)];
      ASSERT_EQ(t.At(c, r).glyph, pc::Cp437ToUnicode(ch)) << "terminal cell " << c << "," << r;
    }
  }
  EXPECT_EQ(t.y, frame.cursorRow0 - top);
  EXPECT_EQ(t.scrolls, 0);
}

void PutText(std::vector<std::uint8_t>& cells, int row, const std::string& text) {
  for (std::size_t c = 0; c < text.size(); ++c) {
    cells[static_cast<std::size_t>(row) * kRowBytes + c * 2] = static_cast<std::uint8_t>(text[c]);
  }
}

TEST_F(TerminalPresenter, ShorterTerminalFollowingTheCursorShowsTheLastLinesWritten) {
  frame.followCursor = true;
  frame.viewRows = 10;
  ModelTerminal t(80, 10);
  struct Step {
    int lines;      // rows 0 .. lines-1 hold "line N"
    int cursorRow;  // at column 0
    int top;        // the screen row the terminal's first row shows
  } steps[] = {
      {3, 3, 0},     // all of it fits
      {10, 10, 1},   // the cursor's row goes below: one row up, as a terminal scrolls
      {20, 20, 11},  // well down the screen
      {25, 24, 15},  // the last row: never past the screen's end
      {25, 2, 0},    // the cursor back near the top: the top rows again
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("cursor on row " + std::to_string(step.cursorRow));
    for (int r = 0; r < step.lines; ++r) PutText(cells, r, "line " + std::to_string(r));
    Cursor(0, step.cursorRow);
    EXPECT_EQ(pc::real::TopRow(frame), step.top);
    t.Feed(Present());
    ExpectShowsFrom(t, cells, frame, step.top);
  }
}

TEST_F(TerminalPresenter, LeavingAShorterTerminalPutsThePromptBelowTheLastLine) {
  frame.followCursor = true;
  frame.viewRows = 10;
  struct Case {
    const char* what;
    int lastLine, cursorColumn, cursorRow;
    int promptY, scrolls;
  } cases[] = {
      {"cursor at the start of the line after the text", 15, 0, 16, 9, 0},
      {"cursor after the text on its line", 16, 6, 16, 9, 1},
      {"text down to the last row", 24, 0, 24, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    frame.followCursor = true;
    frame.viewRows = 10;
    shown = std::make_unique<ShownState>();
    for (int r = 0; r <= c.lastLine; ++r) PutText(cells, r, "line " + std::to_string(r));
    Cursor(c.cursorColumn, c.cursorRow);
    ModelTerminal t(80, 10);
    t.Feed(Present());
    t.Feed(Leave());
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.y, c.promptY);
    EXPECT_EQ(t.scrolls, c.scrolls);
    // The line just above the prompt is the last one written.
    int above = c.promptY - 1 + c.scrolls;
    std::string want = "line " + std::to_string(c.lastLine);
    EXPECT_EQ(t.At(0, above).glyph, U'l');
    EXPECT_EQ(t.At(static_cast<int>(want.size()) - 1, above).glyph,
              static_cast<char32_t>(want.back()));
  }
}

TEST_F(TerminalPresenter, NoticeReplacesTheScreenAndThenTheWholeScreenComesBack) {
  ModelTerminal t(80, 25);
  Put(5, 5, 'Q', 0x1E);
  Cursor(10, 10);
  t.Feed(Present());
  std::string notice;
  pc::term::AppendNotice("too small", *shown, notice);
  t.Feed(notice);
  EXPECT_EQ(t.At(0, 0).glyph, U't');
  EXPECT_EQ(t.At(8, 0).glyph, U'l');
  EXPECT_EQ(t.At(5, 5).glyph, U' ') << "the screen is cleared";
  EXPECT_EQ(t.At(5, 5).bg, -1) << "in the terminal's own colours";
  // Nothing changed on the screen meanwhile, yet all of it is painted again.
  t.Feed(Present());
  ExpectShows(t);
}

}  // namespace
