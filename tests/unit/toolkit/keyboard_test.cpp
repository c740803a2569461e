// GetKey: ordinary and extended keys, every scan code, the mouse's movements and buttons, hooks
// and the key click.
#include "toolkit/keyboard.h"

#include <gtest/gtest.h>

#include "toolkit_fixture.h"

namespace {

using namespace tk;
using Event = ps::SpeakerEvent;

// Each case boots a fresh machine, so neither input nor the flag carries over. LastKeyExtended is
// what tells a typed character 130 from an extended code of the same value. Codes from the second
// table can coincide too: scan 0x10 gives 16 + 128 = 144 and scan 0x8A gives 138 + 6 = 144.
TEST(GetKey, OrdinaryAndExtendedKeys) {
  struct Case {
    Input key;
    std::uint8_t code, extended;
  } cases[] = {
      {T("a"), 97, 0},
      {T("\r"), KeyEnter, 0},
      {T("\x1B"), KeyEsc, 0},
      {T("\x82"), 130, 0},  // Alt+130 on the keypad, not MouseLeft
      {S(0x3B), KeyF1, 1},
      {S(0x44), KeyF10, 1},
      {S(0x48), KeyUp, 1},
      {S(0x50), KeyDown, 1},
      {S(0x53), KeyDel, 1},
      {S(0x0F), KeyShiftTab, 1},
      {S(0x20), KeyAltD, 1},
      {S(0x7F), 255, 1},  // Alt-8
      {S(0x80), 134, 1},  // Alt-9
      {S(0x84), 138, 1},  // Ctrl-PgUp
      {S(0x85), 139, 1},  // F11
      // The last four of the second table meet codes of the first.
      {S(0x89), 143, 1},
      {S(0x10), 144, 1},
      {S(0x8A), 144, 1},
      {S(0x11), 145, 1},
      {S(0x8B), 145, 1},
      {S(0x12), 146, 1},
      {S(0x8C), 146, 1},
  };
  for (const Case& c : cases) {
    Boot();
    Push({c.key});
    std::uint8_t code = 0;
    ps::Run([&] { code = GetKey(); });
    EXPECT_EQ(code, c.code) << "scan/char "
                            << (c.key.kind == Input::Scan ? c.key.a : c.key.chars[0]);
    EXPECT_EQ(LastKeyExtended, c.extended) << int(c.code);
  }
}

// The keyboard's extended keys that have no code of their own.
bool Dropped(int s) {
  // The gaps lie between scan codes that do map: 0x44 (F10) is kept, 0x45 and 0x46 are not. Above
  // 0x8C nothing maps, so 146 is the highest code the second table yields.
  return s <= 0x0E || (s >= 0x1A && s <= 0x1D) || (s >= 0x27 && s <= 0x2B) ||
         (s >= 0x33 && s <= 0x3A) || s == 0x45 || s == 0x46 || s == 0x4A || s == 0x4C ||
         s == 0x4E || s >= 0x8D;
}

TEST(GetKey, EveryScanCodeMapsOrIsDropped) {
  // The counter is an int because a byte would wrap at 255 and the loop would never end.
  for (int s = 0; s < 256; ++s) {
    Boot();
    // The z behind the scan code shows which way GetKey went: it is returned if the code was
    // dropped and still pending if the code was mapped.
    Push({S(static_cast<std::uint8_t>(s)), T("z")});
    std::uint8_t code = 0;
    ps::Run([&] { code = GetKey(); });
    // Two offsets are needed because the code is a byte: 0x7F + 128 = 255 just fits, while 0x80 +
    // 128 would be 256. From 0x80 on the offset is 6, so 0x80 gives 134.
    int expected = Dropped(s) ? 'z' : (s <= 0x7F ? s + 128 : s + 6);
    EXPECT_EQ(code, expected) << "scan 0x" << std::hex << s;
    EXPECT_EQ(ps::PendingInput(), Dropped(s) ? 0u : 1u) << "scan 0x" << std::hex << s;
  }
}

// Shared by the tests that install CountIdle, so each must zero it before counting.
int idleCalls = 0;
void CountIdle() { ++idleCalls; }

TEST(GetKey, DroppedKeyWaitsForTheNextKeyWithoutIdling) {
  Boot();
  idleCalls = 0;
  IdleHook = CountIdle;
  Push({S(0x1C), S(0x0E), T("q")});  // Alt-Enter and Alt-Backspace are swallowed
  std::uint8_t code = 0;
  ps::Run([&] { code = GetKey(); });
  EXPECT_EQ(code, 'q');
  EXPECT_EQ(LastKeyExtended, 0);
  // A count of 3 would mean that every swallowed code had started another pass of the wait.
  EXPECT_EQ(idleCalls, 1);
}

// One step up or left is enough for a code, but down or right takes three. Rows are judged before
// columns, so (5, -4) is MouseUp. Movement wins over a button, yet the button still causes the
// pause.
TEST(GetKey, MouseMovementAndButtons) {
  struct Case {
    const char* what;
    Input mouse;
    int code;  // -1: no mouse event, the key comes through
    bool pause;
  } cases[] = {
      {"resting", M(0, 0), -1, false},
      {"one row up", M(0, -1), MouseUp, false},
      {"one row down", M(0, 1), -1, false},
      {"two rows down", M(0, 2), -1, false},
      {"three rows down", M(0, 3), MouseDown, false},
      {"one column left", M(-1, 0), MouseLeft, false},
      {"two columns right", M(2, 0), -1, false},
      {"three columns right", M(3, 0), MouseRight, false},
      {"far up and right", M(5, -4), MouseUp, false},
      {"left button", M(0, 0, 1), MouseLeftButton, true},
      {"right button", M(0, 0, 2), MouseRightButton, true},
      {"both buttons", M(0, 0, 3), -1, false},
      {"left click while moving", M(3, 0, 1), MouseRight, true},
      {"right click while moving", M(0, 3, 2), MouseDown, true},
  };
  for (const Case& c : cases) {
    Boot(WithMouse());
    SCOPED_TRACE(c.what);
    // The second mouse entry releases the button; without it the second GetKey would report the
    // button again instead of the key.
    Push({c.mouse, M(0, 0, 0), T("k")});
    std::uint8_t first = 0, second = 0;
    ps::Run([&] { first = GetKey(); });
    if (c.code < 0) {
      // With no mouse event the first call runs through both mouse entries and takes the key
      // itself, so there is no second call to make.
      EXPECT_EQ(first, 'k');
      EXPECT_EQ(LastKeyExtended, 0);
      EXPECT_TRUE(ps::Speaker().empty());
      continue;
    }
    EXPECT_EQ(first, c.code);
    EXPECT_EQ(LastKeyExtended, 1);
    if (c.pause) {
      // The pause after a button is logged as a speaker Wait of 200, so the speaker log shows it
      // without any tone.
      EXPECT_EQ(ps::Speaker(), (std::vector<Event>{{Event::Wait, 200}}));
    } else {
      EXPECT_TRUE(ps::Speaker().empty());
    }
    // The key stays in the keyboard; the next call starts from the resting place again.
    EXPECT_EQ(ps::PendingInput(), 2u);
    ps::Run([&] { second = GetKey(); });
    EXPECT_EQ(second, 'k');
    EXPECT_EQ(LastKeyExtended, 0);
  }
}

// The pointer is put back to rest once per call, so small moves seen on successive passes of
// one wait add up.
TEST(GetKey, MovesAddUpWithinOneCall) {
  // The rows are summed: 1 + 1 + 1 reaches the three needed for MouseDown, while 1 - 1 + 1 leaves
  // 1, and the key is returned.
  struct Case {
    const char* what;
    std::vector<Input> moves;
    int code;  // -1: the key comes through
  } cases[] = {
      {"three single rows down", {M(0, 1), M(0, 1), M(0, 1)}, MouseDown},
      {"three single columns right", {M(1, 0), M(1, 0), M(1, 0)}, MouseRight},
      {"down and back again", {M(0, 1), M(0, -1), M(0, 1)}, -1},
  };
  for (const Case& c : cases) {
    Boot(WithMouse());
    SCOPED_TRACE(c.what);
    Push(c.moves);
    Push({T("k")});
    std::uint8_t code = 0;
    ps::Run([&] { code = GetKey(); });
    EXPECT_EQ(code, c.code < 0 ? 'k' : c.code);
  }
}

TEST(GetKey, HeldButtonRepeatsAfterEachPause) {
  Boot(WithMouse());
  // No release follows, so the button still reads as down on the second call.
  Push({M(0, 0, 1)});
  std::uint8_t a = 0, b = 0;
  ps::Run([&] {
    a = GetKey();
    b = GetKey();
  });
  EXPECT_EQ(a, MouseLeftButton);
  EXPECT_EQ(b, MouseLeftButton);
  EXPECT_EQ(ps::Speaker(), (std::vector<Event>{{Event::Wait, 200}, {Event::Wait, 200}}));
}

TEST(Mouse, DetectAndPositions) {
  Boot();
  EXPECT_EQ(MousePresent, 0);
  EXPECT_EQ(MouseThresholdX, 0);
  EXPECT_EQ(MouseThresholdY, 0);

  Boot(WithMouse());
  EXPECT_EQ(MousePresent, 1);
  EXPECT_EQ(MouseThresholdX, 1);
  EXPECT_EQ(MouseThresholdY, 1);
  SetMousePosition(40, 13);
  // Starting from 9 proves that ReadMouse stores the 0 checked below.
  std::uint8_t buttons = 9;
  std::uint16_t column = 0, row = 0;
  ReadMouse(buttons, column, row);
  // SetMousePosition counts from 1 and ReadMouse from 0, so 40, 13 comes back as 39, 12.
  EXPECT_EQ(column, 39);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(buttons, 0);

  Push({M(0, 0, 2)});
  ReadMouse(buttons, column, row);
  EXPECT_EQ(buttons, 2);
  // The argument is a button number, not a bit mask: the right button is bit value 2 in ReadMouse
  // but number 1 here, and the left is number 0.
  EXPECT_TRUE(MousePressedSince(1));
  EXPECT_FALSE(MousePressedSince(1));  // the driver forgets the count once asked
  EXPECT_FALSE(MousePressedSince(0));
}

// The filter changes the key through its reference and leaves LastKeyExtended alone, so the
// replaced code still counts as extended.
void EnterForLeftButton(std::uint8_t& key) {
  if (key == MouseLeftButton) key = KeyEnter;
}

TEST(GetKey, Hooks) {
  Boot(WithMouse());
  idleCalls = 0;
  IdleHook = CountIdle;
  KeyFilter = EnterForLeftButton;
  // One row down is below the limit of three, so the first call ends with x and the click is left
  // for the second.
  Push({M(0, 1), M(0, 0), T("x"), M(0, 0, 1)});
  std::uint8_t a = 0, b = 0;
  ps::Run([&] {
    a = GetKey();
    b = GetKey();
  });
  EXPECT_EQ(a, 'x');
  EXPECT_EQ(idleCalls, 3);  // two passes for the key, one for the click
  EXPECT_EQ(b, KeyEnter);
  EXPECT_EQ(LastKeyExtended, 1);

  ResetKeyHooks();
  idleCalls = 0;
  // The first entry releases the button still held from above, which would otherwise be returned
  // before y.
  Push({M(0, 0, 0), T("y")});
  ps::Run([&] { a = GetKey(); });
  EXPECT_EQ(idleCalls, 0);
  EXPECT_EQ(a, 'y');
}

TEST(GetKey, ClickSoundsOncePerKey) {
  Boot();
  KeyClick = 1;
  Push({T("a"), S(0x48), S(0x1C), T("b")});
  std::uint8_t a = 0, b = 0, c = 0;
  ps::Run([&] {
    a = GetKey();
    b = GetKey();
    // This call clicks twice, once for the swallowed Alt-Enter and once for b, which makes four
    // clicks for three codes.
    c = GetKey();
  });
  EXPECT_EQ(a, 'a');
  EXPECT_EQ(b, KeyUp);
  EXPECT_EQ(c, 'b');
  std::vector<Event> click = {
      {Event::Tone, 1000}, {Event::Tone, 50}, {Event::Wait, 5}, {Event::Off, 0}};
  std::vector<Event> expected;
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), click.begin(), click.end());
  EXPECT_EQ(ps::Speaker(), expected);  // a, Up, the dropped Alt-Enter, b
}

}  // namespace
