// Video detection and direct screen output: adapters, retrace waits, writes, centring, boxes and
// the number texts.
#include "toolkit/video.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "toolkit/input.h"
#include "toolkit_fixture.h"

namespace {

using namespace tk;

// Mode 7 alone settles the monochrome case: base 0xB000, no snow check, error colour 15. The other
// modes use 0xB800 and error colour 12, and there the adapter matters only for snow, which is
// checked on Cga.
TEST(DetectVideo, ModeAndAdapterDecideBaseSnowAndColour) {
  struct Case {
    std::uint8_t mode;
    ps::Adapter adapter;
    std::uint8_t snow, colour, errorFg;
    // Counts the mode switches made during start-up; a text mode must be left as it was found.
    int modeSets;
  } cases[] = {
      {.mode = 7,
       .adapter = ps::Adapter::Cga,
       .snow = 0,
       .colour = 0,
       .errorFg = 15,
       .modeSets = 0},  // monochrome, whatever answers
      {.mode = 7,
       .adapter = ps::Adapter::Vga,
       .snow = 0,
       .colour = 0,
       .errorFg = 15,
       .modeSets = 0},
      {.mode = 3,
       .adapter = ps::Adapter::Vga,
       .snow = 0,
       .colour = 1,
       .errorFg = 12,
       .modeSets = 0},
      {.mode = 3,
       .adapter = ps::Adapter::Ega,
       .snow = 0,
       .colour = 1,
       .errorFg = 12,
       .modeSets = 0},
      {.mode = 3,
       .adapter = ps::Adapter::Cga,
       .snow = 1,
       .colour = 1,
       .errorFg = 12,
       .modeSets = 0},
      {.mode = 2,
       .adapter = ps::Adapter::Cga,
       .snow = 1,
       .colour = 1,
       .errorFg = 12,
       .modeSets = 0},  // a colour text mode too
      {.mode = 0x12,
       .adapter = ps::Adapter::Vga,
       .snow = 0,
       .colour = 1,
       .errorFg = 12,
       .modeSets = 1},  // graphics: switched to mode 3 first
  };
  for (const Case& c : cases) {
    ps::Settings s;
    s.videoMode = c.mode;
    s.adapter = c.adapter;
    Boot(s);
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " adapter " << int(c.adapter));
    EXPECT_EQ(SnowCheck, c.snow);
    EXPECT_EQ(ColourScreen, c.colour);
    EXPECT_EQ(ErrorFg, c.errorFg);
    EXPECT_EQ(ps::VideoModeSets(), c.modeSets);
    EXPECT_EQ(ScreenBase, pc::VideoMemory(c.mode == 7 ? 0xB000 : 0xB800));
    // Output goes straight to the screen until something points OutputTarget elsewhere.
    EXPECT_EQ(OutputTarget, ScreenBase);
  }
}

TEST(Snow, EveryCellWaitsForItsOwnRetraceOnCga) {
  for (ps::Adapter adapter : {ps::Adapter::Cga, ps::Adapter::Vga}) {
    ps::Settings s;
    s.adapter = adapter;
    Boot(s);
    WriteAt(10, 2, 0x1E, "hello");
    bool cga = adapter == ps::Adapter::Cga;
    // Each wait turns the interrupts off once, so the count equals the number of cells written:
    // five for hello.
    EXPECT_EQ(ps::InterruptsDisabled(), cga ? 5 : 0);
    if (cga) {
      // A wait that begins during display takes two reads and ends on a retrace, so the next one
      // begins during display again: 5 cells x 2 reads = 10.
      EXPECT_GE(ps::PortReads(), 10);
    } else {
      EXPECT_EQ(ps::PortReads(), 0);
    }
    EXPECT_EQ(ps::TextAt(10, 2, 5), "hello");
    EXPECT_TRUE(ps::AllAttrs(10, 2, 5, 0x1E));
    // The character-only and attribute-only writers wait per cell as well.
    PutChars(ScreenBase, 80, 10, 3, "abc");
    PutAttrs(ScreenBase, 80, 10, 4, 0x4F, 4);
    // The count runs on from the first write: 5 + 3 characters + 4 attributes = 12.
    EXPECT_EQ(ps::InterruptsDisabled(), cga ? 12 : 0);
  }
}

TEST(Snow, RetraceWaitEndsWithTheNextRetrace) {
  // The scripted port cycles: display, horizontal retrace, display, vertical retrace.
  struct Case {
    int readsBefore;  // where in the cycle the wait starts
    // Traced through the cycle: from 0 it reads display, then horizontal retrace, 2 reads; from 1
    // it reads horizontal, display, vertical, 3 reads; from 3 it reads vertical at once, 1 read.
    int reads;        // reads the wait takes
  } cases[] = {
      {0, 2},  // display: wait for the next retrace
      {1, 3},  // mid horizontal retrace: let it end, then wait for the next one
      {3, 1},  // vertical retrace under way: go at once
  };
  for (const Case& c : cases) {
    ps::Settings s;
    s.adapter = ps::Adapter::Cga;
    Boot(s);
    // Every read moves the scripted port one step on, which sets the starting point.
    for (int i = 0; i < c.readsBefore; ++i) pc::ReadPort(0x3DA);
    int before = ps::PortReads();
    WaitForRetrace();
    // The wait ends with interrupts off so that the cell can be written undisturbed; turning them
    // on again is the caller's part.
    pc::EnableInterrupts();
    EXPECT_EQ(ps::PortReads() - before, c.reads) << "starting after " << c.readsBefore;
  }
}

// The attribute is background x 16 + foreground, cut to a byte: 14 on 1 gives 0x1E, and background
// 16 gives 256, so 0x00. The foreground is not cut to four bits: 17 reaches into the background
// and gives 0x11.
TEST(Video, MakeAttrTakesLowBitsOnly) {
  struct Case {
    std::uint8_t fg, bg, attr;
  } cases[] = {{14, 1, 0x1E}, {15, 8, 0x8F}, {17, 0, 0x11}, {0, 16, 0x00}, {7, 0, 0x07}};
  for (const Case& c : cases)
    EXPECT_EQ(MakeAttr(c.fg, c.bg), c.attr) << int(c.fg) << "," << int(c.bg);
}

TEST(Video, WritesUseEightyCharactersAndWrapIntoTheNextRow) {
  Boot();
  std::string hundred;
  // The characters run from '!' upward and include no space, so any spill into the next row would
  // show up in the trimmed text.
  for (int i = 0; i < 100; ++i) hundred.push_back(static_cast<char>('!' + i % 90));

  WriteAt(1, 3, 0x07, hundred);
  // The text is cut to 80 characters before it is placed, so from column 1 it fills exactly one
  // row.
  EXPECT_EQ(ps::RowText(3), hundred.substr(0, 80));
  EXPECT_EQ(ps::RowTextTrimmed(4), "");

  WriteText(1, 6, 14, 1, hundred);
  EXPECT_EQ(ps::RowText(6), hundred.substr(0, 80));
  EXPECT_TRUE(ps::AllAttrs(1, 6, 80, 0x1E));
  EXPECT_EQ(ps::RowTextTrimmed(7), "");

  // The limit is on the length, not the right edge: 20 characters from column 70 put 11 in columns
  // 70 to 80 and the other 9 at the start of row 11.
  WriteText(70, 10, 15, 0, "abcdefghijklmnopqrst");
  EXPECT_EQ(ps::TextAt(70, 10, 11), "abcdefghijk");
  EXPECT_EQ(ps::TextAt(1, 11, 9), "lmnopqrst");
  EXPECT_EQ(ps::CellAt(10, 11).ch, ' ');
  EXPECT_TRUE(ps::AllAttrs(1, 11, 9, 0x0F));
}

TEST(Video, WriteCentredColumns) {
  struct Case {
    int length;
    // The column is 40 less half the length, rounded down: 5 characters give 40 - 2 = 38, and 79
    // give 40 - 39 = 1.
    int column;  // first column written
  } cases[] = {{5, 38}, {79, 1}, {1, 40}, {0, 0}};
  for (const Case& c : cases) {
    Boot();
    WriteCentred(4, 14, 1, Repeat(c.length, 'x'));
    std::string row = ps::RowText(4);
    if (c.length == 0) {
      EXPECT_EQ(ps::RowTextTrimmed(4), "");
      continue;
    }
    EXPECT_EQ(static_cast<int>(row.find('x')) + 1, c.column) << c.length;
    EXPECT_EQ(row.substr(c.column - 1, c.length), Repeat(c.length, 'x'));
  }
  // 80 (or 100) characters would start in column 0, before the row: that character is dropped
  // and the previous row is left alone.
  for (int length : {80, 100}) {
    Boot();
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('A' + i % 26));
    WriteCentred(4, 15, 0, text);
    // Both lengths come to 80 characters after the cut, and 40 - 40 = 0. The character at index 0
    // is lost and the one at index 1 lands in column 1.
    EXPECT_EQ(ps::TextAt(1, 4, 79), text.substr(1, 79));
    EXPECT_EQ(ps::CellAt(80, 4).ch, ' ');
    // Column 0 of row 4 is the same cell as column 80 of row 3, so an unguarded write would show
    // here.
    EXPECT_EQ(ps::CellAt(80, 3).ch, ' ');
    // In row 1, column 0 lies before the first cell of the array, so there is not even a previous
    // row to catch it.
    WriteCentred(1, 15, 0, text);
    EXPECT_EQ(ps::TextAt(1, 1, 79), text.substr(1, 79));
  }
}

TEST(Video, WritesOutsideTheCellArrayAreClipped) {
  Boot();
  WriteAt(1, 0, 0x70, Repeat(80, 'z'));  // row 0 lies wholly before the screen
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(ps::RowTextTrimmed(r), "") << r;

  // Row 256 is the spare row after the last one video memory holds: a run reaching it from
  // row 255 keeps the cells that fit and drops the rest.
  std::string text;
  // The pattern repeats every 40 characters, so both halves of the text are alike.
  for (int i = 0; i < 80; ++i) text.push_back(static_cast<char>('0' + i % 40));
  // Column 121 of row 255 runs on to column 41 of row 256, which leaves room for 40 of the 80
  // characters.
  PutText(ScreenBase, 80, 121, 255, 0x70, text);
  EXPECT_EQ(ps::TextAt(41, 256, 40), text.substr(0, 40));
  EXPECT_EQ(ps::CellAt(80, 256).attr, 0x70);
  PutText(ScreenBase, 255, 255, 255, 0x70, text);  // far beyond the array
  // Column 81 of row 255 is the first cell of row 256. Of the 65535 attributes asked for, only the
  // 80 up to the end of the array are written.
  PutAttrs(ScreenBase, 80, 81, 255, 0x4F, 0xFFFF);
  EXPECT_EQ(ps::CellAt(1, 256).attr, 0x4F);
  EXPECT_EQ(ps::CellAt(80, 256).attr, 0x4F);
  // Column 160 of row 255 is the very last cell, so just the b fits.
  PutChars(ScreenBase, 80, 160, 255, "beyond");
  EXPECT_EQ(ps::CellAt(80, 256).ch, 'b');
  EXPECT_EQ(pc::TextRows(), 25);  // the screen state after the cells is intact
  EXPECT_EQ(ps::Cursor().start, 6);
}

TEST(Video, PutCharsAndPutAttrsTouchOnlyTheirByte) {
  Boot();
  // The text starts three cells before the right edge: abc ends row 2 and def begins row 3. The
  // writes below cross the same edge.
  WriteAt(78, 2, 0x1E, "abcdef");
  PutChars(ScreenBase, 80, 79, 2, "XYZ");
  EXPECT_EQ(ps::TextAt(78, 2, 6), "aXYZef");
  EXPECT_TRUE(ps::AllAttrs(78, 2, 6, 0x1E));
  PutAttrs(ScreenBase, 80, 80, 2, 0x4F, 3);
  EXPECT_EQ(ps::TextAt(78, 2, 6), "aXYZef");
  EXPECT_EQ(ps::CellAt(79, 2).attr, 0x1E);
  EXPECT_TRUE(ps::AllAttrs(80, 2, 3, 0x4F));
  // Three attributes from column 80 cover that cell and columns 1 and 2 of row 3; column 3 must
  // keep its old one.
  EXPECT_EQ(ps::CellAt(3, 3).attr, 0x1E);
  // A count of zero and an empty text must write nothing, rather than wrap round to a full run.
  PutAttrs(ScreenBase, 80, 1, 5, 0x4F, 0);
  PutChars(ScreenBase, 80, 1, 5, "");
  EXPECT_TRUE(ps::AllAttrs(1, 5, 80, 0x07));

  // Any cell array of width W, not only the screen.
  std::uint8_t cells[3 * 4 * 2] = {};
  // With a width of 4, column 3 of row 2 is cell 4 + 2, and r wraps to the first cell of row 3.
  // Each cell is two bytes, the character first and then its attribute.
  PutText(cells, 4, 3, 2, 0x21, "pqr");
  EXPECT_EQ(cells[(4 + 2) * 2], 'p');
  EXPECT_EQ(cells[(4 + 3) * 2], 'q');
  EXPECT_EQ(cells[(8 + 0) * 2], 'r');
  EXPECT_EQ(cells[(8 + 0) * 2 + 1], 0x21);
}

// Counts above 80 give a single character, not 80 of them: 81 and 255 both come out with length 1.
TEST(Video, RepeatChar) {
  struct Case {
    int count;
    std::size_t length;
  } cases[] = {{0, 0}, {1, 1}, {80, 80}, {81, 1}, {255, 1}};
  for (const Case& c : cases) {
    auto run = RepeatChar(static_cast<std::uint8_t>(c.count), '#');
    EXPECT_EQ(run.view(), Repeat(static_cast<int>(c.length), '#')) << c.count;
  }
}

void FillScreen(char c) {
  // One write per row is needed because WriteAt takes no more than 80 characters.
  for (int r = 1; r <= 25; ++r) WriteAt(1, static_cast<std::uint8_t>(r), 0x07, Repeat(80, c));
}

TEST(Video, ClearAreaLimitsTheRightEdgeOnly) {
  Boot();
  FillScreen('x');
  // The right edge 85 is brought back to 80, so six columns, 75 to 80, are cleared in each row.
  ClearArea(75, 2, 85, 3, 14, 1);
  for (int r : {2, 3}) {
    EXPECT_EQ(ps::TextAt(74, r, 7), "x      ") << r;
    EXPECT_TRUE(ps::AllAttrs(75, r, 6, 0x1E));
  }
  EXPECT_EQ(ps::TextAt(1, 3, 1), "x");  // nothing spilled into the next row
  EXPECT_EQ(ps::TextAt(1, 4, 1), "x");
  EXPECT_EQ(ps::TextAt(75, 4, 6), "xxxxxx");

  // Areas that are upside down or have no columns leave the screen alone; 9 - 10 + 1 = 0 columns
  // must not be taken as a large count.
  ClearArea(1, 10, 80, 9, 0, 0);   // y1 > y2
  ClearArea(10, 12, 9, 12, 0, 0);  // zero columns
  for (int r = 5; r <= 25; ++r) EXPECT_EQ(ps::RowText(r), Repeat(80, 'x')) << r;
}

TEST(Video, DrawBoxStyles) {
  struct Case {
    // Styles 0 to 4 pick a set of six characters. For other values the low byte is drawn on all
    // sides: 177 is 0xB1, and 0x141 gives 0x41, the letter A.
    std::int16_t style;
    const char* chars;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  } cases[] = {
      {0, "      "},
      {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
      {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
      {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
      {4, "\xD5\xB8\xD4\xBE\xCD\xB3"},
      {177, "\xB1\xB1\xB1\xB1\xB1\xB1"},
      {0x141, "AAAAAA"},
  };
  for (const Case& c : cases) {
    Boot();
    FillScreen('.');
    DrawBox(10, 5, 15, 8, 14, 1, c.style);
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    std::string ch(c.chars);
    // Columns 10 to 15 leave four cells between the corners.
    std::string h(4, ch[4]);
    // The text is read from one cell left of the box to one cell right of it, so a write outside
    // would break the match.
    EXPECT_EQ(ps::TextAt(9, 5, 8), std::string(".") + ch.substr(0, 1) + h + ch.substr(1, 1) + ".");
    for (int r : {6, 7})
      EXPECT_EQ(ps::TextAt(9, r, 8), std::string(".") + ch.substr(5, 1) + "...." + ch.substr(5, 1) + ".");
    EXPECT_EQ(ps::TextAt(9, 8, 8), std::string(".") + ch.substr(2, 1) + h + ch.substr(3, 1) + ".");
    EXPECT_EQ(ps::RowText(4), Repeat(80, '.'));
    EXPECT_EQ(ps::RowText(9), Repeat(80, '.'));
    EXPECT_TRUE(ps::AllAttrs(10, 5, 6, 0x1E));
    EXPECT_TRUE(ps::AllAttrs(11, 6, 4, 0x07));  // inside untouched
    EXPECT_EQ(ps::CellAt(15, 7).attr, 0x1E);
  }
}

TEST(Video, DrawBoxNarrowAndFlat) {
  Boot();
  FillScreen('.');
  // Here the width leaves 11 - 10 - 1 = 0 cells between the corners, so the horizontal runs are
  // empty.
  DrawBox(10, 2, 11, 4, 7, 0, 1);  // two columns: corners only
  EXPECT_EQ(ps::TextAt(9, 2, 4), ".\xDA\xBF.");
  EXPECT_EQ(ps::TextAt(9, 3, 4), ".\xB3\xB3.");
  EXPECT_EQ(ps::TextAt(9, 4, 4), ".\xC0\xD9.");

  DrawBox(20, 6, 24, 7, 7, 0, 2);  // two rows: no sides
  EXPECT_EQ(ps::TextAt(19, 6, 7), ".\xC9\xCD\xCD\xCD\xBB.");
  EXPECT_EQ(ps::TextAt(19, 7, 7), ".\xC8\xCD\xCD\xCD\xBC.");
  EXPECT_EQ(ps::RowText(8), Repeat(80, '.'));
  EXPECT_EQ(ps::RowText(5), Repeat(80, '.'));

  DrawBox(30, 10, 34, 10, 7, 0, 1);  // one row: the bottom is written over the top
  EXPECT_EQ(ps::TextAt(29, 10, 7), ".\xC0\xC4\xC4\xC4\xD9.");
  EXPECT_EQ(ps::RowText(9), Repeat(80, '.'));
  EXPECT_EQ(ps::RowText(11), Repeat(80, '.'));
}

TEST(Video, DrawFilledBoxClearsTheInside) {
  Boot();
  FillScreen('.');
  DrawFilledBox(5, 3, 10, 6, 15, 4, 1);
  EXPECT_EQ(ps::TextAt(5, 3, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  for (int r : {4, 5}) {
    // Unlike DrawBox, the inside is blanked and takes the box's colours too, 15 on 4 giving 0x4F
    // across all six columns.
    EXPECT_EQ(ps::TextAt(4, r, 8), ".\xB3    \xB3.");
    EXPECT_TRUE(ps::AllAttrs(5, r, 6, 0x4F));
  }
  EXPECT_EQ(ps::TextAt(5, 6, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
}

// Spare room is halved and the odd cell goes to the right: ab in 5 has 3 spare, 1 before and 2
// after. A text too long is cut on both sides by the same rule: abcdefg in 4 has 3 too many, so 1
// goes from the front and 2 from the end.
TEST(Text, CentreText) {
  struct Case {
    const char* text;
    int width;
    char fill;
    const char* result;
  } cases[] = {
      {"ab", 5, '.', ".ab.."},     {"abcdef", 3, ' ', "bcd"}, {"", 4, '-', "----"},
      {"abc", 0, '.', ""},         {"abcd", 5, '.', "abcd."}, {"abc", 5, '.', ".abc."},
      {"abcdefg", 4, '.', "bcde"}, {"abc", 3, '.', "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CentreText(c.text, static_cast<std::uint8_t>(c.width), c.fill).view(), c.result)
        << c.text << " in " << c.width;
  }
  // 255 is the largest width a byte can pass, and the result must hold it in full.
  EXPECT_EQ(CentreText("x", 255, ' ').size(), 255u);
}

TEST(Text, LongToText) {
  struct Case {
    std::int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {-5, "-5"},
               {32767, "32767"},
               {-32768, "-32768"},
               {2147483647, "2147483647"},
               {-2147483647 - 1, "-2147483648"}};
  // The smallest value is the edge case, since its positive counterpart does not fit in 32 bits.
  // The table writes it as a subtraction because 2147483648 is too large for an int literal.
  for (const Case& c : cases) EXPECT_EQ(LongToText(c.value).view(), c.text);
}

}  // namespace
