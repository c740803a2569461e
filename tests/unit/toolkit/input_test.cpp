#include "toolkit/input.h"

#include <gtest/gtest.h>

#include "toolkit/cursor.h"
#include "toolkit/video.h"
#include "toolkit_fixture.h"

namespace {

using namespace tk;
using Event = ps::SpeakerEvent;

const std::string kInvalid = "Invalid number - press any key to resume";
std::string RangeMessage(const char* low, const char* high) {
  return std::string("Error: value must be in the range ") + low + " to " + high +
         " - press any key to resume";
}
const char kFill = '\xFA';
const Input kEnter = T("\r"), kEsc = T("\x1B");

// One number entry, unframed and without a prompt, so the field starts at the column given.
struct Entry {
  const char* name;
  std::int16_t value, minimum, maximum;
  std::uint8_t width;
  std::vector<Input> keys;
  std::int16_t result;
  std::uint8_t lastKey = KeyEnter;
  bool leftEmpty = false;
  std::vector<std::string> popups = {};  // messages shown, in order
  int beeps = -1;                        // -1: as many as pop-ups
  void (*setup)() = nullptr;
  std::uint8_t row = 5;
  std::string field = "";  // the field after the entry, fill characters left out; "" = skip
};

void NoEmptyEnd() { EmptyEndsEntry = false; }
void ZeroShown() { BlankZero = false; }
void EscKept() { EscEndsField = false; }
void UpEnds() { EndKeys.Add(KeyUp); }

constexpr std::uint8_t kColumn = 10;

void RunEntry(const Entry& e, std::int16_t& value, ps::Settings settings = WithMouse()) {
  Boot(settings);
  if (e.setup) e.setup();
  RecordKeys();
  Push(e.keys);
  value = e.value;
  ps::Run([&] { EnterNumber(kColumn, e.row, e.width, "", 0, value, e.minimum, e.maximum); });
}

std::string FieldShown(int row, int width) {
  std::string s = ps::TextAt(kColumn, row, width);
  while (!s.empty() && s.back() == kFill) s.pop_back();
  return s;
}

TEST(EnterNumber, Entries) {
  const Input altD = S(kScanAltD), home = S(kScanHome), ins = S(kScanIns);
  const Entry entries[] = {
      {"maximum 0 means 32767", 5, 1, 0, 6, {altD, T("32767"), kEnter}, 32767},
      {"maximum 0 in the range message",
       5,
       1,
       0,
       6,
       {altD, T("32768"), kEnter, T("x"), altD, T("7"), kEnter},
       7,
       KeyEnter,
       false,
       {RangeMessage("1", "32767")}},
      {"minimum equal to maximum falls to -32768",
       3,
       10,
       10,
       6,
       {altD, T("11"), kEnter, T("x"), altD, T("-32768"), kEnter},
       -32768,
       KeyEnter,
       false,
       {RangeMessage("-32768", "10")}},
      {"start value outside the range becomes the minimum", 20, 5, 9, 6, {kEnter}, 5},
      {"even when the entry is left with Esc", 20, 5, 9, 6, {T("7"), kEsc}, 5, KeyEsc},
      {"blank zero, empty ends the entry",
       0,
       -5,
       5,
       6,
       {kEnter},
       0,
       KeyEnter,
       true,
       {},
       0,
       nullptr,
       5,
       ""},
      {"zero shown when BlankZero is off",
       0,
       -5,
       5,
       6,
       {kEnter},
       0,
       KeyEnter,
       false,
       {},
       0,
       ZeroShown,
       5,
       "0"},
      {"empty field is invalid when it does not end the entry",
       0,
       -5,
       5,
       6,
       {kEnter, T("x"), T("4"), kEnter},
       4,
       KeyEnter,
       false,
       {kInvalid},
       -1,
       NoEmptyEnd},
      {"start text cut to the width",
       100,
       0,
       0,
       2,
       {kEnter},
       10,
       KeyEnter,
       false,
       {},
       0,
       nullptr,
       5,
       "10"},
      {"overwrite on a full field", 15, 0, 0, 2, {T("3"), kEnter}, 13},
      {"after a short text", 7, 0, 0, 2, {T("3"), kEnter}, 73},
      {"lone plus",
       1,
       -9,
       9,
       6,
       {altD, T("+"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid}},
      {"lone minus",
       1,
       -9,
       9,
       6,
       {altD, T("-"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid}},
      {"sign after a digit",
       1,
       -9,
       9,
       6,
       {altD, ins, T("-"), home, T("5"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid}},
      {"plus seven",
       1,
       -9,
       9,
       6,
       {altD, T("+7"), kEnter},
       7,
       KeyEnter,
       false,
       {},
       0,
       nullptr,
       5,
       "+7"},
      {"leading zero",
       1,
       -9,
       9,
       6,
       {altD, T("07"), kEnter},
       7,
       KeyEnter,
       false,
       {},
       0,
       nullptr,
       5,
       "07"},
      {"minus zero",
       1,
       -9,
       9,
       6,
       {altD, T("-0"), kEnter},
       0,
       KeyEnter,
       false,
       {},
       0,
       nullptr,
       5,
       "-0"},
      {"overwrite: sign replaces the first digit", 42, -99, 99, 4, {home, T("-"), kEnter}, -2},
      {"insert: sign goes in front", 42, -99, 99, 4, {ins, home, T("-"), kEnter}, -42},
      {"insert: sign dropped on a full field",
       42,
       -99,
       99,
       2,
       {ins, home, T("-"), kEnter},
       42,
       KeyEnter,
       false,
       {},
       0},
      {"sign refused after the first place",
       42,
       -99,
       99,
       4,
       {T("-"), kEnter},
       42,
       KeyEnter,
       false,
       {},
       1},
      {"letters refused, control characters ignored",
       42,
       -99,
       99,
       4,
       {T("a\x01"), kEnter},
       42,
       KeyEnter,
       false,
       {},
       1},
      {"range message for the full range",
       0,
       -32768,
       32767,
       6,
       {T("40000"), kEnter, T("x"), S(kScanAltD), kEnter},
       0,
       KeyEnter,
       true,
       {RangeMessage("-32768", "32767")}},
      {"Esc after a pop-up puts back 0 despite BlankZero",
       0,
       -5,
       5,
       6,
       {T("9"), kEnter, kEsc, kEnter},
       0,
       KeyEnter,
       false,
       {RangeMessage("-5", "5")},
       -1,
       nullptr,
       5,
       "0"},
      {"a key other than Esc keeps the typed text",
       3,
       1,
       15,
       6,
       {altD, T("16"), kEnter, T("x"), T("\b"), kEnter},
       1,
       KeyEnter,
       false,
       {RangeMessage("1", "15")}},
      {"Esc ends the entry and shows the old value",
       3,
       1,
       15,
       6,
       {T("9"), kEsc},
       3,
       KeyEsc,
       false,
       {},
       0,
       nullptr,
       5,
       "3"},
      {"Esc refused when it does not end fields",
       3,
       1,
       15,
       6,
       {kEsc, kEnter},
       3,
       KeyEnter,
       false,
       {},
       1,
       EscKept},
      {"left button takes the text", 3, 1, 99, 6, {T("5"), M(0, 0, 1)}, 35, MouseLeftButton},
      {"right button leaves the text",
       3,
       1,
       99,
       6,
       {T("5"), M(0, 0, 2)},
       3,
       MouseRightButton,
       false,
       {},
       0,
       nullptr,
       5,
       "3"},
      {"right button refused like Esc",
       3,
       1,
       99,
       6,
       {T("5"), M(0, 0, 2), M(0, 0, 0), kEnter},
       35,
       KeyEnter,
       false,
       {},
       1,
       EscKept},
      {"an ordinary character with an end key's code",
       3,
       1,
       99,
       6,
       {T("5\xC8")},
       35,
       200,
       false,
       {},
       0,
       UpEnds},
      {"the extended key of that code",
       3,
       1,
       99,
       6,
       {T("5"), S(kScanUp)},
       35,
       200,
       false,
       {},
       0,
       UpEnds},
      {"beyond 32 bits",
       1,
       -9,
       9,
       12,
       {altD, T("2147483648"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid}},
      {"far beyond 32 bits",
       1,
       -9,
       9,
       12,
       {altD, T("99999999999"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid}},
      {"below 32 bits",
       1,
       -9,
       9,
       12,
       {altD, T("-2147483649"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid}},
      {"largest 32-bit number is out of range",
       1,
       -9,
       9,
       12,
       {altD, T("2147483647"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {RangeMessage("-9", "9")}},
      {"smallest 32-bit number is out of range",
       1,
       -9,
       9,
       12,
       {altD, T("-2147483648"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {RangeMessage("-9", "9")}},
      {"pop-up above a field on the last row",
       1,
       -9,
       9,
       6,
       {altD, T("+"), kEnter, kEsc, kEnter},
       1,
       KeyEnter,
       false,
       {kInvalid},
       -1,
       nullptr,
       25},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    std::int16_t value = 0;
    RunEntry(e, value);
    EXPECT_EQ(value, e.result);
    EXPECT_EQ(LastFieldKey, e.lastKey);
    EXPECT_EQ(FieldLeftEmpty, e.leftEmpty);
    EXPECT_EQ(ps::PendingInput(), 0u);
    int popupRow = e.row == 25 ? 24 : e.row + 1;
    std::vector<Shown> expected;
    for (const std::string& m : e.popups)
      expected.push_back({static_cast<int>((80 - m.size()) / 2) + 1, m});
    EXPECT_EQ(LinesSeen(popupRow), expected);
    for (const Snapshot& s : snapshots) {
      if (s.Row(popupRow).empty()) continue;
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.At(c, popupRow).attr, 0x0C) << c;
    }
    EXPECT_EQ(ps::RowTextTrimmed(popupRow), "");  // the pop-up is gone again
    int beeps = e.beeps < 0 ? static_cast<int>(e.popups.size()) : e.beeps;
    EXPECT_EQ(CountTones(500), beeps);
    if (!e.field.empty() || e.leftEmpty) {
      EXPECT_EQ(FieldShown(e.row, e.width), e.field);
    } else {
      EXPECT_EQ(FieldShown(e.row, e.width), LongToText(e.result).view());
    }
    EXPECT_TRUE(ps::AllAttrs(kColumn, e.row, e.width, 0x70));
  }
}

TEST(EnterNumber, RangeMessageLengthsAndColumns) {
  struct Case {
    std::int16_t minimum, maximum;
    std::size_t length;
    int column;
  } cases[] = {{-32768, 32767, 75, 3}, {1, 15, 67, 7}};
  for (const Case& c : cases) {
    Boot();
    RecordKeys();
    Push({T("x")});
    std::uint8_t key = 0;
    ps::Run([&] { key = RangeErrorPopup(12, LongToText(c.minimum), LongToText(c.maximum)); });
    EXPECT_EQ(key, 'x');
    auto seen = LinesSeen(12);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text.size(), c.length);
    EXPECT_EQ(seen[0].column, c.column);
    EXPECT_EQ(snapshots[0].tones, 3u);  // the beep comes before the message waits
    EXPECT_EQ(ps::Speaker(),
              (std::vector<Event>{{Event::Tone, 500}, {Event::Wait, 50}, {Event::Off, 0}}));
  }
  Boot();
  RecordKeys();
  Push({T("x")});
  ps::Run([] { InvalidNumberPopup(3); });
  ASSERT_EQ(LinesSeen(3).size(), 1u);
  EXPECT_EQ(LinesSeen(3)[0].column, 21);
}

TEST(EnterNumber, ErrorColoursOnAMonochromeScreen) {
  ps::Settings s;
  s.videoMode = 7;
  Boot(s);
  RecordKeys();
  Push({T("x")});
  ps::Run([] { InvalidNumberPopup(3); });
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].At(40, 3).attr, 0x0F);
}

TEST(EnterNumber, PopupRowFor) {
  struct Case {
    std::uint8_t popupRow, row, result;
  } cases[] = {{0, 5, 6}, {0, 1, 2},    {0, 24, 25}, {0, 25, 24},
               {3, 5, 3}, {25, 25, 25}, {26, 25, 24}};
  Boot();
  for (const Case& c : cases) {
    PopupRow = c.popupRow;
    EXPECT_EQ(PopupRowFor(c.row), c.result) << int(c.popupRow) << "," << int(c.row);
  }
}

TEST(EnterNumber, CursorPlaces) {
  const Input home = S(kScanHome), end = S(kScanEnd), right = S(kScanRight), left = S(kScanLeft);
  struct Case {
    const char* name;
    std::int16_t value;
    std::uint8_t width;
    std::vector<Input> keys;  // the last key is Enter; the cursor is read when it arrives
    int column;
  } cases[] = {
      {"on the last character of a full field", 15, 2, {kEnter}, 11},
      {"after a short text", 7, 2, {kEnter}, 11},
      {"empty field", 0, 4, {kEnter}, 10},
      {"End on a full field", 123, 3, {home, end, kEnter}, 12},
      {"End after a short text", 12, 5, {home, end, kEnter}, 12},
      {"Right stops after the text", 12, 5, {home, right, right, right, right, kEnter}, 12},
      {"Right stops on the last place", 1234, 4, {home, right, right, right, right, kEnter}, 13},
      {"Left stops on the first place", 12, 5, {left, left, left, left, kEnter}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Entry e{c.name, c.value, -32768, 32767, c.width, c.keys, c.value};
    std::int16_t value;
    RunEntry(e, value);
    ASSERT_FALSE(snapshots.empty());
    EXPECT_EQ(snapshots.back().cursor.column, c.column);
    EXPECT_EQ(snapshots.back().cursor.row, 5);
    EXPECT_EQ(snapshots.back().cursor.start, 6);  // the overwrite cursor
    EXPECT_EQ(snapshots.back().cursor.end, 7);
  }
}

TEST(LayoutField, PromptsAndFrames) {
  struct Case {
    const char* name;
    std::uint8_t column, row, frame;
    const char* prompt;
    std::uint8_t width;
    int fieldColumn, fieldRow;
    int promptColumn, promptRow;  // 0: no prompt written
    const char* promptText;
    int frameLeft, frameRight;  // 0: no frame
  } cases[] = {
      {"above", 10, 5, 1, "^Name", 6, 11, 5, 11, 4, "Name", 10, 17},
      {"below, ending in the last inner column", 10, 5, 1, "_Name", 6, 11, 5, 13, 6, "Name", 10,
       17},
      {"above, longer than the field", 10, 5, 2, "^Longer prompt", 4, 11, 5, 11, 4, "Longer prompt",
       10, 24},
      {"one-character caret stands beside", 10, 5, 1, "^", 6, 12, 5, 11, 5, "^", 10, 18},
      {"beside, framed", 10, 5, 1, "Value:", 6, 17, 5, 11, 5, "Value:", 10, 23},
      {"beside, not framed", 10, 5, 0, "Value:", 6, 16, 5, 10, 5, "Value:", 0, 0},
      {"caret without a frame stays in the prompt", 10, 5, 0, "^Name", 6, 15, 5, 10, 5, "^Name", 0,
       0},
      {"framed, pushed left from the right edge", 75, 5, 1, "^Name", 6, 74, 5, 74, 4, "Name", 73,
       80},
      {"not framed, pushed left", 78, 5, 0, "", 6, 74, 5, 0, 0, "", 0, 0},
      {"framed on the first row moves to row 2", 10, 1, 1, "^Name", 6, 11, 2, 11, 1, "Name", 10,
       17},
      {"row 0 and column 0", 0, 0, 0, "Go", 6, 4, 2, 2, 2, "Go", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    std::uint8_t column = c.column, row = c.row;
    LayoutField(column, row, c.frame, c.prompt, c.width);
    EXPECT_EQ(column, c.fieldColumn);
    EXPECT_EQ(row, c.fieldRow);
    if (c.promptColumn != 0) {
      std::string text(c.promptText);
      EXPECT_EQ(ps::TextAt(c.promptColumn, c.promptRow, static_cast<int>(text.size())), text);
      EXPECT_TRUE(ps::AllAttrs(c.promptColumn, c.promptRow, static_cast<int>(text.size()), 0x0F));
    }
    if (c.frameLeft != 0) {
      char tl = c.frame == 2 ? '\xC9' : '\xDA', br = c.frame == 2 ? '\xBC' : '\xD9';
      EXPECT_EQ(ps::CellAt(c.frameLeft, c.fieldRow - 1).ch, static_cast<std::uint8_t>(tl));
      EXPECT_EQ(ps::CellAt(c.frameRight, c.fieldRow + 1).ch, static_cast<std::uint8_t>(br));
      EXPECT_EQ(ps::CellAt(c.frameRight + 1, c.fieldRow + 1).ch, ' ');
    } else {
      EXPECT_EQ(ps::RowTextTrimmed(c.fieldRow - 1), "");
    }
  }
}

TEST(EnterNumber, FramedFieldWithPromptAbove) {
  Boot();
  Push({T("4"), kEnter});
  std::int16_t value = 2;
  ps::Run([&] { EnterNumber(10, 5, 3, "^Cost", 1, value, 0, 99); });
  EXPECT_EQ(value, 24);
  EXPECT_EQ(ps::TextAt(10, 4, 6),
            "\xDA"
            "Cost\xBF");
  EXPECT_EQ(ps::TextAt(10, 5, 6),
            "\xB3"
            "24\xFA \xB3");
  EXPECT_EQ(ps::TextAt(10, 6, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
}

// One EditField at column 10, row 5, black on light grey.
struct Edit {
  const char* name;
  std::uint8_t kind, width;
  const char* start;
  std::vector<Input> keys;
  const char* text;
  std::uint8_t lastKey = KeyEnter;
  int beeps = 0;
  void (*setup)() = nullptr;
  const char* shown = nullptr;  // the field's cells afterwards; nullptr: the text, then fill
};

void ClearFirst() { ClearOnFirstKey = true; }
void RightAlign() { RightAlignNumbers = true; }
void AtStart() { CursorAtFieldStart = true; }
void InsertAtStart() {
  CursorAtFieldStart = true;
  StartInInsert = true;
}
void StartInsert() { StartInInsert = true; }

TEST(EditField, KeysAndKinds) {
  const Input home = S(kScanHome), end = S(kScanEnd), del = S(kScanDel), ins = S(kScanIns),
              left = S(kScanLeft), altD = S(kScanAltD), bs = T("\b");
  const Edit edits[] = {
      {"text takes every character from 32 on",
       FieldText,
       10,
       "",
       {T("aZ5.+ ~\x7F\xFF"), kEnter},
       "aZ5.+ ~\x7F\xFF"},
      {"upper turns letters into capitals", FieldUpper, 10, "", {T("abC1!"), kEnter}, "ABC1!"},
      {"yes/no ends on Y", FieldYesNo, 4, "", {T("xay")}, "Y", 'Y', 2},
      {"yes/no takes n as N", FieldYesNo, 4, "", {T("n")}, "N", 'N'},
      {"yes/no ignores Ins", FieldYesNo, 4, "", {ins, T("Y")}, "Y", 'Y'},
      {"letters", FieldLetters, 10, "", {T("ab 1Z\xE9-"), kEnter}, "ab Z\xE9", KeyEnter, 2},
      {"integer: sign only on the first place",
       FieldInteger,
       6,
       "",
       {T("1+2-."), kEnter},
       "12",
       KeyEnter,
       3},
      {"signed", FieldSigned, 6, "", {T("-12"), kEnter}, "-12"},
      {"decimal: one point", FieldDecimal, 8, "", {T("-1.5.2"), kEnter}, "-1.52", KeyEnter, 1},
      {"digits only", FieldDigits, 6, "", {T("-12a"), kEnter}, "12", KeyEnter, 2},
      {"masked",
       FieldMasked,
       6,
       "",
       {T("abc"), kEnter},
       "abc",
       KeyEnter,
       0,
       nullptr,
       "\x0F\x0F\x0F\xFA\xFA\xFA"},
      {"unknown kind takes nothing", 9, 6, "", {T("a1"), kEnter}, "", KeyEnter, 2},
      {"backspace and delete",
       FieldText,
       6,
       "abcd",
       {bs, home, del, end, del, home, bs, kEnter},
       "bc"},
      {"Alt-D empties the field", FieldText, 6, "abcd", {altD, T("x"), kEnter}, "x"},
      {"unknown extended key beeps", FieldText, 6, "ab", {S(0x3B), kEnter}, "ab", KeyEnter, 1},
      {"mouse up and down do nothing",
       FieldText,
       6,
       "ab",
       {M(0, -2), M(0, 0), M(0, 3), M(0, 0), kEnter},
       "ab"},
      {"mouse left and right move the cursor",
       FieldText,
       6,
       "abc",
       {M(-2, 0), M(0, 0), T("X"), M(3, 0), M(0, 0), T("Y"), kEnter},
       "abXY"},
      {"Esc keeps the text and shows it",
       FieldInteger,
       6,
       "42",
       {T("9"), kEsc},
       "42",
       KeyEsc,
       0,
       nullptr,
       "42\xFA\xFA\xFA\xFA"},
      {"Esc as an end key keeps the text",
       FieldInteger,
       6,
       "42",
       {T("9"), kEsc},
       "42",
       KeyEsc,
       0,
       [] { EndKeys.Add(KeyEsc); }},
      {"start text cut to the width", FieldText, 3, "abcdef", {kEnter}, "abc"},
      {"clear on the first key",
       FieldText,
       6,
       "123",
       {T("9"), kEnter},
       "9",
       KeyEnter,
       0,
       ClearFirst},
      {"N goes in without clearing",
       FieldText,
       6,
       "abc",
       {T("N"), kEnter},
       "abcN",
       KeyEnter,
       0,
       ClearFirst},
      {"no clearing after another key",
       FieldText,
       6,
       "123",
       {left, T("9"), kEnter},
       "129",
       KeyEnter,
       0,
       ClearFirst},
      {"right-aligned number",
       FieldInteger,
       6,
       "42",
       {kEnter},
       "42",
       KeyEnter,
       0,
       RightAlign,
       "\xFA\xFA\xFA\xFA"
       "42"},
      {"text stays left with right alignment",
       FieldText,
       6,
       "42",
       {kEnter},
       "42",
       KeyEnter,
       0,
       RightAlign},
      {"cursor at the start overwrites",
       FieldText,
       6,
       "42",
       {T("7"), kEnter},
       "72",
       KeyEnter,
       0,
       AtStart},
      {"insert at the start",
       FieldText,
       6,
       "42",
       {T("7"), kEnter},
       "742",
       KeyEnter,
       0,
       InsertAtStart},
      {"insert into a full field is dropped",
       FieldText,
       3,
       "abc",
       {T("d"), kEnter},
       "abc",
       KeyEnter,
       0,
       StartInsert},
      {"Ins switches to overwrite",
       FieldText,
       6,
       "abc",
       {home, ins, T("X"), kEnter},
       "Xbc",
       KeyEnter,
       0,
       StartInsert},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Boot(WithMouse());
    if (e.setup) e.setup();
    Push(e.keys);
    Text<80> text(e.start);
    ps::Run([&] { EditField(10, 5, e.width, 0, 7, e.kind, text); });
    EXPECT_EQ(text.view(), e.text);
    EXPECT_EQ(LastFieldKey, e.lastKey);
    EXPECT_EQ(CountTones(500), e.beeps);
    EXPECT_EQ(ps::PendingInput(), 0u);
    std::string shown = e.shown ? e.shown : std::string(e.text);
    while (shown.size() < e.width) shown.push_back(kFill);
    EXPECT_EQ(ps::TextAt(10, 5, e.width), shown);
    EXPECT_TRUE(ps::AllAttrs(10, 5, e.width, 0x70));
    EXPECT_EQ(ps::CellAt(10 + e.width, 5).ch, ' ');
  }
}

TEST(EditField, OwnsTheCursorOnlyWhileEditing) {
  Boot();
  RecordKeys();
  MoveCursor(3, 20);
  SetCursorShape(0, 0);
  Push({T("1"), S(kScanIns), T("2"), kEnter});
  Text<80> text("");
  ps::Run([&] { EditField(10, 5, 6, 0, 7, FieldText, text); });
  ASSERT_EQ(snapshots.size(), 4u);
  EXPECT_EQ(snapshots[0].cursor.column, 10);
  EXPECT_EQ(snapshots[0].cursor.row, 5);
  EXPECT_FALSE(snapshots[0].cursor.hidden);
  EXPECT_EQ(snapshots[0].cursor.start, 6);  // overwrite
  EXPECT_EQ(snapshots[1].cursor.column, 11);
  EXPECT_EQ(snapshots[2].cursor.start, 4);  // insert
  EXPECT_EQ(snapshots[3].cursor.column, 12);
  EXPECT_EQ(text.view(), "12");
  EXPECT_EQ(ps::Cursor().column, 3);
  EXPECT_EQ(ps::Cursor().row, 20);
  EXPECT_TRUE(ps::Cursor().hidden);
  EXPECT_FALSE(FieldLeftEmpty);
}

TEST(EditField, PlacementCorrections) {
  struct Case {
    std::uint8_t column, row, width;
    int drawnColumn, drawnRow;
  } cases[] = {{200, 5, 4, 1, 5},
               {175, 5, 4, 1, 5},
               {78, 5, 6, 75, 5},
               {10, 240, 4, 10, 1},
               {10, 229, 4, 10, 229}};
  for (const Case& c : cases) {
    ps::Settings s;
    s.rows = 250;
    Boot(s);
    Push({kEnter});
    Text<80> text("ab");
    ps::Run([&] { EditField(c.column, c.row, c.width, 0, 7, FieldText, text); });
    std::string shown = "ab" + Repeat(c.width - 2, kFill);
    EXPECT_EQ(ps::TextAt(c.drawnColumn, c.drawnRow, c.width), shown)
        << int(c.column) << "," << int(c.row);
  }
}

TEST(EditField, BeepFollowsBeepOnError) {
  for (bool on : {true, false}) {
    Boot();
    BeepOnError = on;
    Push({T("x"), kEnter});
    Text<80> text("");
    ps::Run([&] { EditField(10, 5, 6, 0, 7, FieldDigits, text); });
    if (on) {
      EXPECT_EQ(ps::Speaker(),
                (std::vector<Event>{{Event::Tone, 500}, {Event::Wait, 50}, {Event::Off, 0}}));
    } else {
      EXPECT_TRUE(ps::Speaker().empty());
    }
  }
}

}  // namespace
