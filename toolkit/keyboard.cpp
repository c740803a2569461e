// Keyboard and mouse as one stream of 8-bit key codes: the BIOS key reads with their scan-code
// tables, the mouse driver's buttons and movement, and the key hooks.
#include "toolkit/keyboard.h"

#include "platform/pc.h"

namespace {
void IdleNothing() {}
void FilterNothing(std::uint8_t&) {}

// The pointer rests here between reads; it reads back one lower, at column 39, row 12.
constexpr std::int16_t kRestColumn = 40;
constexpr std::int16_t kRestRow = 13;
constexpr std::uint16_t kLeftButton = 0;
constexpr std::uint16_t kRightButton = 1;

void Click() {
  pc::Sound(1000);
  pc::Sound(50);
  pc::Delay(5);
  pc::NoSound();
}

// The BIOS scan codes that bound the runs of the tables below.
constexpr std::uint8_t kScanShiftTab = 0x0F;
constexpr std::uint8_t kScanAltQ = 0x10, kScanAltP = 0x19;  // the top letter row
constexpr std::uint8_t kScanAltA = 0x1E, kScanAltL = 0x26;  // the middle letter row
constexpr std::uint8_t kScanAltZ = 0x2C, kScanAltM = 0x32;  // the bottom letter row
constexpr std::uint8_t kScanF1 = 0x3B, kScanF10 = 0x44;
constexpr std::uint8_t kScanHome = 0x47, kScanPgUp = 0x49;  // Home, Up, PgUp
constexpr std::uint8_t kScanLeft = 0x4B, kScanRight = 0x4D;
constexpr std::uint8_t kScanEnd = 0x4F, kScanAlt8 = 0x7F;  // End .. Del, shifted F-keys, Alt-1..8
constexpr std::uint8_t kScanAlt9 = 0x80, kScanAltF12 = 0x8C;  // Alt-9 .. F11, F12 and theirs

struct ScanRun {
  std::uint8_t first, last;
};

// Scan codes that map to 128 + scan code.
constexpr ScanRun kFirstTable[] = {
    {kScanShiftTab, kScanShiftTab}, {kScanAltQ, kScanAltP},   {kScanAltA, kScanAltL},
    {kScanAltZ, kScanAltM},         {kScanF1, kScanF10},      {kScanHome, kScanPgUp},
    {kScanLeft, kScanLeft},         {kScanRight, kScanRight}, {kScanEnd, kScanAlt8},
};
// Scan codes past 0x7F, which 128 + scan code cannot hold: they map to scan code + 6.
constexpr ScanRun kSecondTable = {kScanAlt9, kScanAltF12};
constexpr std::uint8_t kSecondTableShift = 6;

bool InRun(const ScanRun& run, std::uint8_t s) { return s >= run.first && s <= run.last; }

bool InFirstTable(std::uint8_t s) {
  for (const ScanRun& run : kFirstTable) {
    if (InRun(run, s)) return true;
  }
  return false;
}

// A button held down: its code once, after a pause, with the presses counted so far forgotten.
std::uint8_t ButtonCode(std::uint8_t code, std::uint16_t button) {
  pc::Delay(200);
  while (MousePressedSince(button)) {
  }
  return code;
}
}  // namespace

std::uint8_t LastKeyExtended = 0;
IdleProc IdleHook = IdleNothing;
KeyFilterProc KeyFilter = FilterNothing;
std::uint8_t KeyClick = 0;
std::uint8_t MousePresent = 0;
std::int16_t MouseThresholdY = 0;
std::int16_t MouseThresholdX = 0;

namespace {
// The unit's settings as at program start, before StartKeyboard.
void ResetKeyboard() {
  LastKeyExtended = 0;
  MousePresent = 0;
  MouseThresholdY = 0;
  MouseThresholdX = 0;
  ResetKeyHooks();
}
const bool registered = (pc::RegisterStateReset(&ResetKeyboard), true);
}  // namespace

bool DetectMouse() {
  if (!pc::MouseVectorInstalled()) return false;
  return pc::MouseReset() != 0;
}

void ReadMouse(std::uint8_t& buttons, std::uint16_t& column, std::uint16_t& row) {
  std::uint16_t bx, cx, dx;
  pc::MouseStatus(bx, cx, dx);
  column = static_cast<std::uint16_t>(cx >> 3);
  row = static_cast<std::uint16_t>(dx >> 3);
  buttons = static_cast<std::uint8_t>(bx & 0x03);
}

void SetMousePosition(std::uint16_t column, std::uint16_t row) {
  pc::MouseSetPosition(static_cast<std::uint16_t>(column * 8 - 1),
                       static_cast<std::uint16_t>(row * 8 - 1));
}

bool MousePressedSince(std::uint16_t button) { return pc::MousePressCount(button) != 0; }

void ResetKeyHooks() {
  IdleHook = IdleNothing;
  KeyFilter = FilterNothing;
  KeyClick = 0;
}

void StartKeyboard() {
  MousePresent = DetectMouse() ? 1 : 0;
  std::int16_t threshold = MousePresent ? 1 : 0;
  MouseThresholdX = threshold;
  MouseThresholdY = threshold;
  ResetKeyHooks();
}

std::uint8_t GetKey() {
  bool handled = false;
  bool done = false;
  std::uint8_t buttons = 0;
  std::uint8_t code = 0;
  if (MousePresent) SetMousePosition(kRestColumn, kRestRow);
  do {
    IdleHook();
    if (MousePresent) {
      std::uint16_t column, row;
      ReadMouse(buttons, column, row);
      if (buttons == 1) {
        code = ButtonCode(MouseLeftButton, kLeftButton);
        handled = true;
      } else if (buttons == 2) {
        code = ButtonCode(MouseRightButton, kRightButton);
        handled = true;
      }
      // Movement wins over a button pressed in the same pass.
      auto x = static_cast<std::int16_t>(column);
      auto y = static_cast<std::int16_t>(row);
      if (y - kRestRow > MouseThresholdY) {
        code = MouseDown;
        handled = true;
      } else if (kRestRow - y > MouseThresholdY) {
        code = MouseUp;
        handled = true;
      } else if (x - kRestColumn > MouseThresholdX) {
        code = MouseRight;
        handled = true;
      } else if (kRestColumn - x > MouseThresholdX) {
        code = MouseLeft;
        handled = true;
      }
    }
    // A mouse event leaves a waiting key in the keyboard for a later call.
    if (handled || pc::KeyWaiting()) done = true;
    if (handled) LastKeyExtended = 1;
    // Without an idle hook a pass has nothing to do until a key or the mouse has news: the
    // processor rests until then instead of passing again and again.
    if (!done && IdleHook == IdleNothing) pc::WaitForInput();
  } while (!done);

  if (!handled) {
    for (;;) {
      std::uint8_t b = pc::ReadKeyByte();
      if (KeyClick != 0) Click();
      if (b != 0) {
        code = b;
        LastKeyExtended = 0;
        break;
      }
      std::uint8_t s = pc::ReadKeyByte();
      LastKeyExtended = 1;
      if (InFirstTable(s)) {
        code = static_cast<std::uint8_t>(s + 128);
        break;
      }
      if (InRun(kSecondTable, s)) {
        code = static_cast<std::uint8_t>(s + kSecondTableShift);
        break;
      }
      // Any other extended key is dropped; the next read waits for a key directly.
    }
  }
  KeyFilter(code);
  return code;
}
