// Screen regions saved and restored, pop-up messages, and the cursor's place and shape.
#include "toolkit/cursor.h"

#include <gtest/gtest.h>

#include "toolkit_fixture.h"

namespace {

using namespace tk;

// Every cell of the screen different: character from the column, attribute from the row.
void Pattern() {
  // The characters run from '0' (48) to 48 + 63 = 111, so no cell holds a space and a cleared cell
  // can be told from a patterned one. The attribute is nine times the row, at most 225 on row 25,
  // which still fits a byte.
  for (int r = 1; r <= 25; ++r) {
    std::string line;
    for (int c = 1; c <= 80; ++c) line.push_back(static_cast<char>('0' + (c + r) % 64));
    WriteAt(1, static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r * 9), line);
  }
}

// Runs once per adapter, because only the CGA has to wait for the retrace around its cell
// accesses. The round trip is save, clear the whole screen, restore: after it only the rectangle
// may hold the pattern again.
TEST(Region, SaveAndRestoreRoundTrip) {
  for (ps::Adapter adapter : {ps::Adapter::Vga, ps::Adapter::Cga}) {
    ps::Settings s;
    s.adapter = adapter;
    Boot(s);
    SCOPED_TRACE(adapter == ps::Adapter::Cga ? "cga" : "vga");
    Pattern();
    // Eight columns by four rows at two bytes a cell make 64 bytes. The two bytes behind them are
    // set to 0xEE, so a save that writes too far shows.
    std::uint8_t buffer[8 * 4 * 2 + 2];
    buffer[64] = buffer[65] = 0xEE;
    int offBefore = ps::InterruptsDisabled();
    SaveRegion(5, 3, 12, 6, buffer);
    // Row after row, each exactly as wide as the rectangle.
    for (int r = 3; r <= 6; ++r)
      for (int c = 5; c <= 12; ++c) {
        // Character first, attribute second: the last cell, column 12 of row 6, is at (3 * 8 + 7)
        // * 2 = 62, with its attribute at 63.
        int at = ((r - 3) * 8 + (c - 5)) * 2;
        ASSERT_EQ(buffer[at], ps::CellAt(c, r).ch) << c << "," << r;
        ASSERT_EQ(buffer[at + 1], ps::CellAt(c, r).attr) << c << "," << r;
      }
    EXPECT_EQ(buffer[64], 0xEE);
    ClearArea(1, 1, 80, 25, 7, 0);
    RestoreRegion(5, 3, 12, 6, buffer);
    int cells = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        bool inside = c >= 5 && c <= 12 && r >= 3 && r <= 6;
        ps::Cell cell = ps::CellAt(c, r);
        if (inside) {
          ++cells;
          EXPECT_EQ(cell.ch, '0' + (c + r) % 64) << c << "," << r;
          EXPECT_EQ(cell.attr, r * 9) << c << "," << r;
        } else {
          ASSERT_EQ(cell.ch, ' ') << c << "," << r;
        }
      }
    // On a CGA every cell read and every cell written waits for its own retrace.
    int perCell = adapter == ps::Adapter::Cga ? 1 : 0;
    // The 32 cells count twice, once saved and once restored, and ClearArea writes 2000 more: 2064
    // waits on the CGA, none on the VGA.
    EXPECT_EQ(ps::InterruptsDisabled() - offBefore, perCell * (2 * cells + 80 * 25));
  }
}

TEST(Region, EmptyRectanglesCopyNothing) {
  Boot();
  Pattern();
  std::uint8_t buffer[16];
  for (auto& b : buffer) b = 0xEE;
  SaveRegion(5, 6, 12, 5, buffer);  // y1 > y2
  SaveRegion(5, 3, 4, 6, buffer);   // x2 = x1 - 1
  for (auto b : buffer) EXPECT_EQ(b, 0xEE);
  RestoreRegion(5, 6, 12, 5, buffer);
  RestoreRegion(5, 3, 4, 6, buffer);
  // A restore that ran in spite of the reversed corners would have put 0xEE here. The pattern has
  // '0' + 5 + 3 in this place, and attribute 5 * 9 = 45 two rows down.
  EXPECT_EQ(ps::CellAt(5, 3).ch, '0' + 8);
  EXPECT_EQ(ps::CellAt(5, 5).attr, 45);
}

TEST(Region, ARowPastColumnEightyContinuesOnTheNext) {
  Boot();
  Pattern();
  std::uint8_t buffer[4 * 2];
  // Four cells from column 79: the first two end row 2, the other two are columns 1 and 2 of row
  // 3. Bytes 4 and 7 are the third cell's character and the fourth cell's attribute.
  SaveRegion(79, 2, 82, 2, buffer);
  EXPECT_EQ(buffer[4], ps::CellAt(1, 3).ch);
  EXPECT_EQ(buffer[7], ps::CellAt(2, 3).attr);
}

TEST(Popup, CoversTheRowWaitsAndRestores) {
  Boot(WithMouse());
  Pattern();
  RecordKeys();
  std::string text;
  for (int i = 0; i < 80; ++i) text.push_back(static_cast<char>('a' + i % 26));
  Push({M(0, -2)});
  std::uint8_t key = 0;
  // The text is 88 characters long from column 1, so the last eight have no room and must not run
  // on into row 11. The mouse movement upwards serves as the key that ends the wait.
  ps::Run([&] { PopupMessage(1, 10, 14, 4, text + "overflow", key); });
  EXPECT_EQ(key, MouseUp);
  EXPECT_EQ(WindowError, 0);
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].Text(1, 10, 80), text);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(snapshots[0].At(c, 10).attr, 0x4E) << c;
  EXPECT_EQ(snapshots[0].At(1, 11).ch, ps::CellAt(1, 11).ch);
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(ps::CellAt(c, 10).ch, '0' + (c + 10) % 64) << c;
    EXPECT_EQ(ps::CellAt(c, 10).attr, 90) << c;
  }
}

TEST(Popup, EmptyTextStillWaitsForAKey) {
  Boot();
  Pattern();
  RecordKeys();
  Push({T("q")});
  std::uint8_t key = 0;
  ps::Run([&] { PopupMessage(30, 5, 14, 4, "", key); });
  EXPECT_EQ(key, 'q');
  ASSERT_EQ(snapshots.size(), 1u);
  // Attribute 45 is the pattern's own for row 5, so with nothing to write the row is not painted
  // either.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(snapshots[0].At(c, 5).attr, 45);
  EXPECT_EQ(ps::CellAt(30, 5).ch, '0' + 35);
}

TEST(Popup, RefusedWhileAWindowIsCurrent) {
  Boot();
  CurrentWindow = 1;
  Push({T("q")});
  std::uint8_t key = 77;
  // A refusal leaves the caller's key as it was (77) and does not take the waiting "q".
  ps::Run([&] { PopupMessage(1, 5, 14, 4, "message", key); });
  CurrentWindow = 0;
  EXPECT_EQ(WindowError, 11);
  EXPECT_EQ(key, 77);
  EXPECT_EQ(ps::PendingInput(), 1u);
  EXPECT_EQ(ps::RowTextTrimmed(5), "");
}

TEST(Cursor, ShapesFollowTheScreenType) {
  // The half block reaches down to the last line of the character cell and the underline is its
  // last two lines: 8 to 13 and 12 to 13 in mode 7, 4 to 7 and 6 to 7 in mode 3.
  struct Case {
    std::uint8_t mode;
    std::uint8_t halfTop, halfBottom, underTop, underBottom;
  } cases[] = {{.mode = 7, .halfTop = 8, .halfBottom = 13, .underTop = 12, .underBottom = 13},
               {.mode = 3, .halfTop = 4, .halfBottom = 7, .underTop = 6, .underBottom = 7}};
  for (const Case& c : cases) {
    ps::Settings s;
    s.videoMode = c.mode;
    Boot(s);
    std::uint8_t col, row, top, bottom;
    HalfBlockCursor();
    GetCursor(col, row, top, bottom);
    EXPECT_EQ(top, c.halfTop);
    EXPECT_EQ(bottom, c.halfBottom);
    EXPECT_FALSE(ps::Cursor().hidden);
    UnderlineCursor();
    EXPECT_EQ(ps::Cursor().start, c.underTop);
    EXPECT_EQ(ps::Cursor().end, c.underBottom);
  }
}

TEST(Cursor, ZeroShapeHidesAndReadsBackAsZero) {
  Boot();
  SetCursorShape(0, 0);
  EXPECT_TRUE(ps::Cursor().hidden);
  std::uint8_t col, row, top = 9, bottom = 9;
  GetCursor(col, row, top, bottom);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 0);
  SetCursorShape(top, bottom);  // what was read back restores the hidden cursor
  EXPECT_TRUE(ps::Cursor().hidden);
  SetCursorShape(0, 7);
  EXPECT_FALSE(ps::Cursor().hidden);
  EXPECT_EQ(ps::Cursor().end, 7);
}

TEST(Cursor, MoveCursorIgnoresPlacesOffTheScreen) {
  ps::Settings s;
  s.rows = 43;
  Boot(s);
  EXPECT_EQ(ScreenRows, 43);
  MoveCursor(7, 9);
  struct Case {
    std::uint8_t column, row;
    bool moves;
  } cases[] = {{81, 5, false}, {0, 5, false}, {5, 0, false},    {5, 44, false},
               {80, 43, true}, {1, 1, true},  {255, 255, false}};
  // Each case starts from where the one before left the cursor, so a refused move is compared with
  // the place read just before it: 255, 255 must leave the cursor at 1, 1.
  for (const Case& c : cases) {
    std::uint8_t col0 = 0, row0 = 0, top, bottom;
    GetCursor(col0, row0, top, bottom);
    MoveCursor(c.column, c.row);
    std::uint8_t col, row;
    GetCursor(col, row, top, bottom);
    if (c.moves) {
      EXPECT_EQ(col, c.column);
      EXPECT_EQ(row, c.row);
    } else {
      EXPECT_EQ(col, col0) << int(c.column) << "," << int(c.row);
      EXPECT_EQ(row, row0) << int(c.column) << "," << int(c.row);
    }
  }
}

}  // namespace
