// The run-time core on the scripted machine: the run-time's ends (RunError, break, Halt and
// its exit procedures) and the console (wrap, scroll, clear to end of line, colours, GotoXY).
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/scripted.h"
#include "scratch_directory.h"

namespace {

using pc::script::Cursor;
using pc::script::RowTextTrimmed;
using pc::script::TextAt;

// Drives the run-time core on the scripted machine and reads the result back from the screen
// cells, their attributes, the cursor and the speaker log. Code expected to end the program goes
// inside pc::script::Run, which returns the exit code, or 0 when the callback simply returns. The
// machine's state outlives Run, so a test can inspect the screen afterwards or start a second Run
// to see what the first one used up. That state is shared by the whole process, so the fixture
// resets it around each test, and table loops whose rows need a fresh machine reset it again
// themselves.
class Core : public ::testing::Test {
 protected:
  void SetUp() override { pc::script::Reset(); }
  void TearDown() override { pc::script::Reset(); }
};

// ------------------------------------------------------------------ RunError

// The report names the file as the status lines name paths: each character in its code page
// cell, upper-cased where names ignore case, and a control byte as its glyph, which neither
// beeps nor moves the cursor.
TEST_F(Core, RunErrorWritesItsReportAtTheCursorAndEndsWithTheCode) {
  // Codes are padded to three digits, so 2 prints as 002. In the fourth case the two UTF-8 bytes
  // of the accented e become the one cell 0x82; upper-casing changes the plain letters around it
  // but leaves that cell as it is.
  struct Case {
    std::uint16_t code;
    const char* where;
    const char* file;
    const char* report;
    bool namesIgnoreCase = false;
  } cases[] = {
      {100, "ReadNextCaller", "/srv/bbs/lastcall.bbs",
       "Runtime error 100 at ReadNextCaller [/srv/bbs/lastcall.bbs]."},
      {2, "0000:0042", "", "Runtime error 002 at 0000:0042 []."},
      {5, "WriteReportColours", "QUORL.CFG",
       "Runtime error 005 at WriteReportColours [QUORL.CFG]."},
      {150, "CreateReports", "C:\\Bbs\\Caf\xC3\xA9.ans",
       "Runtime error 150 at CreateReports [C:\\BBS\\CAF\x82.ANS].", true},
      {101, "WriteReport", "/srv/a\ab\bc\rd\ne\x1b\x7f.ASC",
       "Runtime error 101 at WriteReport [/srv/a\ab\bc\rd\ne\x1b\x7f.ASC]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    pc::script::Settings settings;
    settings.namesIgnoreCase = c.namesIgnoreCase;
    // The settings take effect through Reset, which also puts the cursor, colours and speaker log
    // of the previous case back, so it has to come before the cursor and colours are set.
    pc::script::Reset(settings);
    pc::ConsoleGotoXY(5, 3);
    pc::ConsoleTextColour(14);
    pc::ConsoleTextBackground(1);
    int code = pc::script::Run([&] {
      pc::RunError(c.code, c.where, c.file);
      ADD_FAILURE() << "RunError returned";
    });
    // The WriteReport path holds a BEL, a backspace, a CR and an LF. Were they obeyed instead of
    // drawn, this log would hold a tone and the text comparison below would break.
    EXPECT_TRUE(pc::script::Speaker().empty()) << "no beep";
    EXPECT_EQ(code, c.code);
    std::string report = c.report;
    EXPECT_EQ(TextAt(5, 3, static_cast<int>(report.size())), report);
    // Background 1 in the high four bits and colour 14 in the low four give 0x1E. The report has
    // one byte for each cell, so its size is also the number of cells to check.
    EXPECT_TRUE(pc::script::AllAttrs(5, 3, static_cast<int>(report.size()), 0x1E))
        << "in the current colour";
    EXPECT_EQ(RowTextTrimmed(3), std::string(4, ' ') + report) << "nothing before it";
    EXPECT_EQ(Cursor().column, 1) << "followed by CR LF";
    EXPECT_EQ(Cursor().row, 4);
  }
}

// The report is written on row 25 and the line end after it scrolls the screen by one, so the text
// is found on row 24 and the cursor is back on an empty row 25.
TEST_F(Core, RunErrorOnTheLastRowScrolls) {
  pc::ConsoleGotoXY(1, 1);
  pc::ConsoleWrite("top line");
  pc::ConsoleGotoXY(1, 25);
  int code = pc::script::Run([] { pc::RunError(100, "X", "F"); });
  EXPECT_EQ(code, 100);
  EXPECT_EQ(RowTextTrimmed(24), "Runtime error 100 at X [F].");
  EXPECT_EQ(RowTextTrimmed(25), "");
  EXPECT_EQ(RowTextTrimmed(1), "") << "the top line scrolled away";
  EXPECT_EQ(Cursor().row, 25);
  EXPECT_EQ(Cursor().column, 1);
}

// The report must not stop for a break as ordinary console writes do, or the run would end with
// 255 and "^C" and the error would be lost.
TEST_F(Core, RunErrorIsWrittenEvenWithABreakPending) {
  pc::RaiseBreak();
  int code = pc::script::Run([] { pc::RunError(101, "X", "F"); });
  EXPECT_EQ(code, 101);
  EXPECT_EQ(RowTextTrimmed(1), "Runtime error 101 at X [F].");
}

// ------------------------------------------------------------------ break

TEST_F(Core, APendingBreakEndsTheProgramAtTheNextConsoleOperation) {
  struct Case {
    const char* what;
    std::function<void()> operation;
  } cases[] = {
      {"ConsoleWrite", [] { pc::ConsoleWrite("hello"); }},
      {"ConsoleWriteLine", [] { pc::ConsoleWriteLine("hello"); }},
      {"ConsoleClearScreen", [] { pc::ConsoleClearScreen(); }},
      {"ConsoleClearToEol", [] { pc::ConsoleClearToEol(); }},
      {"ConsoleGotoXY", [] { pc::ConsoleGotoXY(40, 20); }},
      {"KeyWaiting", [] { pc::KeyWaiting(); }},
      {"ReadKeyByte", [] { pc::ReadKeyByte(); }},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    pc::ConsoleGotoXY(1, 1);
    pc::ConsoleWrite("screen");
    // The cursor is parked away from the text so that the place of "^C" tells whether the
    // operation ran: a GotoXY to 40,20 carried out first would put it on row 20 instead of at
    // column 10 of row 7.
    pc::ConsoleGotoXY(10, 7);
    pc::script::PushBreak();
    bool after = false;
    int code = pc::script::Run([&] {
      // The break is taken on entry to the operation, before it has any effect, and control never
      // comes back to set the flag.
      c.operation();
      after = true;
    });
    EXPECT_EQ(code, 255) << c.what;
    EXPECT_FALSE(after) << c.what;
    EXPECT_EQ(RowTextTrimmed(7), std::string(9, ' ') + "^C") << c.what;
    EXPECT_EQ(RowTextTrimmed(1), "screen") << c.what << ": the operation was not done";
    EXPECT_EQ(Cursor().column, 1) << c.what;
    EXPECT_EQ(Cursor().row, 8) << c.what;
  }
}

// A break pushed into the key queue keeps its place there, so both keys are delivered first. The
// loop has no exit of its own; the third read ends the run.
TEST_F(Core, ABreakBehindKeysComesAfterThem) {
  pc::script::PushText("ab");
  pc::script::PushBreak();
  std::string read;
  int code = pc::script::Run([&] {
    for (;;) read.push_back(static_cast<char>(pc::ReadKeyByte()));
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(read, "ab");
  EXPECT_EQ(RowTextTrimmed(1), "^C");
}

// Taking the break clears the pending flag before the program ends. The second run therefore
// passes CheckBreak and returns 0, and no second "^C" appears on row 2.
TEST_F(Core, RaisedBreakIsTakenOnce) {
  pc::RaiseBreak();
  EXPECT_TRUE(pc::BreakPending());
  EXPECT_EQ(pc::script::Run([] { pc::CheckBreak(); }), 255);
  EXPECT_FALSE(pc::BreakPending());
  EXPECT_EQ(pc::script::Run([] { pc::CheckBreak(); }), 0);
  EXPECT_EQ(RowTextTrimmed(1), "^C");
  EXPECT_EQ(RowTextTrimmed(2), "");
}

// ------------------------------------------------------------------ Halt and exit procedures

std::vector<std::string> ranProcs;
void ProcA() { ranProcs.push_back("A"); }
void ProcB() { ranProcs.push_back("B"); }
// Halt does not return, so this procedure never finishes normally; the handlers still waiting have
// to be run from inside the nested Halt.
void ProcHalting() {
  ranProcs.push_back("H");
  pc::Halt(9);
}

// All three ways of ending go through the same chain of exit procedures. Adding ProcA again
// neither duplicates nor moves it: a duplicate would give A, B, A and a move would give A, B,
// while the expected order is B, A.
TEST_F(Core, HaltRunsTheExitHandlereduresLastAddedFirstAndEachOnce) {
  struct Case {
    const char* what;
    std::function<void()> end;
    int code;
  } cases[] = {
      {"Halt", [] { pc::Halt(7); }, 7},
      {"RunError", [] { pc::RunError(100, "X", "F"); }, 100},
      {"break",
       [] {
         pc::RaiseBreak();
         pc::ConsoleWrite("x");
       },
       255},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    ranProcs.clear();
    pc::AddExitHandler(&ProcA);
    pc::AddExitHandler(&ProcB);
    pc::AddExitHandler(&ProcA);  // already there: not added again
    EXPECT_EQ(pc::script::Run(c.end), c.code) << c.what;
    EXPECT_EQ(ranProcs, (std::vector<std::string>{"B", "A"})) << c.what;
    ranProcs.clear();
    // No reset comes before this second run, so an empty list shows that the first run used the
    // handlers up.
    EXPECT_EQ(pc::script::Run([] { pc::Halt(1); }), 1) << c.what;
    EXPECT_TRUE(ranProcs.empty()) << c.what << ": a procedure runs once";
  }
}

// ProcHalting is added last and so runs first, while ProcA is still waiting. It must count as run
// before it is called, or its own Halt would call it again without end.
TEST_F(Core, AnExitHandleredureThatHaltsLetsTheRestRunOnce) {
  ranProcs.clear();
  pc::AddExitHandler(&ProcA);
  pc::AddExitHandler(&ProcHalting);
  // As in the run-time's exit chain, the Halt inside a procedure carries on with the ones not
  // yet run and ends with its own code; none runs twice.
  EXPECT_EQ(pc::script::Run([] { pc::Halt(2); }), 9);
  EXPECT_EQ(ranProcs, (std::vector<std::string>{"H", "A"}));
}

// Setting the mode renews the screen, but the list of exit procedures belongs to the program and
// must stay. An exit code of 0 runs them just the same.
TEST_F(Core, ExitHandlereduresSurviveAVideoModeSet) {
  ranProcs.clear();
  pc::AddExitHandler(&ProcA);
  pc::SetVideoMode(3);
  EXPECT_EQ(pc::script::Run([] { pc::Halt(0); }), 0);
  EXPECT_EQ(ranProcs, std::vector<std::string>{"A"});
}

TEST_F(Core, APendingBreakSurvivesAVideoModeSet) {
  pc::RaiseBreak();
  pc::SetVideoMode(3);
  EXPECT_EQ(pc::script::Run([] { pc::ConsoleWrite("x"); }), 255);
}

// ------------------------------------------------------------------ end by SIGTERM or SIGHUP

TEST_F(Core, APendingEndHaltsSilentlyAtTheNextConsoleKeyOrFileOperation) {
  ScratchDirectory scratch;
  // Declared before the table because the file lambdas capture it by reference; each pass of the
  // loop stores a newly created handle in it before the operation runs.
  pc::FileHandle file = pc::kNoFile;
  struct Case {
    const char* what;
    std::function<void()> operation;
  } cases[] = {
      {"ConsoleWrite", [] { pc::ConsoleWrite("hello"); }},
      {"KeyWaiting", [] { pc::KeyWaiting(); }},
      {"ReadKeyByte", [] { pc::ReadKeyByte(); }},
      {"FileWrite",
       [&] {
         std::size_t n = 0;
         pc::FileWrite(file, "hello", 5, n);
       }},
      {"FileRead",
       [&] {
         char b[4];
         std::size_t n = 0;
         pc::FileRead(file, b, sizeof b, n);
       }},
  };
  for (const Case& c : cases) {
    pc::script::Reset();
    ASSERT_EQ(pc::FileCreate("half.tmp", file), pc::kOk);
    // With a key ready, KeyWaiting and ReadKeyByte could succeed at once, so ending here shows
    // that the pending end is looked at before the queue.
    pc::script::PushKey('k');
    ranProcs.clear();
    pc::AddExitHandler(&ProcA);
    pc::ConsoleWrite("screen");
    pc::RaiseBreak();  // the end wins over a break: no "^C"
    pc::RaiseEnd(SIGTERM);
    bool after = false;
    int code = pc::script::Run([&] {
      c.operation();
      after = true;
    });
    // The exit code follows the shell's convention of 128 plus the signal number, which makes 143
    // for SIGTERM.
    EXPECT_EQ(code, 128 + SIGTERM) << c.what;
    EXPECT_FALSE(after) << c.what;
    EXPECT_EQ(ranProcs, std::vector<std::string>{"A"}) << c.what << ": exit procedures run";
    EXPECT_EQ(RowTextTrimmed(1), "screen") << c.what << ": nothing written";
    // Taking the end clears both flags. The break raised beside it is dropped too, so it cannot
    // surface at a later operation.
    EXPECT_EQ(pc::EndPending(), 0) << c.what;
    EXPECT_FALSE(pc::BreakPending()) << c.what;
    // Starts at 1 so that a call that left it untouched could not pass for an empty file. The
    // handle still works here, because ending the run does not close it.
    std::uint64_t size = 1;
    EXPECT_EQ(pc::FileSize(file, size), pc::kOk);
    EXPECT_EQ(size, 0u) << c.what << ": the write was not done";
  }
  // CheckBreak alone also takes a pending end, without any console or file operation.
  pc::RaiseEnd(SIGHUP);
  EXPECT_EQ(pc::script::Run([] { pc::CheckBreak(); }), 128 + SIGHUP);
}

// ------------------------------------------------------------------ console output

TEST_F(Core, WritesWrapAtColumn80) {
  std::string full(80, 'w');
  struct Case {
    int column, row;
    std::string text;
    int endColumn, endRow;
  } table[] = {{78, 1, "abcde", 3, 2}, {80, 1, "z", 1, 2},  {1, 1, full, 1, 2},
               {76, 3, "12345", 1, 4}, {1, 24, "x", 2, 24}, {79, 10, "ab\r\ncd", 3, 12}};
  for (const Case& c : table) {
    pc::script::Reset();
    pc::ConsoleGotoXY(c.column, c.row);
    pc::ConsoleWrite(c.text);
    EXPECT_EQ(Cursor().column, c.endColumn) << c.text;
    EXPECT_EQ(Cursor().row, c.endRow) << c.text;
  }
  pc::script::Reset();
  pc::ConsoleGotoXY(78, 1);
  pc::ConsoleWrite("abcde");
  EXPECT_EQ(TextAt(78, 1, 3), "abc");
  EXPECT_EQ(RowTextTrimmed(2), "de");
}

// SetCursorPosition counts from 0 and accepts a column beyond the 80 shown. Row 2 is the third row
// on the screen, so the character goes to the start of the fourth.
TEST_F(Core, ACursorPutPastTheRowsEndStartsTheNextLine) {
  pc::SetCursorPosition(0, 100, 2);
  pc::ConsoleWrite("x");
  EXPECT_EQ(RowTextTrimmed(3), "");
  EXPECT_EQ(RowTextTrimmed(4), "x");
  EXPECT_EQ(Cursor().column, 2);
  EXPECT_EQ(Cursor().row, 4);
  // Far outside the screen, in the last of the rows that are never shown: no cell outside
  // video memory is written (the sanitizer build checks).
  pc::SetCursorPosition(0, 255, 254);
  pc::ConsoleWrite("yz");
  pc::ConsoleClearToEol();
  EXPECT_EQ(RowTextTrimmed(25), "") << "nothing lands on the screen";
}

TEST_F(Core, ALineEndOnTheBottomRowScrolls) {
  // The bottom row depends on the screen's height, so scrolling is checked at each of these
  // heights and not just at 25 rows.
  for (int rows : {25, 43, 50}) {
    pc::script::Settings settings;
    settings.rows = rows;
    pc::script::Reset(settings);
    for (int r = 1; r <= rows; ++r) {
      pc::ConsoleGotoXY(1, r);
      pc::ConsoleWrite("row " + std::to_string(r));
    }
    pc::ConsoleTextBackground(4);
    pc::ConsoleGotoXY(1, rows);
    // The mark overwrites the "r" of the last label before the line end scrolls it up, so with 25
    // rows "!ow 25" is found on row 24. The fresh bottom row gets 0x47, background 4 with the
    // default colour 7.
    pc::ConsoleWriteLine("!");
    EXPECT_EQ(RowTextTrimmed(1), "row 2") << rows;
    EXPECT_EQ(RowTextTrimmed(rows - 1), "!ow " + std::to_string(rows)) << rows;
    EXPECT_EQ(RowTextTrimmed(rows), "") << rows;
    EXPECT_TRUE(pc::script::AllAttrs(1, rows, 80, 0x47)) << "new row in the current colour";
    EXPECT_EQ(Cursor().row, rows);
    EXPECT_EQ(Cursor().column, 1);

    // A line feed alone scrolls and keeps the column; the 80th character on the bottom row
    // scrolls too.
    pc::ConsoleGotoXY(10, rows);
    pc::ConsoleWrite("\n");
    EXPECT_EQ(Cursor().column, 10);
    EXPECT_EQ(Cursor().row, rows);
    EXPECT_EQ(RowTextTrimmed(1), "row 3");
    pc::ConsoleGotoXY(80, rows);
    pc::ConsoleWrite("Z");
    EXPECT_EQ(RowTextTrimmed(1), "row 4");
    EXPECT_EQ(TextAt(80, rows - 1, 1), "Z");
    EXPECT_EQ(Cursor().column, 1);
    EXPECT_EQ(Cursor().row, rows);
  }
}

TEST_F(Core, ControlCharacters) {
  pc::ConsoleGotoXY(5, 2);
  // Backspace moves without erasing. From column 5 "abc" leaves the cursor at 8, two backspaces
  // bring it to 6, and X replaces the "b" while the "c" stays.
  pc::ConsoleWrite("abc\b\bX");
  EXPECT_EQ(RowTextTrimmed(2), "    aXc");
  pc::ConsoleWrite("\rY");
  EXPECT_EQ(RowTextTrimmed(2), "Y   aXc");
  pc::ConsoleWrite("\b\b\b");
  EXPECT_EQ(Cursor().column, 1) << "no backspace past the first column";
  pc::script::ClearSpeaker();
  pc::ConsoleWrite("\a");
  EXPECT_EQ(Cursor().column, 1);
  EXPECT_EQ(RowTextTrimmed(2), "Y   aXc");
  using E = pc::script::SpeakerEvent;
  // The bell is played as a tone, a wait and a switch-off, in that order; it writes no cell and
  // leaves the cursor where it was.
  EXPECT_EQ(pc::script::Speaker(), (std::vector<E>{{E::Tone, 800}, {E::Wait, 100}, {E::Off, 0}}));
}

TEST_F(Core, ClearToEolBlanksTheRestOfTheRowInTheCurrentColour) {
  pc::ConsoleGotoXY(1, 5);
  pc::ConsoleWrite(std::string(80, '#'));
  pc::ConsoleGotoXY(1, 6);
  pc::ConsoleWrite("next row");
  pc::ConsoleTextColour(2);
  pc::ConsoleTextBackground(3);
  pc::ConsoleGotoXY(10, 5);
  pc::ConsoleClearToEol();
  EXPECT_EQ(RowTextTrimmed(5), std::string(9, '#'));
  EXPECT_TRUE(pc::script::AllAttrs(1, 5, 9, 0x07));
  // The cursor's own cell is cleared too: columns 10 to 80 are 71 cells. In column 80 exactly one
  // cell is left to clear, as the end of the test checks.
  EXPECT_TRUE(pc::script::AllAttrs(10, 5, 71, 0x32));
  EXPECT_EQ(RowTextTrimmed(6), "next row");
  EXPECT_EQ(Cursor().column, 10);
  EXPECT_EQ(Cursor().row, 5);
  pc::ConsoleGotoXY(80, 6);
  pc::ConsoleClearToEol();
  EXPECT_EQ(RowTextTrimmed(6), "next row");
  EXPECT_TRUE(pc::script::AllAttrs(80, 6, 1, 0x32));
}

// The steps build on each other. Colour values from 16 up set the blink bit 0x80, so 28 is blink
// plus 12 and gives 0x9C over background 1. A new background keeps the blink bit, as 0x8F becoming
// 0x9F shows, while a colour below 16 clears it.
TEST_F(Core, TextColourAndBackgroundMakeTheAttribute) {
  struct Case {
    int background;  // -1: leave as it is
    int colour;
    std::uint8_t attr;
  } steps[] = {
      {-1, 7, 0x07}, {-1, 15, 0x0F}, {-1, 16, 0x80}, {-1, 20, 0x84}, {-1, 31, 0x8F}, {1, -1, 0x9F},
      {-1, 4, 0x14}, {-1, 28, 0x9C}, {2, -1, 0xAC},  {7, 0, 0x70},   {0, 23, 0x87},
  };
  for (const Case& s : steps) {
    if (s.background >= 0) pc::ConsoleTextBackground(static_cast<std::uint8_t>(s.background));
    if (s.colour >= 0) pc::ConsoleTextColour(static_cast<std::uint8_t>(s.colour));
    EXPECT_EQ(pc::Screen().textAttr, s.attr) << s.background << " " << s.colour;
  }
  pc::ConsoleTextColour(20);
  pc::ConsoleTextBackground(0);
  pc::ConsoleGotoXY(1, 1);
  pc::ConsoleWrite("blink");
  EXPECT_TRUE(pc::script::AllAttrs(1, 1, 5, 0x84));
  // Changing the colours affects only later writes: the 75 cells after "blink" keep the attribute
  // they had.
  EXPECT_TRUE(pc::script::AllAttrs(6, 1, 75, 0x07));
}

TEST_F(Core, GotoXYOutsideTheScreenIsIgnored) {
  struct Case {
    int column, row;
    bool moves;
  } cases[] = {{1, 1, true},   {80, 25, true},  {40, 12, true}, {0, 1, false},
               {81, 1, false}, {1, 0, false},   {1, 26, false}, {-1, 5, false},
               {5, -1, false}, {256, 1, false}, {1, 256, false}};
  for (const Case& c : cases) {
    // Starts each case from a known place, so an ignored move shows as 33,11 and not as whatever
    // the previous case left.
    pc::ConsoleGotoXY(33, 11);
    pc::ConsoleGotoXY(c.column, c.row);
    EXPECT_EQ(pc::ConsoleWhereX(), c.moves ? c.column : 33) << c.column << "," << c.row;
    EXPECT_EQ(pc::ConsoleWhereY(), c.moves ? c.row : 11) << c.column << "," << c.row;
  }
  pc::script::Settings settings;
  // The row limit follows the height of the screen: 50 is accepted here although 26 was refused on
  // 25 rows.
  settings.rows = 50;
  pc::script::Reset(settings);
  pc::ConsoleGotoXY(1, 50);
  EXPECT_EQ(pc::ConsoleWhereY(), 50);
  pc::ConsoleGotoXY(1, 51);
  EXPECT_EQ(pc::ConsoleWhereY(), 50);
}

// The attribute 0x17 is background 1 with the default colour 7, and it must reach all the cells,
// including those that were never written.
TEST_F(Core, ClearScreenFillsWithTheCurrentColourAndHomesTheCursor) {
  pc::ConsoleGotoXY(1, 1);
  pc::ConsoleWrite("text");
  pc::ConsoleTextBackground(1);
  pc::ConsoleGotoXY(30, 20);
  pc::ConsoleClearScreen();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(RowTextTrimmed(r), "") << r;
    EXPECT_TRUE(pc::script::AllAttrs(1, r, 80, 0x17)) << r;
  }
  EXPECT_EQ(Cursor().column, 1);
  EXPECT_EQ(Cursor().row, 1);
}

}  // namespace
