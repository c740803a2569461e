// The field editor and number entry: keys and kinds, entries with their pop-ups, layouts of
// prompts and frames, cursor places and placement corrections.
#include "toolkit/input.h"

#include <gtest/gtest.h>

#include "toolkit/cursor.h"
#include "toolkit/video.h"
#include "toolkit_fixture.h"

namespace {

using namespace tk;
using Event = ps::SpeakerEvent;

// Must equal the toolkit's message letter for letter, since the lines read from the screen are
// compared with it. Its 40 characters centre at column (80 - 40) / 2 + 1 = 21.
const std::string kInvalid = "Invalid number - press any key to resume";
// Takes the bounds as text, so a table row names the bound the user is shown and not the one
// passed in: a maximum of 0 appears as "32767". The fixed words take 64 characters; the bounds
// come on top.
std::string RangeMessage(const char* low, const char* high) {
  return std::string("Error: value must be in the range ") + low + " to " + high +
         " - press any key to resume";
}
// The character in the unused places of a field. FieldShown cuts it off the end, so a text
// expected there must not end with it.
const char kFill = '\xFA';
const Input kEnter = T("\r"), kEsc = T("\x1B");

// One number entry, unframed and without a prompt, so the field starts at the column given.
struct Entry {
  const char* name;
  // The range as the caller passes it. EnterNumber reads some values specially: a maximum of 0
  // stands for 32767, and a minimum equal to the maximum for -32768.
  std::int16_t value, minimum, maximum;
  std::uint8_t width;
  std::vector<Input> keys;
  // What the caller's variable holds afterwards, also when the entry is left with Esc or the right
  // button; then it is the start value, already corrected to the range.
  std::int16_t result;
  std::uint8_t lastKey = KeyEnter;
  bool leftEmpty = false;
  std::vector<std::string> popups = {};  // messages shown, in order
  int beeps = -1;                        // -1: as many as pop-ups
  // Called by RunEntry between Boot and the first key. A plain function pointer, so a setup can
  // only change the toolkit's global settings.
  void (*setup)() = nullptr;
  std::uint8_t row = 5;
  std::string field = "";  // the field after the entry, fill characters left out; "" = skip
};

// Each of these turns one global setting away from what the other rows rely on: an empty field
// ends the entry, 0 is shown as an empty field, Esc is accepted, and Up is no end key.
void NoEmptyEnd() { EmptyEndsEntry = false; }
void ZeroShown() { BlankZero = false; }
void EscKept() { EscEndsField = false; }
void UpEnds() { EndKeys.Add(KeyUp); }

constexpr std::uint8_t kColumn = 10;

// The order matters: the machine is booted first, then the row's setting is changed, then
// recording is switched on, and the keys are queued before EnterNumber asks for the first one. The
// number comes back through the reference, so the caller can check it; this function checks
// nothing itself.
void RunEntry(const Entry& e, std::int16_t& value, ps::Settings settings = WithMouse()) {
  Boot(settings);
  if (e.setup) e.setup();
  RecordKeys();
  Push(e.keys);
  value = e.value;
  ps::Run([&] { EnterNumber(kColumn, e.row, e.width, "", 0, value, e.minimum, e.maximum); });
}

// Reads the field's cells from the screen and drops the fill at the end: "+7" in a field of six is
// read as "+7" and four fills and comes back as "+7". Fill in front of a right-aligned number
// would stay.
std::string FieldShown(int row, int width) {
  std::string s = ps::TextAt(kColumn, row, width);
  while (!s.empty() && s.back() == kFill) s.pop_back();
  return s;
}

// Each row is a whole entry from Boot to the ending key, checked by its number, ending key,
// messages, beeps and the cells left on the screen. A message takes one key for itself: "x" just
// closes it and the typed text stays, while Esc also puts the start value back into the field. So
// with 16 refused by the range 1 to 15, "x", Backspace and Enter give 1.
TEST(EnterNumber, Entries) {
  // Alt-D empties the field; without it typing goes on from the start text. Where it goes depends
  // on the room left: with 15 in a field of two the cursor stands on the 5, and "3" gives 13; with
  // 7 there is a free place, and "3" gives 73. Ins changes from overwriting, the mode an entry
  // starts in, to inserting.
  const Input altD = S(kScanAltD), home = S(kScanHome), ins = S(kScanIns);
  // Text that is no 32-bit number gets the invalid-number message; a readable number outside the
  // range gets the range message. So 40000 and 2147483647 are out of range, but 2147483648 is
  // invalid. A sign is taken on the first place only, yet "5-" can still arise: insert "-", press
  // Home, insert "5"; Enter then refuses it. In insert mode a sign typed into a full field is
  // dropped without a beep, whereas a sign on a later place beeps.
  const Entry entries[] = {
      {.name = "maximum 0 means 32767",
       .value = 5,
       .minimum = 1,
       .maximum = 0,
       .width = 6,
       .keys = {altD, T("32767"), kEnter},
       .result = 32767},
      {.name = "maximum 0 in the range message",
       .value = 5,
       .minimum = 1,
       .maximum = 0,
       .width = 6,
       .keys = {altD, T("32768"), kEnter, T("x"), altD, T("7"), kEnter},
       .result = 7,
       .popups = {RangeMessage("1", "32767")}},
      {.name = "minimum equal to maximum falls to -32768",
       .value = 3,
       .minimum = 10,
       .maximum = 10,
       .width = 6,
       .keys = {altD, T("11"), kEnter, T("x"), altD, T("-32768"), kEnter},
       .result = -32768,
       .popups = {RangeMessage("-32768", "10")}},
      {.name = "start value outside the range becomes the minimum",
       .value = 20,
       .minimum = 5,
       .maximum = 9,
       .width = 6,
       .keys = {kEnter},
       .result = 5},
      {.name = "even when the entry is left with Esc",
       .value = 20,
       .minimum = 5,
       .maximum = 9,
       .width = 6,
       .keys = {T("7"), kEsc},
       .result = 5,
       .lastKey = KeyEsc},
      {.name = "blank zero, empty ends the entry",
       .value = 0,
       .minimum = -5,
       .maximum = 5,
       .width = 6,
       .keys = {kEnter},
       .result = 0,
       .leftEmpty = true,
       .beeps = 0,
       .field = ""},
      {.name = "zero shown when BlankZero is off",
       .value = 0,
       .minimum = -5,
       .maximum = 5,
       .width = 6,
       .keys = {kEnter},
       .result = 0,
       .beeps = 0,
       .setup = ZeroShown,
       .field = "0"},
      {.name = "empty field is invalid when it does not end the entry",
       .value = 0,
       .minimum = -5,
       .maximum = 5,
       .width = 6,
       .keys = {kEnter, T("x"), T("4"), kEnter},
       .result = 4,
       .popups = {kInvalid},
       .setup = NoEmptyEnd},
      {.name = "start text cut to the width",
       .value = 100,
       .minimum = 0,
       .maximum = 0,
       .width = 2,
       .keys = {kEnter},
       .result = 10,
       .beeps = 0,
       .field = "10"},
      {.name = "overwrite on a full field",
       .value = 15,
       .minimum = 0,
       .maximum = 0,
       .width = 2,
       .keys = {T("3"), kEnter},
       .result = 13},
      {.name = "after a short text",
       .value = 7,
       .minimum = 0,
       .maximum = 0,
       .width = 2,
       .keys = {T("3"), kEnter},
       .result = 73},
      {.name = "lone plus",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, T("+"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid}},
      {.name = "lone minus",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, T("-"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid}},
      {.name = "sign after a digit",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, ins, T("-"), home, T("5"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid}},
      {.name = "plus seven",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, T("+7"), kEnter},
       .result = 7,
       .beeps = 0,
       .field = "+7"},
      {.name = "leading zero",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, T("07"), kEnter},
       .result = 7,
       .beeps = 0,
       .field = "07"},
      {.name = "minus zero",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, T("-0"), kEnter},
       .result = 0,
       .beeps = 0,
       .field = "-0"},
      {.name = "overwrite: sign replaces the first digit",
       .value = 42,
       .minimum = -99,
       .maximum = 99,
       .width = 4,
       .keys = {home, T("-"), kEnter},
       .result = -2},
      {.name = "insert: sign goes in front",
       .value = 42,
       .minimum = -99,
       .maximum = 99,
       .width = 4,
       .keys = {ins, home, T("-"), kEnter},
       .result = -42},
      {.name = "insert: sign dropped on a full field",
       .value = 42,
       .minimum = -99,
       .maximum = 99,
       .width = 2,
       .keys = {ins, home, T("-"), kEnter},
       .result = 42,
       .beeps = 0},
      {.name = "sign refused after the first place",
       .value = 42,
       .minimum = -99,
       .maximum = 99,
       .width = 4,
       .keys = {T("-"), kEnter},
       .result = 42,
       .beeps = 1},
      {.name = "letters refused, control characters ignored",
       .value = 42,
       .minimum = -99,
       .maximum = 99,
       .width = 4,
       .keys = {T("a\x01"), kEnter},
       .result = 42,
       .beeps = 1},
      {.name = "range message for the full range",
       .value = 0,
       .minimum = -32768,
       .maximum = 32767,
       .width = 6,
       .keys = {T("40000"), kEnter, T("x"), S(kScanAltD), kEnter},
       .result = 0,
       .leftEmpty = true,
       .popups = {RangeMessage("-32768", "32767")}},
      {.name = "Esc after a pop-up puts back 0 despite BlankZero",
       .value = 0,
       .minimum = -5,
       .maximum = 5,
       .width = 6,
       .keys = {T("9"), kEnter, kEsc, kEnter},
       .result = 0,
       .popups = {RangeMessage("-5", "5")},
       .field = "0"},
      {.name = "a key other than Esc keeps the typed text",
       .value = 3,
       .minimum = 1,
       .maximum = 15,
       .width = 6,
       .keys = {altD, T("16"), kEnter, T("x"), T("\b"), kEnter},
       .result = 1,
       .popups = {RangeMessage("1", "15")}},
      {.name = "Esc ends the entry and shows the old value",
       .value = 3,
       .minimum = 1,
       .maximum = 15,
       .width = 6,
       .keys = {T("9"), kEsc},
       .result = 3,
       .lastKey = KeyEsc,
       .beeps = 0,
       .field = "3"},
      {.name = "Esc refused when it does not end fields",
       .value = 3,
       .minimum = 1,
       .maximum = 15,
       .width = 6,
       .keys = {kEsc, kEnter},
       .result = 3,
       .beeps = 1,
       .setup = EscKept},
      {.name = "left button takes the text",
       .value = 3,
       .minimum = 1,
       .maximum = 99,
       .width = 6,
       .keys = {T("5"), M(0, 0, 1)},
       .result = 35,
       .lastKey = MouseLeftButton},
      {.name = "right button leaves the text",
       .value = 3,
       .minimum = 1,
       .maximum = 99,
       .width = 6,
       .keys = {T("5"), M(0, 0, 2)},
       .result = 3,
       .lastKey = MouseRightButton,
       .beeps = 0,
       .field = "3"},
      {.name = "right button refused like Esc",
       .value = 3,
       .minimum = 1,
       .maximum = 99,
       .width = 6,
       .keys = {T("5"), M(0, 0, 2), M(0, 0, 0), kEnter},
       .result = 35,
       .beeps = 1,
       .setup = EscKept},
      {.name = "an ordinary character with an end key's code",
       .value = 3,
       .minimum = 1,
       .maximum = 99,
       .width = 6,
       .keys = {T("5\xC8")},
       .result = 35,
       .lastKey = 200,
       .beeps = 0,
       .setup = UpEnds},
      {.name = "the extended key of that code",
       .value = 3,
       .minimum = 1,
       .maximum = 99,
       .width = 6,
       .keys = {T("5"), S(kScanUp)},
       .result = 35,
       .lastKey = 200,
       .beeps = 0,
       .setup = UpEnds},
      {.name = "beyond 32 bits",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 12,
       .keys = {altD, T("2147483648"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid}},
      {.name = "far beyond 32 bits",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 12,
       .keys = {altD, T("99999999999"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid}},
      {.name = "below 32 bits",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 12,
       .keys = {altD, T("-2147483649"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid}},
      {.name = "largest 32-bit number is out of range",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 12,
       .keys = {altD, T("2147483647"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {RangeMessage("-9", "9")}},
      {.name = "smallest 32-bit number is out of range",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 12,
       .keys = {altD, T("-2147483648"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {RangeMessage("-9", "9")}},
      {.name = "pop-up above a field on the last row",
       .value = 1,
       .minimum = -9,
       .maximum = 9,
       .width = 6,
       .keys = {altD, T("+"), kEnter, kEsc, kEnter},
       .result = 1,
       .popups = {kInvalid},
       .row = 25},
  };
  // The checks use EXPECT, so one wrong row does not hide the others, and the trace names the row
  // that failed.
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    std::int16_t value = 0;
    RunEntry(e, value);
    EXPECT_EQ(value, e.result);
    EXPECT_EQ(LastFieldKey, e.lastKey);
    EXPECT_EQ(FieldLeftEmpty, e.leftEmpty);
    // Nothing left over means that each message took its key and the entry did not end early. A
    // missing message would let its "x" or Esc go to the field and change what follows.
    EXPECT_EQ(ps::PendingInput(), 0u);
    // The message goes on the line under the field, or above it when the field is on row 25, the
    // last one. This is the place to change if a row of the table sets PopupRow.
    int popupRow = e.row == 25 ? 24 : e.row + 1;
    // Messages are centred by whole-number division: one of 67 characters starts at (80 - 67) / 2
    // + 1 = 7, with the spare column on the right.
    std::vector<Shown> expected;
    for (const std::string& m : e.popups)
      expected.push_back({static_cast<int>((80 - m.size()) / 2) + 1, m});
    EXPECT_EQ(LinesSeen(popupRow), expected);
    for (const Snapshot& s : snapshots) {
      // A snapshot is taken at each wait for a key, so those from ordinary typing have an empty
      // line here and are passed over. In the others all 80 columns must have the error colour,
      // light red on black, not just those under the text.
      if (s.Row(popupRow).empty()) continue;
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.At(c, popupRow).attr, 0x0C) << c;
    }
    EXPECT_EQ(ps::RowTextTrimmed(popupRow), "");  // the pop-up is gone again
    // A message beeps once. Rows with a number of their own are those where a refused key beeps
    // without a message, or where it is stated that nothing does.
    int beeps = e.beeps < 0 ? static_cast<int>(e.popups.size()) : e.beeps;
    EXPECT_EQ(CountTones(500), beeps);
    // Without a field text of its own a row expects the result written as a number, so "left
    // button takes the text" must show "35". An empty text is expected only when leftEmpty is set,
    // because then the result (0) is not what the field shows.
    if (!e.field.empty() || e.leftEmpty) {
      EXPECT_EQ(FieldShown(e.row, e.width), e.field);
    } else {
      EXPECT_EQ(FieldShown(e.row, e.width), LongToText(e.result).view());
    }
    // Black on light grey over the full width, the fill included: an entry must not leave the
    // cells in other colours, for example those of a message.
    EXPECT_TRUE(ps::AllAttrs(kColumn, e.row, e.width, 0x70));
  }
}

// With KeepStartValue a start value outside the range is shown as it is (empty when it is wider
// than the field) and stays, when the field is left as it came or emptied, until a number in the
// range is accepted; what is typed is checked as always.
TEST(EnterNumber, KeepStartValue) {
  const Input altD = S(kScanAltD);
  const std::string range = RangeMessage("1", "15");
  struct Case {
    const char* name;
    std::int16_t value;
    std::vector<Input> keys;
    // Read from the first snapshot, taken before any key has acted, so it shows what EnterNumber
    // made of the start value and not what typing did to it.
    std::string atStart;  // the field at the first key, fill characters left out
    std::int16_t result;
    bool leftEmpty;
    std::vector<std::string> popups;
    bool keep = true;
  };
  // The field is two wide and the range 1 to 15. With "20" the field is full and the cursor stands
  // on the 0: "9" makes it "29", which is refused, and "9" followed by "0" makes it "20" again,
  // which counts as left alone and is kept. 300 does not fit, so the field starts empty and Enter
  // keeps 300. The last row switches the setting off, and the same 20 becomes the minimum 1.
  const Case cases[] = {
      {"shown as it is, kept when left so", 20, {kEnter}, "20", 20, false, {}},
      {"a typed text is checked",
       20,
       {T("9"), kEnter, T("x"), altD, T("7"), kEnter},
       "20",
       7,
       false,
       {range}},
      {"typed back as it came: kept", 20, {T("9"), T("0"), kEnter}, "20", 20, false, {}},
      {"an emptied field keeps it", 20, {altD, kEnter}, "20", 20, true, {}},
      {"Esc on the message puts it back",
       20,
       {T("9"), kEnter, kEsc, kEnter},
       "20",
       20,
       false,
       {range}},
      {"0 as a number", 0, {kEnter}, "0", 0, false, {}},
      {"a negative one", -3, {kEnter}, "-3", -3, false, {}},
      {"wider than the field: empty", 300, {kEnter}, "", 300, true, {}},
      {"the most negative: empty", -32768, {T("5"), kEnter}, "", 5, false, {}},
      {"a value in the range as always", 9, {kEnter}, "9", 9, false, {}},
      {"without it the minimum", 20, {kEnter}, "1", 1, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(WithMouse());
    KeepStartValue = c.keep;
    // With BlankZero on, a start value of 0 would be shown as an empty field, and the row "0 as a
    // number" could not tell a kept 0 from an emptied field.
    BlankZero = false;
    RecordKeys();
    Push(c.keys);
    std::int16_t value = c.value;
    ps::Run([&] { EnterNumber(kColumn, 5, 2, "", 0, value, 1, 15); });
    // An ASSERT, because the next line reads the first snapshot, which does not exist if the entry
    // never waited for a key.
    ASSERT_FALSE(snapshots.empty());
    std::string atStart = snapshots[0].Text(kColumn, 5, 2);
    while (!atStart.empty() && atStart.back() == kFill) atStart.pop_back();
    EXPECT_EQ(atStart, c.atStart);
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(FieldLeftEmpty, c.leftEmpty);
    EXPECT_EQ(ps::PendingInput(), 0u);
    std::vector<Shown> expected;
    for (const std::string& m : c.popups) {
      expected.push_back({static_cast<int>((80 - m.size()) / 2) + 1, m});
    }
    // Row 6 is the line under the field on row 5. Rows without messages expect an empty list, so a
    // start value outside the range must not be complained about when it is left as it came.
    EXPECT_EQ(LinesSeen(6), expected);
  }
}

// Calls the two pop-ups directly, without a field around them, so the row is the one given. The 64
// fixed characters and "-32768" and "32767" make 75, which start at column 3; with "1" and "15"
// there are 67, starting at column 7.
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
    // The count of speaker events at the moment the message waits: tone, wait and off are all done
    // by then, so the sound does not run on until a key is pressed.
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
  // In video mode 7 the message is bright white on black instead of light red. Column 40 lies
  // inside it, since its 40 characters stand in columns 21 to 60.
  EXPECT_EQ(snapshots[0].At(40, 3).attr, 0x0F);
}

TEST(EnterNumber, PopupRowFor) {
  // A popupRow of 0 lets the toolkit choose: the line below the field, or 24 when the field is on
  // 25. A row on the screen is taken as it is, even if it is the field's own (25, 25); 26 lies off
  // the 25 lines and is treated like 0.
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
  // The cursor may stand one place behind the text, but not behind the field. In a field of five
  // at column 10, "12" lets it go as far as column 12; in a field of four, "1234" fills columns 10
  // to 13 and it stops on the 4 at 13.
  const Input home = S(kScanHome), end = S(kScanEnd), right = S(kScanRight), left = S(kScanLeft);
  struct Case {
    const char* name;
    std::int16_t value;
    std::uint8_t width;
    std::vector<Input> keys;  // the last key is Enter; the cursor is read when it arrives
    int column;
  } cases[] = {
      {.name = "on the last character of a full field",
       .value = 15,
       .width = 2,
       .keys = {kEnter},
       .column = 11},
      {.name = "after a short text", .value = 7, .width = 2, .keys = {kEnter}, .column = 11},
      {.name = "empty field", .value = 0, .width = 4, .keys = {kEnter}, .column = 10},
      {.name = "End on a full field",
       .value = 123,
       .width = 3,
       .keys = {home, end, kEnter},
       .column = 12},
      {.name = "End after a short text",
       .value = 12,
       .width = 5,
       .keys = {home, end, kEnter},
       .column = 12},
      {.name = "Right stops after the text",
       .value = 12,
       .width = 5,
       .keys = {home, right, right, right, right, kEnter},
       .column = 12},
      {.name = "Right stops on the last place",
       .value = 1234,
       .width = 4,
       .keys = {home, right, right, right, right, kEnter},
       .column = 13},
      {.name = "Left stops on the first place",
       .value = 12,
       .width = 5,
       .keys = {left, left, left, left, kEnter},
       .column = 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled by position: name, start value, range, width, keys and result. The range is the full
    // 16 bits so that no start value is corrected and no message comes between the keys. The
    // result is there to fill the place; this test looks at the cursor alone.
    Entry e{c.name, c.value, -32768, 32767, c.width, c.keys, c.value};
    std::int16_t value;
    RunEntry(e, value);
    ASSERT_FALSE(snapshots.empty());
    // The last snapshot is the wait in which Enter arrives, so the cursor is seen after all the
    // moves and before the field gives it back.
    EXPECT_EQ(snapshots.back().cursor.column, c.column);
    EXPECT_EQ(snapshots.back().cursor.row, 5);
    EXPECT_EQ(snapshots.back().cursor.start, 6);  // the overwrite cursor
    EXPECT_EQ(snapshots.back().cursor.end, 7);
  }
}

TEST(LayoutField, PromptsAndFrames) {
  struct Case {
    const char* name;
    // The place asked for: the frame's left edge when there is a frame, otherwise the first
    // character of prompt and field. A frame of 0 means none; 2 is the double line.
    std::uint8_t column, row, frame;
    // In a framed field a leading "^" puts the prompt into the top line and "_" into the bottom
    // line, and the mark itself is not shown. A lone "^" is too short to be a mark and is written
    // beside the field, as is "^Name" when there is no frame to hold it.
    const char* prompt;
    std::uint8_t width;
    // Where the field itself begins once prompt and frame have their places. "Value:" beside a
    // framed field at column 10 takes columns 11 to 16, so the field starts at 17, its six places
    // end at 22 and the frame closes at 23.
    int fieldColumn, fieldRow;
    int promptColumn, promptRow;  // 0: no prompt written
    const char* promptText;
    // The inside is as wide as the longer of field and prompt when the prompt is in the frame:
    // "Longer prompt" has 13 characters, so a field of four still gets a frame from 10 to 24. A
    // frame of eight columns asked for at 75 is moved left to 73, to end at 80.
    int frameLeft, frameRight;  // 0: no frame
  } cases[] = {
      {.name = "above",
       .column = 10,
       .row = 5,
       .frame = 1,
       .prompt = "^Name",
       .width = 6,
       .fieldColumn = 11,
       .fieldRow = 5,
       .promptColumn = 11,
       .promptRow = 4,
       .promptText = "Name",
       .frameLeft = 10,
       .frameRight = 17},
      {.name = "below, ending in the last inner column",
       .column = 10,
       .row = 5,
       .frame = 1,
       .prompt = "_Name",
       .width = 6,
       .fieldColumn = 11,
       .fieldRow = 5,
       .promptColumn = 13,
       .promptRow = 6,
       .promptText = "Name",
       .frameLeft = 10,
       .frameRight = 17},
      {.name = "above, longer than the field",
       .column = 10,
       .row = 5,
       .frame = 2,
       .prompt = "^Longer prompt",
       .width = 4,
       .fieldColumn = 11,
       .fieldRow = 5,
       .promptColumn = 11,
       .promptRow = 4,
       .promptText = "Longer prompt",
       .frameLeft = 10,
       .frameRight = 24},
      {.name = "one-character caret stands beside",
       .column = 10,
       .row = 5,
       .frame = 1,
       .prompt = "^",
       .width = 6,
       .fieldColumn = 12,
       .fieldRow = 5,
       .promptColumn = 11,
       .promptRow = 5,
       .promptText = "^",
       .frameLeft = 10,
       .frameRight = 18},
      {.name = "beside, framed",
       .column = 10,
       .row = 5,
       .frame = 1,
       .prompt = "Value:",
       .width = 6,
       .fieldColumn = 17,
       .fieldRow = 5,
       .promptColumn = 11,
       .promptRow = 5,
       .promptText = "Value:",
       .frameLeft = 10,
       .frameRight = 23},
      {.name = "beside, not framed",
       .column = 10,
       .row = 5,
       .frame = 0,
       .prompt = "Value:",
       .width = 6,
       .fieldColumn = 16,
       .fieldRow = 5,
       .promptColumn = 10,
       .promptRow = 5,
       .promptText = "Value:",
       .frameLeft = 0,
       .frameRight = 0},
      {.name = "caret without a frame stays in the prompt",
       .column = 10,
       .row = 5,
       .frame = 0,
       .prompt = "^Name",
       .width = 6,
       .fieldColumn = 15,
       .fieldRow = 5,
       .promptColumn = 10,
       .promptRow = 5,
       .promptText = "^Name",
       .frameLeft = 0,
       .frameRight = 0},
      {.name = "framed, pushed left from the right edge",
       .column = 75,
       .row = 5,
       .frame = 1,
       .prompt = "^Name",
       .width = 6,
       .fieldColumn = 74,
       .fieldRow = 5,
       .promptColumn = 74,
       .promptRow = 4,
       .promptText = "Name",
       .frameLeft = 73,
       .frameRight = 80},
      {.name = "not framed, pushed left",
       .column = 78,
       .row = 5,
       .frame = 0,
       .prompt = "",
       .width = 6,
       .fieldColumn = 74,
       .fieldRow = 5,
       .promptColumn = 0,
       .promptRow = 0,
       .promptText = "",
       .frameLeft = 0,
       .frameRight = 0},
      {.name = "framed on the first row moves to row 2",
       .column = 10,
       .row = 1,
       .frame = 1,
       .prompt = "^Name",
       .width = 6,
       .fieldColumn = 11,
       .fieldRow = 2,
       .promptColumn = 11,
       .promptRow = 1,
       .promptText = "Name",
       .frameLeft = 10,
       .frameRight = 17},
      {.name = "row 0 and column 0",
       .column = 0,
       .row = 0,
       .frame = 0,
       .prompt = "Go",
       .width = 6,
       .fieldColumn = 4,
       .fieldRow = 2,
       .promptColumn = 2,
       .promptRow = 2,
       .promptText = "Go",
       .frameLeft = 0,
       .frameRight = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    // Copies, because LayoutField takes the place asked for and writes the field's place back into
    // the same two variables.
    std::uint8_t column = c.column, row = c.row;
    LayoutField(column, row, c.frame, c.prompt, c.width);
    EXPECT_EQ(column, c.fieldColumn);
    EXPECT_EQ(row, c.fieldRow);
    if (c.promptColumn != 0) {
      std::string text(c.promptText);
      EXPECT_EQ(ps::TextAt(c.promptColumn, c.promptRow, static_cast<int>(text.size())), text);
      // Bright white on black, for the prompt's own characters only; the frame's line on either
      // side of it is not looked at.
      EXPECT_TRUE(ps::AllAttrs(c.promptColumn, c.promptRow, static_cast<int>(text.size()), 0x0F));
    }
    if (c.frameLeft != 0) {
      // The top left and bottom right corners, double or single line, are enough to fix the
      // frame's size and kind. The casts below are needed where char is signed: '\xDA' would be
      // -38 there and not equal the cell's 218.
      char tl = c.frame == 2 ? '\xC9' : '\xDA', br = c.frame == 2 ? '\xBC' : '\xD9';
      EXPECT_EQ(ps::CellAt(c.frameLeft, c.fieldRow - 1).ch, static_cast<std::uint8_t>(tl));
      EXPECT_EQ(ps::CellAt(c.frameRight, c.fieldRow + 1).ch, static_cast<std::uint8_t>(br));
      EXPECT_EQ(ps::CellAt(c.frameRight + 1, c.fieldRow + 1).ch, ' ');
    } else {
      // Without a frame the line above the field must stay empty, which also shows that a "^"
      // prompt was not put there.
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
  // The literal is in two pieces because a hex escape takes as many hex digits as follow:
  // "\xDACost" would read the C as part of the number. The same holds for "\xB3" before "24"
  // below. The four letters fill the inside from corner to corner, so none of the line is left in
  // this row.
  EXPECT_EQ(ps::TextAt(10, 4, 6),
            "\xDA"
            "Cost\xBF");
  // The field has three places, "24" and one fill, but the prompt above needs four, so the inside
  // has a blank column before the right edge. The start value 2 was followed by the typed 4.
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
  // For a yes/no field this is the letter itself, as a capital, because the letter ends the field
  // without Enter.
  std::uint8_t lastKey = KeyEnter;
  // Counts refused keys only. Keys that merely have nothing to do, such as Backspace at the start
  // or a character inserted into a full field, make no sound.
  int beeps = 0;
  void (*setup)() = nullptr;
  const char* shown = nullptr;  // the field's cells afterwards; nullptr: the text, then fill
};

// These switch on one behaviour each that the other rows expect to be off. InsertAtStart needs
// both settings: with the cursor at the start but overwriting, "7" on "42" gives "72"; inserting
// gives "742".
void ClearFirst() { ClearOnFirstKey = true; }
void RightAlign() { RightAlignNumbers = true; }
void AtStart() { CursorAtFieldStart = true; }
void InsertAtStart() {
  CursorAtFieldStart = true;
  StartInInsert = true;
}
void StartInsert() { StartInInsert = true; }

// The kind decides which characters are taken and the rest beep. "1+2-." in an integer field
// leaves "12" with three beeps, since a sign is good on the first place only and a point not at
// all; the decimal kind takes "-1.5.2" as "-1.52" with one beep for the second point. Letters
// include the space and \xE9. Yes/no refuses "x" and "a", then "y" becomes "Y" and ends the field.
TEST(EditField, KeysAndKinds) {
  // Backspace takes the character before the cursor, Del the one under it. From "abcd" with the
  // cursor at the end: Backspace gives "abc", Home and Del give "bc", then Del at the end and
  // Backspace at the start find nothing, so "bc" stays.
  const Input home = S(kScanHome), end = S(kScanEnd), del = S(kScanDel), ins = S(kScanIns),
              left = S(kScanLeft), altD = S(kScanAltD), bs = T("\b");
  // Esc gives the old text back even if it was added to EndKeys, and Enter ends the field even if
  // EndKeys is empty. With ClearOnFirstKey a first "9" on "123" leaves "9", but "N" is added to
  // the text, and a cursor key before the character cancels the clearing: Left and "9" give "129".
  const Edit edits[] = {
      {.name = "text takes every character from 32 on",
       .kind = FieldText,
       .width = 10,
       .start = "",
       .keys = {T("aZ5.+ ~\x7F\xFF"), kEnter},
       .text = "aZ5.+ ~\x7F\xFF"},
      {.name = "upper turns letters into capitals",
       .kind = FieldUpper,
       .width = 10,
       .start = "",
       .keys = {T("abC1!"), kEnter},
       .text = "ABC1!"},
      {.name = "yes/no ends on Y",
       .kind = FieldYesNo,
       .width = 4,
       .start = "",
       .keys = {T("xay")},
       .text = "Y",
       .lastKey = 'Y',
       .beeps = 2},
      {.name = "yes/no takes n as N",
       .kind = FieldYesNo,
       .width = 4,
       .start = "",
       .keys = {T("n")},
       .text = "N",
       .lastKey = 'N'},
      {.name = "yes/no ignores Ins",
       .kind = FieldYesNo,
       .width = 4,
       .start = "",
       .keys = {ins, T("Y")},
       .text = "Y",
       .lastKey = 'Y'},
      {.name = "letters",
       .kind = FieldLetters,
       .width = 10,
       .start = "",
       .keys = {T("ab 1Z\xE9-"), kEnter},
       .text = "ab Z\xE9",
       .beeps = 2},
      {.name = "integer: sign only on the first place",
       .kind = FieldInteger,
       .width = 6,
       .start = "",
       .keys = {T("1+2-."), kEnter},
       .text = "12",
       .beeps = 3},
      {.name = "signed",
       .kind = FieldSigned,
       .width = 6,
       .start = "",
       .keys = {T("-12"), kEnter},
       .text = "-12"},
      {.name = "decimal: one point",
       .kind = FieldDecimal,
       .width = 8,
       .start = "",
       .keys = {T("-1.5.2"), kEnter},
       .text = "-1.52",
       .beeps = 1},
      {.name = "digits only",
       .kind = FieldDigits,
       .width = 6,
       .start = "",
       .keys = {T("-12a"), kEnter},
       .text = "12",
       .beeps = 2},
      {.name = "masked",
       .kind = FieldMasked,
       .width = 6,
       .start = "",
       .keys = {T("abc"), kEnter},
       .text = "abc",
       .shown = "\x0F\x0F\x0F\xFA\xFA\xFA"},
      {.name = "unknown kind takes nothing",
       .kind = 9,
       .width = 6,
       .start = "",
       .keys = {T("a1"), kEnter},
       .text = "",
       .beeps = 2},
      {.name = "backspace and delete",
       .kind = FieldText,
       .width = 6,
       .start = "abcd",
       .keys = {bs, home, del, end, del, home, bs, kEnter},
       .text = "bc"},
      {.name = "Alt-D empties the field",
       .kind = FieldText,
       .width = 6,
       .start = "abcd",
       .keys = {altD, T("x"), kEnter},
       .text = "x"},
      {.name = "unknown extended key beeps",
       .kind = FieldText,
       .width = 6,
       .start = "ab",
       .keys = {S(0x3B), kEnter},
       .text = "ab",
       .beeps = 1},
      {.name = "mouse up and down do nothing",
       .kind = FieldText,
       .width = 6,
       .start = "ab",
       .keys = {M(0, -2), M(0, 0), M(0, 3), M(0, 0), kEnter},
       .text = "ab"},
      {.name = "mouse left and right move the cursor",
       .kind = FieldText,
       .width = 6,
       .start = "abc",
       .keys = {M(-2, 0), M(0, 0), T("X"), M(3, 0), M(0, 0), T("Y"), kEnter},
       .text = "abXY"},
      {.name = "Esc keeps the text and shows it",
       .kind = FieldInteger,
       .width = 6,
       .start = "42",
       .keys = {T("9"), kEsc},
       .text = "42",
       .lastKey = KeyEsc,
       .shown = "42\xFA\xFA\xFA\xFA"},
      {.name = "Esc as an end key keeps the text",
       .kind = FieldInteger,
       .width = 6,
       .start = "42",
       .keys = {T("9"), kEsc},
       .text = "42",
       .lastKey = KeyEsc,
       .setup = [] { EndKeys.Add(KeyEsc); }},
      {.name = "Enter ends the field when it is no end key",
       .kind = FieldText,
       .width = 6,
       .start = "",
       .keys = {T("ab"), kEnter},
       .text = "ab",
       .setup = [] { EndKeys = {}; }},
      {.name = "start text cut to the width",
       .kind = FieldText,
       .width = 3,
       .start = "abcdef",
       .keys = {kEnter},
       .text = "abc"},
      {.name = "clear on the first key",
       .kind = FieldText,
       .width = 6,
       .start = "123",
       .keys = {T("9"), kEnter},
       .text = "9",
       .setup = ClearFirst},
      {.name = "N goes in without clearing",
       .kind = FieldText,
       .width = 6,
       .start = "abc",
       .keys = {T("N"), kEnter},
       .text = "abcN",
       .setup = ClearFirst},
      {.name = "no clearing after another key",
       .kind = FieldText,
       .width = 6,
       .start = "123",
       .keys = {left, T("9"), kEnter},
       .text = "129",
       .setup = ClearFirst},
      {.name = "right-aligned number",
       .kind = FieldInteger,
       .width = 6,
       .start = "42",
       .keys = {kEnter},
       .text = "42",
       .setup = RightAlign,
       .shown = "\xFA\xFA\xFA\xFA"
                "42"},
      {.name = "text stays left with right alignment",
       .kind = FieldText,
       .width = 6,
       .start = "42",
       .keys = {kEnter},
       .text = "42",
       .setup = RightAlign},
      {.name = "cursor at the start overwrites",
       .kind = FieldText,
       .width = 6,
       .start = "42",
       .keys = {T("7"), kEnter},
       .text = "72",
       .setup = AtStart},
      {.name = "insert at the start",
       .kind = FieldText,
       .width = 6,
       .start = "42",
       .keys = {T("7"), kEnter},
       .text = "742",
       .setup = InsertAtStart},
      {.name = "insert into a full field is dropped",
       .kind = FieldText,
       .width = 3,
       .start = "abc",
       .keys = {T("d"), kEnter},
       .text = "abc",
       .setup = StartInsert},
      {.name = "Ins switches to overwrite",
       .kind = FieldText,
       .width = 6,
       .start = "abc",
       .keys = {home, ins, T("X"), kEnter},
       .text = "Xbc",
       .setup = StartInsert},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    // The mouse is needed for the rows that use it: a movement to the left or right counts as a
    // cursor key, one up or down is ignored without a beep.
    Boot(WithMouse());
    if (e.setup) e.setup();
    Push(e.keys);
    Text<80> text(e.start);
    ps::Run([&] { EditField(10, 5, e.width, 0, 7, e.kind, text); });
    EXPECT_EQ(text.view(), e.text);
    EXPECT_EQ(LastFieldKey, e.lastKey);
    EXPECT_EQ(CountTones(500), e.beeps);
    EXPECT_EQ(ps::PendingInput(), 0u);
    // Rows that don't name the cells expect the text at the left and fill behind it. The masked
    // and the right-aligned rows name them, since the cells there differ from the text handed
    // back.
    std::string shown = e.shown ? e.shown : std::string(e.text);
    while (shown.size() < e.width) shown.push_back(kFill);
    EXPECT_EQ(ps::TextAt(10, 5, e.width), shown);
    EXPECT_TRUE(ps::AllAttrs(10, 5, e.width, 0x70));
    // The first cell behind the field: neither the fill nor an inserted character may go past the
    // width.
    EXPECT_EQ(ps::CellAt(10 + e.width, 5).ch, ' ');
  }
}

// SelectOnEntry: the text is shown selected (the field's colours swapped, the fill characters
// not) until the first key; a character typed then replaces it, any other key acts as always.
TEST(EditField, SelectOnEntry) {
  // The field is two places wide, so "15" fills it and the cursor starts on the 5, while "7"
  // leaves it on the free second place. That decides what a key does once the selection is gone.
  const Input home = S(kScanHome), end = S(kScanEnd), left = S(kScanLeft), right = S(kScanRight),
              del = S(kScanDel), ins = S(kScanIns), bs = T("\b");
  struct Case {
    const char* name;
    const char* start;
    std::vector<Input> keys;
    const char* text;
    int beeps = 0;
    bool insert = false;
    std::uint8_t kind = FieldInteger;
  };
  // A refused "x" only ends the selection, so the next "3" overwrites the 5 and gives "13".
  // Backspace as the first key removes the 1 before the cursor and leaves "5", not an empty field.
  // Ins keeps the text and changes the mode, so Home and "3" put the digit in front of the 7.
  // Unlike ClearOnFirstKey, a selection is replaced by "N" too.
  const Case cases[] = {
      {"a digit replaces the value", "15", {T("4"), kEnter}, "4"},
      {"then editing goes on", "15", {T("42"), kEnter}, "42"},
      {"in insert mode too", "15", {T("4"), kEnter}, "4", 0, true},
      {"a sign replaces it too", "15", {T("-"), kEnter}, "-"},
      {"Home first just moves", "15", {home, T("3"), kEnter}, "35"},
      {"Left first just moves", "15", {left, T("3"), kEnter}, "35"},
      {"End first just moves", "7", {end, T("3"), kEnter}, "73"},
      {"Right first just moves", "7", {right, T("3"), kEnter}, "73"},
      {"Backspace first edits as always", "15", {bs, kEnter}, "5"},
      {"Del first edits as always", "15", {home, del, kEnter}, "5"},
      {"Ins first only switches the mode", "7", {ins, home, T("3"), kEnter}, "37"},
      {"a refused key ends the selection", "15", {T("x"), T("3"), kEnter}, "13", 1},
      {"Enter at once keeps the value", "15", {kEnter}, "15"},
      {"nothing to select in an empty field", "", {T("4"), kEnter}, "4"},
      {"a text field", "ab", {T("x"), kEnter}, "x", 0, false, FieldText},
      {"N replaces it too", "ab", {T("N"), kEnter}, "N", 0, false, FieldText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(WithMouse());
    SelectOnEntry = true;
    StartInInsert = c.insert;
    RecordKeys();
    Push(c.keys);
    Text<80> text(c.start);
    ps::Run([&] { EditField(10, 5, 2, 0, 7, c.kind, text); });
    EXPECT_EQ(text.view(), c.text);
    EXPECT_EQ(CountTones(500), c.beeps);
    // At the first key: the start text in 7 on 0, its fill in 0 on 7; at the next, all 0 on 7.
    ASSERT_FALSE(snapshots.empty());
    // The number of places shown in swapped colours. It is 0 for an empty start text, and then
    // both places must have the field's ordinary colours from the beginning.
    std::size_t selected = std::string_view(c.start).size();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(snapshots[0].At(10 + i, 5).attr, i < static_cast<int>(selected) ? 0x07 : 0x70)
          << "first key, place " << i + 1;
      // Enter as the very first key ends the field at the first wait, so there is no second
      // snapshot to look at.
      if (snapshots.size() > 1) {
        EXPECT_EQ(snapshots[1].At(10 + i, 5).attr, 0x70) << "second key, place " << i + 1;
      }
    }
    EXPECT_EQ(snapshots[0].Text(10, 5, static_cast<int>(selected)), c.start);
    EXPECT_TRUE(ps::AllAttrs(10, 5, 2, 0x70));
  }
}

// The text hook hears every text the field shows: at the start, after each change, at the end
// (after Esc, the text as it was); moving the cursor draws nothing.
TEST(EditField, FieldTextHookHearsEveryTextShown) {
  // Static, so that the lambda given to FieldTextHook can use it without a capture. It is shared
  // by all the cases and has to be emptied before each.
  static std::vector<std::string> heard;
  struct Case {
    const char* name;
    std::vector<Input> keys;
    std::vector<std::string> heard;
    bool select = false;
  };
  const Input left = S(kScanLeft), altD = S(kScanAltD);
  // Inserting is on. "15" and "4" give "154"; Left puts the cursor on the 4 and is not heard;
  // Backspace removes the 5 before it, giving "14"; "2" goes in front of the 4, giving "124";
  // Enter shows the final text once more. With a selection even Left is heard, because the same
  // "15" is drawn again in ordinary colours.
  const Case cases[] = {
      {"typing and deleting",
       {T("4"), left, T("\b"), T("2"), kEnter},
       {"15", "154", "14", "124", "124"}},
      {"Esc puts the text back", {T("9"), kEsc}, {"15", "159", "15"}},
      {"Alt-D empties it", {altD, kEnter}, {"15", "", ""}},
      {"a selection ended by a move", {left, kEnter}, {"15", "15", "15"}, true},
      {"a selection replaced", {T("3"), kEnter}, {"15", "3", "3"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot();
    StartInInsert = true;
    SelectOnEntry = c.select;
    heard.clear();
    FieldTextHook = [](std::string_view text) { heard.emplace_back(text); };
    Push(c.keys);
    Text<80> text("15");
    ps::Run([&] { EditField(10, 5, 4, 0, 7, FieldInteger, text); });
    EXPECT_EQ(heard, c.heard);
  }
  // The unit's reset puts every added setting back to doing nothing.
  ResetInputDefaults();
  EXPECT_FALSE(SelectOnEntry);
  EXPECT_FALSE(KeepStartValue);
  heard.clear();
  Push({kEnter});
  Text<80> text("15");
  ps::Run([&] { EditField(10, 5, 4, 0, 7, FieldInteger, text); });
  EXPECT_TRUE(heard.empty());
}

TEST(EditField, OwnsTheCursorOnlyWhileEditing) {
  Boot();
  RecordKeys();
  // A place far from the field and a hidden cursor, so that the two checks at the end can tell a
  // cursor given back from one left in the field.
  MoveCursor(3, 20);
  SetCursorShape(0, 0);
  Push({T("1"), S(kScanIns), T("2"), kEnter});
  Text<80> text("");
  ps::Run([&] { EditField(10, 5, 6, 0, 7, FieldText, text); });
  // One snapshot for each of the four keys, taken before the key acts: the first shows the cursor
  // on the empty field, the third shows the larger insert cursor after Ins, and the last shows it
  // behind "12".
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
    // Drawn places show the correction: columns 200 and 175 become 1, and row 240 becomes 1.
    // Column 78 with six places is moved left to 75, so that the field ends at 80.
    std::uint8_t column, row, width;
    int drawnColumn, drawnRow;
  } cases[] = {{.column = 200, .row = 5, .width = 4, .drawnColumn = 1, .drawnRow = 5},
               {.column = 175, .row = 5, .width = 4, .drawnColumn = 1, .drawnRow = 5},
               {.column = 78, .row = 5, .width = 6, .drawnColumn = 75, .drawnRow = 5},
               {.column = 10, .row = 240, .width = 4, .drawnColumn = 10, .drawnRow = 1},
               {.column = 10, .row = 229, .width = 4, .drawnColumn = 10, .drawnRow = 229}};
  for (const Case& c : cases) {
    ps::Settings s;
    // A screen this tall makes row 229 a real line, where the field must stay, and shows that row
    // 240 is corrected for its value and not for lying off the screen.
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
  // The digits field refuses "x" both times; only the sound may differ. With the setting off not
  // even the call that turns the speaker off is made.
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
