// Keyboard and mouse as one stream of 8-bit key codes.
#pragma once

#include <cstdint>

// Extended keys listed here are 128 plus their BIOS scan code, so Home, scan code 71, gives 199.
enum KeyCode : std::uint8_t {
  KeyBackspace = 8,
  KeyTab = 9,
  KeyEnter = 13,
  KeyEsc = 27,
  MouseUp = 128,
  MouseDown = 129,
  MouseLeft = 130,
  MouseRight = 131,
  MouseRightButton = 132,
  MouseLeftButton = 133,
  KeyShiftTab = 143,
  KeyAltD = 160,
  KeyF1 = 187,
  KeyF2 = 188,
  KeyF3 = 189,
  KeyF4 = 190,
  KeyF5 = 191,
  KeyF6 = 192,
  KeyF7 = 193,
  KeyF8 = 194,
  KeyF9 = 195,
  KeyF10 = 196,
  KeyHome = 199,
  KeyUp = 200,
  KeyPgUp = 201,
  KeyLeft = 203,
  KeyRight = 205,
  KeyEnd = 207,
  KeyDown = 208,
  KeyPgDn = 209,
  KeyIns = 210,
  KeyDel = 211,
};

using IdleProc = void (*)();
using KeyFilterProc = void (*)(std::uint8_t& key);

// GetKey sets this to 1 for a mouse event or extended key and 0 for a plain byte, which tells Home
// from a typed character 199.
extern std::uint8_t LastKeyExtended;
// GetKey calls this unconditionally on every pass, so it must always point to a function; any hook
// but the default makes the wait a busy loop.
extern IdleProc IdleHook;
extern KeyFilterProc KeyFilter;
extern std::uint8_t KeyClick;
extern std::uint8_t MousePresent;
// Movement must exceed this many cells: the resting pointer reads back as row 12 against 13, so 0
// would report MouseUp at once.
extern std::int16_t MouseThresholdY;
extern std::int16_t MouseThresholdX;

std::uint8_t GetKey();
void ResetKeyHooks();
bool DetectMouse();
void ReadMouse(std::uint8_t& buttons, std::uint16_t& column, std::uint16_t& row);
void SetMousePosition(std::uint16_t column, std::uint16_t row);
bool MousePressedSince(std::uint16_t button);

// Start-up of the unit: mouse test, thresholds, hooks.
void StartKeyboard();
