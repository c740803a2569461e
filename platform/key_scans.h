// The scan codes a PC keyboard gives for its extended keys, plain and with Shift, Ctrl and Alt,
// and for Alt with a key of the main block: one table for every machine's key reader.
#pragma once

#include <cstdint>

namespace pc::keys {

enum KeyId : std::uint8_t {
  kNoKey,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kIns,
  kDel,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kShiftTab,
  kKeyCount,
};

enum Mods : std::uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

// What a PC keyboard gives for each key plain, with Shift, with Ctrl and with Alt (Alt wins
// over Ctrl, Ctrl over Shift, as on the PC).
struct ScanRow {
  std::uint8_t plain, shift, ctrl, alt;
};
inline constexpr ScanRow kScans[kKeyCount] = {
    /* none     */ {0, 0, 0, 0},
    /* Up       */ {0x48, 0x48, 0x8D, 0x98},
    /* Down     */ {0x50, 0x50, 0x91, 0xA0},
    /* Left     */ {0x4B, 0x4B, 0x73, 0x9B},
    /* Right    */ {0x4D, 0x4D, 0x74, 0x9D},
    /* Home     */ {0x47, 0x47, 0x77, 0x97},
    /* End      */ {0x4F, 0x4F, 0x75, 0x9F},
    /* PgUp     */ {0x49, 0x49, 0x84, 0x99},
    /* PgDn     */ {0x51, 0x51, 0x76, 0xA1},
    /* Ins      */ {0x52, 0x52, 0x92, 0xA2},
    /* Del      */ {0x53, 0x53, 0x93, 0xA3},
    /* F1       */ {0x3B, 0x54, 0x5E, 0x68},
    /* F2       */ {0x3C, 0x55, 0x5F, 0x69},
    /* F3       */ {0x3D, 0x56, 0x60, 0x6A},
    /* F4       */ {0x3E, 0x57, 0x61, 0x6B},
    /* F5       */ {0x3F, 0x58, 0x62, 0x6C},
    /* F6       */ {0x40, 0x59, 0x63, 0x6D},
    /* F7       */ {0x41, 0x5A, 0x64, 0x6E},
    /* F8       */ {0x42, 0x5B, 0x65, 0x6F},
    /* F9       */ {0x43, 0x5C, 0x66, 0x70},
    /* F10      */ {0x44, 0x5D, 0x67, 0x71},
    /* F11      */ {0x85, 0x87, 0x89, 0x8B},
    /* F12      */ {0x86, 0x88, 0x8A, 0x8C},
    /* ShiftTab */ {0x0F, 0x0F, 0x94, 0xA5},
};

constexpr std::uint8_t ScanFor(KeyId key, std::uint8_t mods) {
  const ScanRow& row = kScans[key];
  if (mods & kAlt) return row.alt;
  if (mods & kCtrl) return row.ctrl;
  if (mods & kShift) return row.shift;
  return row.plain;
}

// Alt and a key of the main block: the PC's scan codes, row by row of the keyboard (US layout).
struct AltRow {
  const char* keys;
  std::uint8_t firstScan;
};
inline constexpr AltRow kAltRows[] = {
    {"1234567890-=", 0x78},  // Alt-1..Alt-8 0x78..0x7F, Alt-9 0x80, Alt-0 0x81, - 0x82, = 0x83
    {"qwertyuiop[]", 0x10},
    {"asdfghjkl;'`", 0x1E},
    {"\\zxcvbnm,./", 0x2B},
};

// The Alt scan code of the key that types this character (either case); 0 for none.
constexpr std::uint8_t AltScan(std::uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
  for (const AltRow& row : kAltRows) {
    for (int i = 0; row.keys[i] != 0; ++i) {
      if (static_cast<std::uint8_t>(row.keys[i]) == byte) {
        return static_cast<std::uint8_t>(row.firstScan + i);
      }
    }
  }
  return 0;
}

}  // namespace pc::keys
