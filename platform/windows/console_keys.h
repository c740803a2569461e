// Turns the console's key records into what a PC keyboard gives: a character, or 0 and a scan
// code. Pure: the record is our own copy of the console's fields, so any machine can test it.
#pragma once

#include <cstdint>

namespace pc::win {

// The console's virtual-key codes that the translation looks at.
enum VirtualKey : std::uint16_t {
  kVkCancel = 0x03,  // Ctrl-Break
  kVkBack = 0x08,
  kVkTab = 0x09,
  kVkClear = 0x0C,  // keypad 5 without NumLock
  kVkReturn = 0x0D,
  kVkMenu = 0x12,  // Alt
  kVkEscape = 0x1B,
  kVkSpace = 0x20,
  kVkPrior = 0x21,
  kVkNext = 0x22,
  kVkEnd = 0x23,
  kVkHome = 0x24,
  kVkLeft = 0x25,
  kVkUp = 0x26,
  kVkRight = 0x27,
  kVkDown = 0x28,
  kVkInsert = 0x2D,
  kVkDelete = 0x2E,
  kVkNumpad0 = 0x60,
  kVkNumpad9 = 0x69,
  kVkF1 = 0x70,
  kVkF12 = 0x7B,
};

// The console's control-key state bits.
enum ControlKeyState : std::uint32_t {
  kRightAltPressed = 0x0001,
  kLeftAltPressed = 0x0002,
  kRightCtrlPressed = 0x0004,
  kLeftCtrlPressed = 0x0008,
  kShiftPressed = 0x0010,
  kEnhancedKey = 0x0100,  // the grey keys beside the keypad, not the keypad itself
};

// One key record as the console reads it.
struct KeyRecord {
  bool down = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;  // the PC's own scan code of the key
  char16_t ch = 0;             // the character it types (UTF-16), 0 for none
  std::uint32_t controlKeys = 0;
};

struct KeyResult {
  enum Kind : std::uint8_t {
    None,     // no key for the program (a key going up, Shift alone, a dead key)
    Key,      // ch, or ch 0 and scan
    Break,    // Ctrl-C or Ctrl-Break
    Dropped,  // a key a PC keyboard does not give, or a character code page 437 lacks
  };
  Kind kind = None;
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
};

KeyResult TranslateKey(const KeyRecord& record);

}  // namespace pc::win
