// QUORLCFG on the scripted machine: the screen it draws, the way keys move it between the nine
// slots, what it saves, and how it answers wrong entries, failed saves and Ctrl-Break.
#include "configurator/configurator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "configurator_script.h"
#include "platform/cp437.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"
#include "platform/scratch_directory.h"
#include "platform/scripted.h"
#include "posix_on_windows.h"
#include "toolkit/startup.h"

namespace {

namespace fs = std::filesystem;
namespace script = pc::script;

using namespace cfg_test;

// Runs the configurator in a scratch directory of its own, so QUORL.CFG is looked for and saved
// there, and whatever else a save leaves behind can be seen.
class ConfiguratorTest : public ::testing::Test {
 protected:
  // Lets one test run several sessions: without it the file saved by one would be taken for the
  // result of the next. It does nothing when there is no file.
  void Forget() { fs::remove(dir_ / "QUORL.CFG"); }
  // The names come in the order the directory gives them, unsorted; the tests compare the result
  // with one name or none, where order does not matter.
  std::vector<std::string> DirectoryEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  ScratchDirectory scratch_;  // the current directory while the test runs
  // Initialised from scratch_, so it must stay declared after it.
  fs::path dir_ = scratch_.path();
};

TEST_F(ConfiguratorTest, InitialScreenFollowsTheLayout) {
  // With no keys in the script the run stops at its first wait for one, which leaves the finished
  // opening screen to be examined.
  Outcome outcome = RunConfiguratorWith("");
  ASSERT_TRUE(outcome.waiting);

  // The screen while the first field waits for its first key.
  static const char* const kPicture[25] = {
      " ┌───────────────────────────────QUORLCFG v1.0────────────────────────────────┐",
      " │                                                                            │",
      " │                 Morvex Software Quorlister Generator v1.0                  │",
      " │                                                                            │",
      " │[1]═════════════════════════════════════════════════════════════════════════│",
      " │[2] Line Name                   Speed Location                  LogOn LogOff│",
      " │[1]─────────────────────────────────────────────────────────────────────────│",
      " │[3] 1    User Name [4]      [5] 14400 SomeWhere [6]         [7] 00:46 01:03 │",
      " │                                                                            │",
      " │                                                                            │",
      " │ Callers at 14400 Bps :   1 [8]                                             │",
      " │                                                                            │",
      " │        Total Callers :   1 [9]                                             │",
      " │                                     ┌─────────────────────────────────────┐│",
      " │Enter color for line marked [1]  :15 │ 1 : DarkBlue     8 : DarkGray       ││",
      " │Enter color for line marked [2]  :   │ 2 : DarkGreen    9 : LightBlue      ││",
      " │Enter color for field marked [3] :   │ 3 : DarkCyan     10 : LightGreen    ││",
      " │Enter color for field marked [4] :   │ 4 : DarkRed      11 : LightCyan     ││",
      " │Enter color for field marked [5] :   │ 5 : DarkMagenta  12 : LightRed      ││",
      " │Enter color for field marked [6] :   │ 6 : Brown        13 : LightMagenta  ││",
      " │Enter color for field marked [7] :   │ 7 : LightGray    14 : Yellow        ││",
      " │Enter color for line marked [8]  :   │                  15 : White         ││",
      " │Enter color for line marked [9]  :   └─────────────────────────────────────┘│",
      " └───────────────────────────Press F10 when ready─────────────────────────────┘",
      "",
  };
  // Rows count from 1 and the picture from 0, hence row - 1. Row 25 lies below the frame and is
  // blank.
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(script::Utf8Row(row), kPicture[row - 1]) << "row " << row;
  }

  // Every text in its colours; everything else is the frames' fill (14 on 0) inside the screen
  // frame and the cleared screen (7 on 0) outside it.
  struct Placed {
    // A text with the place of its first cell, both counted from 1, and the one attribute that all
    // its cells share. The text is UTF-8, so its size in bytes can exceed the cells it covers.
    int column, row;
    std::string_view text;
    std::uint8_t attr;
  };
  std::vector<Placed> texts = {
      {34, 1, "QUORLCFG v1.0", Attr(12, 0)},
      {30, 24, "Press F10 when ready", Attr(12, 0)},
      {3, 3, "                 Morvex Software Quorlister Generator v1.0", Attr(14, 0)},
      {3, 5, "[1]", Attr(15, 0)},
      {6, 5, "═════════════════════════════════════════════════════════════════════════",
       Attr(15, 0)},
      {3, 6, "[2]", Attr(15, 0)},
      {6, 6, " Line Name                   Speed Location                  LogOn LogOff",
       Attr(7, 0)},
      {3, 7, "[1]", Attr(15, 0)},
      {6, 7, "─────────────────────────────────────────────────────────────────────────",
       Attr(15, 0)},
      {3, 8, "[3]", Attr(15, 0)},
      {7, 8, "1", Attr(12, 0)},
      {12, 8, "User Name", Attr(11, 0)},
      {22, 8, "[4]", Attr(15, 0)},
      {31, 8, "[5]", Attr(15, 0)},
      {35, 8, "14400", Attr(10, 0)},
      {41, 8, "SomeWhere", Attr(9, 0)},
      {51, 8, "[6]", Attr(15, 0)},
      {63, 8, "[7]", Attr(15, 0)},
      {67, 8, "00:46 01:03 ", Attr(7, 0)},
      {3, 11, " Callers at 14400 Bps :   1", Attr(14, 0)},
      {31, 11, "[8]", Attr(15, 0)},
      {3, 13, "        Total Callers :   1", Attr(15, 0)},
      {31, 13, "[9]", Attr(15, 0)},
      {3, 15, "Enter color for line marked [1]  :", Attr(15, 0)},
      {3, 16, "Enter color for line marked [2]  :", Attr(15, 0)},
      {3, 17, "Enter color for field marked [3] :", Attr(15, 0)},
      {3, 18, "Enter color for field marked [4] :", Attr(15, 0)},
      {3, 19, "Enter color for field marked [5] :", Attr(15, 0)},
      {3, 20, "Enter color for field marked [6] :", Attr(15, 0)},
      {3, 21, "Enter color for field marked [7] :", Attr(15, 0)},
      {3, 22, "Enter color for line marked [8]  :", Attr(15, 0)},
      {3, 23, "Enter color for line marked [9]  :", Attr(15, 0)},
      {42, 15, "1 : DarkBlue", Attr(15, 0)},
      {42, 16, "2 : DarkGreen", Attr(15, 0)},
      {42, 17, "3 : DarkCyan", Attr(15, 0)},
      {42, 18, "4 : DarkRed", Attr(15, 0)},
      {42, 19, "5 : DarkMagenta", Attr(15, 0)},
      {42, 20, "6 : Brown", Attr(15, 0)},
      {42, 21, "7 : LightGray", Attr(15, 0)},
      {59, 15, "8 : DarkGray", Attr(15, 0)},
      {59, 16, "9 : LightBlue", Attr(15, 0)},
      {59, 17, "10 : LightGreen", Attr(15, 0)},
      {59, 18, "11 : LightCyan", Attr(15, 0)},
      {59, 19, "12 : LightRed", Attr(15, 0)},
      {59, 20, "13 : LightMagenta", Attr(15, 0)},
      {59, 21, "14 : Yellow", Attr(15, 0)},
      {59, 22, "15 : White", Attr(15, 0)},
      {37, 15, "15", Attr(0, 7)},  // the first slot's field, drawn by its edit
  };
  // One larger than the screen each way, so that rows 1 to 25 and columns 1 to 80 serve as indexes
  // directly; row 0 and column 0 stay unused.
  std::uint8_t expected[26][81];
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // The frame's own lines count as inside, from column 2 to 79 and row 1 to 24. Columns 1 and
      // 80 and the whole of row 25 keep the cleared screen's attribute.
      bool inFrame = row <= 24 && column >= 2 && column <= 79;
      expected[row][column] = inFrame ? Attr(14, 0) : Attr(7, 0);
    }
  }
  for (const Placed& t : texts) {
    EXPECT_EQ(ScreenText(t.column, t.row, t.text), t.text) << "at " << t.column << "," << t.row;
    // Goes over the fill set above, so it has to come second. The length is counted in code points
    // because a character such as ═ takes three bytes in UTF-8 but one cell on the screen.
    for (std::size_t i = 0; i < CodePoints(t.text); ++i) expected[t.row][t.column + i] = t.attr;
  }
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Compares all 2000 cells, so a colour that spills past the end of its text fails as well as
      // a wrong one on it.
      EXPECT_EQ(script::CellAt(column, row).attr, expected[row][column])
          << "attribute at " << column << "," << row;
    }
  }

  // The cursor shows on the 5 of 15, in the overwrite shape; nothing is saved yet.
  script::CursorState cursor = script::Cursor();
  // The field starts at column 37 and holds two characters, so the 5 is in column 38.
  EXPECT_EQ(cursor.column, 38);
  EXPECT_EQ(cursor.row, 15);
  EXPECT_FALSE(cursor.hidden);
  EXPECT_EQ(cursor.start, 6);
  EXPECT_EQ(cursor.end, 7);
  EXPECT_FALSE(SavedFile());
}

TEST_F(ConfiguratorTest, F10AtOnceSavesTheDefaultsAndShowsTheEndMessage) {
  Outcome outcome = RunConfiguratorWith("<F10>");
  ASSERT_FALSE(outcome.waiting);
  EXPECT_EQ(outcome.exitCode, 0);
  // The bytes are written out instead of built with Bytes, which pins the layout itself: nine
  // 16-bit values, low byte first, starting with 15 as 0F 00.
  EXPECT_EQ(SavedFile(),
            (std::vector<std::uint8_t>{0x0F, 0x00, 0x07, 0x00, 0x0C, 0x00, 0x0B, 0x00, 0x0A, 0x00,
                                       0x09, 0x00, 0x07, 0x00, 0x0E, 0x00, 0x0F, 0x00}));
  // QUORL.CFG has to be the sole entry, so a temporary file left by the save would fail here.
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"QUORL.CFG"});

  EXPECT_EQ(script::Utf8Row(1), "                 ┌────────────────────────────────────────┐");
  EXPECT_EQ(script::Utf8Row(2), "                 │ QUORL.CFG created in current directory │");
  EXPECT_EQ(script::Utf8Row(3), "                 └────────────────────────────────────────┘");
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      std::uint8_t attr = Attr(7, 0);
      // The box covers columns 18 to 59 in 14 on 1. The next line recolours the 38 characters of
      // the message, columns 20 to 57, in 15 on 1, while the blanks at 19 and 58 keep the frame's
      // attribute.
      if (row <= 3 && column >= 18 && column <= 59) attr = Attr(14, 1);
      if (row == 2 && column >= 20 && column <= 57) attr = Attr(15, 1);
      EXPECT_EQ(script::CellAt(column, row).attr, attr) << "attribute at " << column << "," << row;
    }
    // Below the box nothing of the editing screen may remain.
    if (row > 3) {
      EXPECT_EQ(script::RowTextTrimmed(row), "") << "row " << row;
    }
  }
  script::CursorState cursor = script::Cursor();
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(cursor.row, 1);
  EXPECT_FALSE(cursor.hidden);
  EXPECT_EQ(cursor.start, 6);
  EXPECT_EQ(cursor.end, 7);
}

// Whole sessions and the nine values they save (none: still waiting, nothing saved).
TEST_F(ConfiguratorTest, SessionsSaveWhatWasAccepted) {
  // One session: the keys typed, and the nine values the file must then hold.
  struct Case {
    const char* what;
    // A two-digit field opens with the cursor on its last digit and overwrites, so 3 turns 15 into
    // 13. A one-digit field opens with the cursor after the digit, so 1 turns 7 into 71, which is
    // out of range.
    const char* keys;
    std::optional<Colours> saved;
    // Set for the one case that uses the pointer; the others leave it out.
    bool mouse = false;
  };
  // Starts from the defaults and changes the named slots. Slots count from 1 and the array from 0,
  // so {9, 13} sets c[8] to 13.
  auto with = [](std::initializer_list<std::pair<int, std::int16_t>> changes) {
    Colours c = kDefaults;
    for (auto [slot, value] : changes) c[slot - 1] = value;
    return c;
  };
  // Some results take several steps. In slot 3, Backspace takes the 1 from 12 and leaves the
  // cursor on the 2, which 5 then replaces, giving 5. In "Ins and Home", Del leaves 1, and a
  // second 1 inserted before it gives 11. When x leaves the message, the refused 71 is still
  // there; Home and Del cut it to 1, which is saved for slot 2.
  const Case cases[] = {
      {"Up in slot 1 goes to slot 9", "<Up>3<F10>", with({{9, 13}})},
      {"Down in slot 9 goes to slot 1", "<Up><Down>3<F10>", with({{1, 13}})},
      {"Enter in slot 9 goes to slot 1", "<Up><Enter>3<F10>", with({{1, 13}})},
      {"Enter and Down step forward", "<Enter><Down><BS>5<F10>", with({{3, 5}})},
      {"Up steps back", "<Down><Down><Down><Down><Up>3<F10>", with({{4, 13}})},
      {"F10 saves from a middle slot", "<Down><Down><Down><Down>4<F10>", with({{5, 14}})},
      {"every slot once round", "<Down><Down><Down><Down><Down><Down><Down><Down><Down>3<F10>",
       with({{1, 13}})},
      // The click takes 5 and the field of slot 1 starts again with the cursor after the 5;
      // mouse movement changes nothing.
      {"left button accepts and stays", "<MouseUp><MouseDown><BS><Click>1<Enter><Esc><BS>9<F10>",
       with({{1, 9}}), true},
      {"15 then 3 gives 13", "3<Enter><F10>", with({{1, 13}})},
      {"7 then 1 is refused, the slot keeps 7", "<Down>1<Enter>", std::nullopt},
      {"Esc on the message puts the value back", "<Down>1<Enter><Esc><F10>", kDefaults},
      {"another key on the message keeps the typed text", "<Down>1<Enter>x<Home><Del><F10>",
       with({{2, 1}})},
      {"F10 on an entry out of range saves nothing", "6<F10>", std::nullopt},
      {"F10 again after correcting it", "6<F10><Esc><F10>", kDefaults},
      {"F10 on a lone sign saves nothing", "<AltD>-<F10>", std::nullopt},
      {"letters never reach the field", "ab<Enter><F10>", kDefaults},
      {"07 is 7", "<AltD>07<Enter><F10>", with({{1, 7}})},
      {"Esc in a field only beeps", "3<Esc><Enter><F10>", with({{1, 13}})},
      {"an emptied field keeps the slot", "<BS><Del><F10>", kDefaults},
      {"an emptied field moves on as usual", "<BS><Del><Enter><BS>2<F10>", with({{2, 2}})},
      {"Ins and Home edit in place", "<Del><Ins><Home>1<F10>", with({{1, 11}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Has to come before the run, as the cases that save nothing expect no file at all.
    Forget();
    Outcome outcome = RunConfiguratorWith(c.keys, c.mouse);
    // No values means the entry was refused or its message is still up: the script ran out while
    // the program waited, and the file must not exist.
    if (!c.saved) {
      EXPECT_TRUE(outcome.waiting);
      EXPECT_FALSE(SavedFile());
      continue;
    }
    ASSERT_FALSE(outcome.waiting);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(SavedFile(), Bytes(*c.saved));
  }
}

// A wrong entry beeps and shows its message across the row below the field, in 12 on 0.
TEST_F(ConfiguratorTest, WrongEntriesShowTheirMessageBelowTheField) {
  constexpr std::string_view kRange =
      "Error: value must be in the range 1 to 15 - press any key to resume";
  constexpr std::string_view kInvalid = "Invalid number - press any key to resume";
  struct Case {
    const char* keys;
    // The row of the message, one below the field. Slot n has its field on row 14 + n, so slot 1
    // reports on row 16 and slot 9 on row 24, over the hint.
    int row;
    std::string_view message;
    // Where the centred text begins. The range message has 67 characters, so (80 - 67) / 2 = 6
    // blanks put it at column 7; the other has 40, which gives column 21.
    int column;
  };
  // 0, 16 and 71 are numbers outside 1 to 15, while a lone sign is no number. Enter, Up and Down
  // all end the field, so the check meets the entry whichever of them is pressed.
  const Case cases[] = {
      {"<AltD>0<Enter>", 16, kRange, 7},     {"6<Enter>", 16, kRange, 7},
      {"<AltD>+<Enter>", 16, kInvalid, 21},  {"<AltD>-<Down>", 16, kInvalid, 21},
      {"<Down>1<Enter>", 17, kRange, 7},     {"<Up><AltD>0<Enter>", 24, kRange, 7},
      {"<Up><AltD>+<Up>", 24, kInvalid, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // The script ends with the key that caused the message, so the run is left waiting while the
    // message is still up.
    ASSERT_TRUE(RunConfiguratorWith(c.keys).waiting);
    std::string expected = std::string(c.column - 1, ' ') + std::string(c.message);
    // Padded to the full width, because the message clears the rest of its row too, frame
    // included.
    expected.resize(80, ' ');
    EXPECT_EQ(script::RowText(c.row), expected);
    EXPECT_TRUE(script::AllAttrs(1, c.row, 80, Attr(12, 0)));
    EXPECT_EQ(Beeps(), 1);
  }
}

TEST_F(ConfiguratorTest, HintLineComesBackAfterTheMessageOnRow24) {
  // The x dismisses the message. Slot 9 is the field whose message covers row 24, where the
  // frame's bottom line and the hint have to be put back.
  ASSERT_TRUE(RunConfiguratorWith("<Up><AltD>0<Enter>x").waiting);
  EXPECT_EQ(script::Utf8Row(24),
            " └───────────────────────────Press F10 when ready─────────────────────────────┘");
  // The three stretches make up the frame row: its line in columns 2 to 29, the 20 characters of
  // the hint in 30 to 49, and the line again in 50 to 79.
  EXPECT_TRUE(script::AllAttrs(2, 24, 28, Attr(14, 0)));
  EXPECT_TRUE(script::AllAttrs(30, 24, 20, Attr(12, 0)));
  EXPECT_TRUE(script::AllAttrs(50, 24, 30, Attr(14, 0)));
  // Back in slot 9's field, with the 0 that was typed.
  EXPECT_EQ(ScreenText(37, 23, "0·"), "0·");
  EXPECT_EQ(script::Cursor().column, 38);
  EXPECT_EQ(script::Cursor().row, 23);
}

// Refused keys beep once and leave the field and the slot as they were.
TEST_F(ConfiguratorTest, RefusedKeysOnlyBeep) {
  // Two letters, Esc with no message up, and a function key the field has no use for.
  for (const char* keys : {"x", "A", "<Esc>", "<F1>"}) {
    SCOPED_TRACE(keys);
    Outcome outcome = RunConfiguratorWith(keys);
    ASSERT_TRUE(outcome.waiting);
    // Each key has its own run, so the count covers that one key; a second beep, or none, would
    // fail.
    EXPECT_EQ(Beeps(), 1);
    // The text, the cursor's column and its row together show that the key neither edited the
    // field nor moved to another slot.
    EXPECT_EQ(ScreenText(37, 15, "15"), "15");
    EXPECT_EQ(script::Cursor().column, 38);
    EXPECT_EQ(script::Cursor().row, 15);
  }
}

// What a field shows after it is left: its own text until it is entered again.
TEST_F(ConfiguratorTest, LeftFieldsKeepTheirText) {
  // The keys, the text expected in slot 1's field, where · is an unused cell, and the row the
  // cursor ends on: 16 when Enter has moved on to slot 2, 15 when Up has come back.
  struct Case {
    const char* keys;
    std::string_view field1;  // slot 1's field, on row 15
    int cursorRow;
  };
  const Case cases[] = {
      {"<AltD>07<Enter>", "07", 16},      // accepted as 7, shown as typed
      {"<AltD>07<Enter><Up>", "7·", 15},  // entered again: the value's own text
      {"<BS><Del><Enter>", "··", 16},     // emptied
      {"<Enter>", "15", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(RunConfiguratorWith(c.keys).waiting);
    EXPECT_EQ(ScreenText(37, 15, c.field1), c.field1);
    // The field keeps its own colours, 0 on 7, after the cursor has gone on to another one.
    EXPECT_TRUE(script::AllAttrs(37, 15, 2, Attr(0, 7)));
    EXPECT_EQ(script::Cursor().row, c.cursorRow);
  }
  // Slot 2's field appears only once it is entered; the others stay blank.
  ASSERT_TRUE(RunConfiguratorWith("<Enter>").waiting);
  EXPECT_EQ(ScreenText(37, 16, "7·"), "7·");
  // Rows 17 to 23 belong to slots 3 to 9, which this run has not entered: two plain blanks in the
  // frame's fill instead of a field.
  for (int row = 17; row <= 23; ++row) {
    EXPECT_EQ(script::TextAt(37, row, 2), "  ") << "row " << row;
    EXPECT_TRUE(script::AllAttrs(37, row, 2, Attr(14, 0))) << "row " << row;
  }
}

TEST_F(ConfiguratorTest, ExistingFileIsNotReadAndIsReplaced) {
  {
    // The inner block closes the stream, so the bytes are on disk before the configurator runs.
    std::ofstream out("QUORL.CFG", std::ios::binary);
    // The length is given because the text contains zero bytes, at the first of which a string
    // made from the pointer alone would end. 22 is the 18 bytes of colours and the 4 of "tail".
    out << std::string(
        "\x01\x00\x02\x00\x03\x00\x04\x00\x05\x00\x06\x00\x01\x00\x02\x00\x03\x00"
        "tail",
        22);
  }
  ASSERT_TRUE(RunConfiguratorWith("").waiting);
  // The file holds 1 for the first slot, so showing the default 15 proves it was not read.
  EXPECT_EQ(ScreenText(37, 15, "15"), "15");

  Outcome outcome = RunConfiguratorWith("<Down><F10>");
  EXPECT_EQ(outcome.exitCode, 0);
  // The comparison covers the length as well: the 22 bytes must have become 18, with no "tail"
  // left behind.
  EXPECT_EQ(SavedFile(), Bytes(kDefaults));
}

// A save that fails at F10 keeps the screen and every value (it no longer ends the program
// with the run-time's report): the reason, in the error colours, covers the row below the field
// until a key is pressed. The previous file stays and no temporary is left; F10 on the message
// tries again, any other key goes back to the field, Ctrl-C ends as always.
TEST_F(ConfiguratorTest, FailedSaveShowsWhyAndKeepsEverything) {
  // Differs from the defaults and from what the sessions type, so an old file that was partly
  // overwritten would be noticed.
  const std::vector<std::uint8_t> previous = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9});
  // Builds the full row as it should appear, centred and padded to 80. With "the disk is full" the
  // message has 71 characters, and (80 - 71) / 2 rounds down to 4 blanks before it.
  auto message = [](std::string_view reason) {
    std::string m =
        "Cannot save QUORL.CFG: " + std::string(reason) + " - F10 tries again, Ctrl-C quits";
    std::string line = std::string((80 - m.size()) / 2, ' ') + m;
    line.resize(80, ' ');
    return line;
  };
  struct Case {
    const char* what;
    const char* keys;
    // Scripts the failure, or is null when the case needs none beyond the read-only file.
    void (*fault)();
    bool readOnly;
    std::string shown;  // the message on the row below the field, or none: the run ended
    int row;            // the field's row
    // Compared for the cases that expect the run to end; where a message is expected there is no
    // exit code.
    int exitCode = 0;
    std::optional<Colours> saved = std::nullopt;  // none: the previous file
  };
  // The write fault strikes once, so the next F10 succeeds, while 10 free bytes stay too few for
  // the 18 of the file. In the case that goes back to the field, 3 makes slot 1 13, then Backspace
  // and 4 turn slot 2 from 7 into 4, and the save after x holds both.
  const Case cases[] = {
      {"full disk", "3<F10>", [] { script::SetDiskFree(10); }, false, message("the disk is full"),
       15},
      {"read-only file", "3<F10>", nullptr, true, message("permission denied"), 15},
      {"over the hint line from slot 9", "<Up>3<F10>", [] { script::SetDiskFree(10); }, false,
       message("the disk is full"), 23},
      {"write-protected", "3<F10>",
       [] { script::FailFileOp(pc::FileOp::CreateNew, "QUORL", pc::kWriteProtected); }, false,
       message("the medium is read-only"), 15},
      {"F10 on the message tries again", "3<F10><F10>",
       [] { script::FailFileOp(pc::FileOp::Write, "QUORL", pc::kDiskWriteError); }, false, "", 15,
       0, Colours{13, 7, 12, 11, 10, 9, 7, 14, 15}},
      {"another key goes back to the field, F10 there saves", "3<Enter><BS>4<F10>x<F10>",
       [] { script::FailFileOp(pc::FileOp::Write, "QUORL", pc::kDiskWriteError); }, false, "", 16,
       0, Colours{13, 4, 12, 11, 10, 9, 7, 14, 15}},
      {"Ctrl-C on the message", "3<F10><Break>", [] { script::SetDiskFree(10); }, false, "", 15,
       255},
      {"Ctrl-C back in the field", "3<F10>x<Break>", [] { script::SetDiskFree(10); }, false, "", 15,
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have left the file read-only, which would stop the rewrite below, so the
    // owner's rights come back first.
    if (fs::exists(dir_ / "QUORL.CFG")) {
      fs::permissions(dir_ / "QUORL.CFG", fs::perms::owner_all, fs::perm_options::add);
    }
    {
      std::ofstream out("QUORL.CFG", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(previous.data()),
                static_cast<std::streamsize>(previous.size()));
    }
    // Follows the block that writes the file, as the previous bytes could not be put in
    // afterwards.
    if (c.readOnly) {
      fs::permissions(dir_ / "QUORL.CFG",
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // The steps of RunConfiguratorWith are spelled out here because the fault has to be set
    // between Reset and the run.
    script::Reset();
    if (c.fault) c.fault();
    PushKeys(c.keys);
    // Stays empty when the script runs out of keys, which is how a message still on the screen is
    // told from a run that ended.
    std::optional<int> code;
    try {
      code = script::Run([] {
        StartToolkit();
        RunConfigurator();
      });
    } catch (const script::ScriptExhausted&) {
    }
    if (!c.shown.empty()) {
      // The exit code is read for the failure text alone, when there is one; on success the
      // optional is empty.
      ASSERT_FALSE(code) << "ended with " << *code;
      EXPECT_EQ(script::RowText(c.row + 1), c.shown);
      EXPECT_TRUE(script::AllAttrs(1, c.row + 1, 80, Attr(12, 0)));
      EXPECT_EQ(Beeps(), 1);
      // The rest of the screen as it was: the typed value in its field, the frame, the hint.
      EXPECT_EQ(ScreenText(37, c.row, "13"), "13");
      // From slot 9 the message itself lies on row 24, so the hint can be checked for the other
      // rows only.
      if (c.row != 23) {
        EXPECT_EQ(
            script::Utf8Row(24),
            " └───────────────────────────Press F10 when ready─────────────────────────────┘");
      }
      EXPECT_EQ(script::RowText(1).find("Runtime error"), std::string::npos);
    } else {
      ASSERT_TRUE(code);
      EXPECT_EQ(*code, c.exitCode);
    }
    // Without a successful save the file must still hold the previous nine values, byte for byte.
    EXPECT_EQ(SavedFile(), c.saved ? Bytes(*c.saved) : previous);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"QUORL.CFG"});
    // The cases that show a message also carry exit code 0, so the saved values are needed to pick
    // out the runs that did save.
    if (c.exitCode == 0 && c.saved) {
      EXPECT_EQ(script::Utf8Row(2), "                 │ QUORL.CFG created in current directory │");
    }
  }
}

TEST_F(ConfiguratorTest, CtrlBreakEndsWith255AndSavesNothing) {
  // The second script breaks off after slot 1 has been accepted and slot 2 changed: accepted
  // values are not written either.
  for (const char* keys : {"<Break>", "3<Enter>4<Break>"}) {
    SCOPED_TRACE(keys);
    Outcome outcome = RunConfiguratorWith(keys);
    ASSERT_FALSE(outcome.waiting);
    EXPECT_EQ(outcome.exitCode, 255);
    EXPECT_FALSE(SavedFile());
    // An empty directory also rules out a temporary file from a save that had begun.
    EXPECT_TRUE(DirectoryEntries().empty());
  }
}

TEST(ConfiguratorEndKeys, HoldsExactlyEnterF10UpAndDown) {
  // The counter is an int, since a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int code = 0; code < 256; ++code) {
    // 13 is Enter. The other three are extended keys, held as 128 plus the scan code: F10 is 128 +
    // 68 = 196, Up 128 + 72 = 200 and Down 128 + 80 = 208.
    bool expected = code == 13 || code == 196 || code == 200 || code == 208;
    EXPECT_EQ(ConfiguratorEndKeys.Has(static_cast<std::uint8_t>(code)), expected) << code;
  }
}

}  // namespace
