// The Windows console's key records turned into PC keys: every row of the extended-key table
// with each modifier, Alt with the main block, characters in code page 437, and the keys that
// give nothing or the break.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/console_keys.h"

namespace {

using pc::win::KeyRecord;
using pc::win::KeyResult;
using pc::win::TranslateKey;

constexpr std::uint32_t kShift = pc::win::kShiftPressed;
constexpr std::uint32_t kCtrl = pc::win::kLeftCtrlPressed;
constexpr std::uint32_t kAlt = pc::win::kLeftAltPressed;
constexpr std::uint32_t kAltGr = pc::win::kRightAltPressed | pc::win::kLeftCtrlPressed;
constexpr std::uint32_t kGrey = pc::win::kEnhancedKey;

// Written the way the keyboard gives it: "0 48" for an extended key, "61" for a character.
std::string Describe(const KeyResult& k) {
  char text[16];
  switch (k.kind) {
    case KeyResult::Key:
      if (k.ch == 0) {
        std::snprintf(text, sizeof text, "0 %02X", k.scan);
      } else {
        std::snprintf(text, sizeof text, "%02X", k.ch);
      }
      return text;
    case KeyResult::Break:
      return "break";
    case KeyResult::Dropped:
      return "dropped";
    default:
      return "none";
  }
}

std::string Translate(std::uint16_t vk, std::uint32_t state = 0, char16_t ch = 0,
                      std::uint16_t scan = 0, bool down = true) {
  KeyRecord r;
  r.down = down;
  r.virtualKey = vk;
  r.scanCode = scan;
  r.ch = ch;
  r.controlKeys = state;
  return Describe(TranslateKey(r));
}

// The PC's scan codes of each extended key, as a keyboard reference lists them.
struct ExtendedCase {
  const char* key;
  std::uint16_t virtualKey;
  std::uint32_t flags;  // the grey keys come marked as enhanced
  const char *plain, *shift, *ctrl, *alt;
};
const ExtendedCase kExtended[] = {
    {"Up", 0x26, kGrey, "0 48", "0 48", "0 8D", "0 98"},
    {"Down", 0x28, kGrey, "0 50", "0 50", "0 91", "0 A0"},
    {"Left", 0x25, kGrey, "0 4B", "0 4B", "0 73", "0 9B"},
    {"Right", 0x27, kGrey, "0 4D", "0 4D", "0 74", "0 9D"},
    {"Home", 0x24, kGrey, "0 47", "0 47", "0 77", "0 97"},
    {"End", 0x23, kGrey, "0 4F", "0 4F", "0 75", "0 9F"},
    {"PgUp", 0x21, kGrey, "0 49", "0 49", "0 84", "0 99"},
    {"PgDn", 0x22, kGrey, "0 51", "0 51", "0 76", "0 A1"},
    {"Ins", 0x2D, kGrey, "0 52", "0 52", "0 92", "0 A2"},
    {"Del", 0x2E, kGrey, "0 53", "0 53", "0 93", "0 A3"},
    {"F1", 0x70, 0, "0 3B", "0 54", "0 5E", "0 68"},
    {"F2", 0x71, 0, "0 3C", "0 55", "0 5F", "0 69"},
    {"F3", 0x72, 0, "0 3D", "0 56", "0 60", "0 6A"},
    {"F4", 0x73, 0, "0 3E", "0 57", "0 61", "0 6B"},
    {"F5", 0x74, 0, "0 3F", "0 58", "0 62", "0 6C"},
    {"F6", 0x75, 0, "0 40", "0 59", "0 63", "0 6D"},
    {"F7", 0x76, 0, "0 41", "0 5A", "0 64", "0 6E"},
    {"F8", 0x77, 0, "0 42", "0 5B", "0 65", "0 6F"},
    {"F9", 0x78, 0, "0 43", "0 5C", "0 66", "0 70"},
    {"F10", 0x79, 0, "0 44", "0 5D", "0 67", "0 71"},
    {"F11", 0x7A, 0, "0 85", "0 87", "0 89", "0 8B"},
    {"F12", 0x7B, 0, "0 86", "0 88", "0 8A", "0 8C"},
    {"Tab", 0x09, 0, "09", "0 0F", "0 94", "0 A5"},
};

TEST(WindowsKeys, EveryExtendedKeyPlainAndWithShiftCtrlAndAlt) {
  for (const ExtendedCase& c : kExtended) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Translate(c.virtualKey, c.flags), c.plain);
    EXPECT_EQ(Translate(c.virtualKey, c.flags | kShift), c.shift);
    EXPECT_EQ(Translate(c.virtualKey, c.flags | kCtrl), c.ctrl);
    EXPECT_EQ(Translate(c.virtualKey, c.flags | kAlt), c.alt);
    // Alt wins over Ctrl, Ctrl over Shift, as on the PC; the right-hand keys count the same.
    EXPECT_EQ(Translate(c.virtualKey, c.flags | kCtrl | kAlt | kShift), c.alt);
    EXPECT_EQ(Translate(c.virtualKey, c.flags | kCtrl | kShift), c.ctrl);
    EXPECT_EQ(Translate(c.virtualKey, c.flags | pc::win::kRightCtrlPressed), c.ctrl);
    EXPECT_EQ(Translate(c.virtualKey, c.flags | pc::win::kRightAltPressed), c.alt);
  }
}

TEST(WindowsKeys, TheKeypadWithoutNumLockIsTheEditingBlockAndWithAltTypesACode) {
  // Keypad 8 without NumLock: Up, unmarked. With NumLock it types its digit.
  EXPECT_EQ(Translate(0x26), "0 48");
  EXPECT_EQ(Translate(0x2E), "0 53");  // keypad . is Del
  EXPECT_EQ(Translate(0x68, 0, u'8'), "38");
  // Alt with the keypad's digits composes a code: nothing until Alt goes up with the character.
  for (std::uint16_t vk : {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C, 0x27, 0x24, 0x26, 0x21, 0x61}) {
    SCOPED_TRACE(vk);
    EXPECT_EQ(Translate(vk, kAlt), "none");
  }
  EXPECT_EQ(Translate(0x12, 0, u'é', 0x38, false), "82");  // Alt-130: é, code 130
  EXPECT_EQ(Translate(0x12, 0, 0, 0x38, false), "none");   // Alt going up alone
  // The grey arrows with Alt stay Alt-arrows.
  EXPECT_EQ(Translate(0x26, kAlt | kGrey), "0 98");
}

struct MainBlockCase {
  const char* key;
  std::uint16_t virtualKey;
  std::uint16_t scanCode;
  char16_t ch;
  const char* bios;
};
const MainBlockCase kAltMainBlock[] = {
    {"Alt-Q", 'Q', 0x10, u'q', "0 10"},
    {"Alt-P", 'P', 0x19, u'p', "0 19"},
    {"Alt-A", 'A', 0x1E, u'a', "0 1E"},
    {"Alt-D", 'D', 0x20, u'd', "0 20"},
    {"Alt-L", 'L', 0x26, u'l', "0 26"},
    {"Alt-Z", 'Z', 0x2C, u'z', "0 2C"},
    {"Alt-M", 'M', 0x32, u'm', "0 32"},
    {"Alt-X without its character", 'X', 0x2D, 0, "0 2D"},
    {"Alt-1", '1', 0x02, u'1', "0 78"},
    {"Alt-8", '8', 0x09, u'8', "0 7F"},
    {"Alt-9", '9', 0x0A, u'9', "0 80"},
    {"Alt-0", '0', 0x0B, u'0', "0 81"},
    {"Alt-minus", 0xBD, 0x0C, u'-', "0 82"},
    {"Alt-equals", 0xBB, 0x0D, u'=', "0 83"},
    {"Alt-[", 0xDB, 0x1A, u'[', "0 1A"},
    {"Alt-comma", 0xBC, 0x33, u',', "0 33"},
    // Where the layout's key types a character of its own, the key's place decides, as the
    // PC's keyboard drivers leave the scan code of Alt combinations alone.
    {"Alt and the key of é on the digit row", 0xDE, 0x03, 0, "0 79"},
    {"Alt and the key of ü in a letter row", 0xBA, 0x1A, u'ü', "0 1A"},
    {"Alt-Enter", 0x0D, 0x1C, u'\r', "0 1C"},
    {"Alt-Backspace", 0x08, 0x0E, 0x08, "0 0E"},
    {"Alt-Esc", 0x1B, 0x01, 0, "0 01"},
    {"Alt-Space", 0x20, 0x39, u' ', "20"},
    {"Alt alone", 0x12, 0x38, 0, "none"},
    {"Alt and keypad +", 0x6B, 0x4E, u'+', "dropped"},
};

TEST(WindowsKeys, AltWithTheMainBlockGivesThePcAltCodes) {
  for (const MainBlockCase& c : kAltMainBlock) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Translate(c.virtualKey, kAlt, c.ch, c.scanCode), c.bios);
  }
  EXPECT_EQ(Translate('X', kAlt | kShift, u'X', 0x2D), "0 2D");
}

struct CharCase {
  const char* key;
  std::uint16_t virtualKey;
  std::uint32_t state;
  char16_t ch;
  const char* bios;
};
const CharCase kCharacters[] = {
    {"a", 'A', 0, u'a', "61"},
    {"Shift-A", 'A', kShift, u'A', "41"},
    {"digit", '7', 0, u'7', "37"},
    {"Enter", 0x0D, 0, u'\r', "0D"},
    {"Ctrl-Enter is a line feed", 0x0D, kCtrl, u'\n', "0A"},
    {"Ctrl-J is code 10", 'J', kCtrl, u'\n', "0A"},
    {"Backspace", 0x08, 0, 0x08, "08"},
    {"Ctrl-Backspace", 0x08, kCtrl, 0x7F, "7F"},
    {"Esc with its character", 0x1B, 0, 0x1B, "1B"},
    {"Esc without a character", 0x1B, 0, 0, "1B"},
    {"Ctrl-A", 'A', kCtrl, 1, "01"},
    {"Ctrl-[", 0xDB, kCtrl, 0x1B, "1B"},
    {"e acute", 0xDE, 0, u'é', "82"},
    {"u umlaut", 0xBA, kShift, u'Ü', "9A"},
    {"pound sign", '3', kShift, u'£', "9C"},
    {"box corner", 0, 0, u'┌', "DA"},
    {"no-break space", 0, 0, u'\u00A0', "FF"},
    {"euro sign: not in code page 437", 'E', kAltGr, u'€', "dropped"},
    {"AltGr-Q on a German layout", 'Q', kAltGr, u'@', "40"},
    {"AltGr and a key without a third character", 'T', kAltGr, 0, "none"},
    {"Ctrl-Alt-A", 'A', kCtrl | kAlt, 0, "none"},
    {"half of a pair", 0, 0, 0xD83D, "dropped"},
    {"Shift alone", 0x10, kShift, 0, "none"},
    {"a dead key", 0xDD, 0, 0, "none"},
};

TEST(WindowsKeys, CharactersInCodePage437) {
  for (const CharCase& c : kCharacters) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Translate(c.virtualKey, c.state, c.ch), c.bios);
  }
}

TEST(WindowsKeys, CtrlCAndCtrlBreakAreTheBreakAndKeysGoingUpAreNothing) {
  EXPECT_EQ(Translate('C', kCtrl, 3), "break");
  EXPECT_EQ(Translate('C', kCtrl, 0), "break");
  EXPECT_EQ(Translate(0x03, kCtrl, 0), "break");  // Ctrl-Break
  EXPECT_EQ(Translate('C', 0, u'c'), "63");
  EXPECT_EQ(Translate('C', kAlt, u'c', 0x2E), "0 2E");  // Alt-C
  EXPECT_EQ(Translate('C', kAltGr, u'ć'), "dropped");   // a character, not the break
  EXPECT_EQ(Translate('A', 0, u'a', 0x1E, false), "none");
  EXPECT_EQ(Translate(0x79, 0, 0, 0x44, false), "none");  // F10 going up
}

}  // namespace
