// Key records to PC keys: the extended keys by virtual key through the one scan-code table,
// Alt with the main block, characters into code page 437.
#include "platform/windows/console_keys.h"

#include "platform/cp437.h"
#include "platform/key_scans.h"

namespace pc::win {
namespace {

using keys::KeyId;

// The extended keys by virtual key. The keypad's keys without NumLock come with the same
// virtual keys as the grey ones, without kEnhancedKey.
struct ExtendedRow {
  std::uint16_t virtualKey;
  KeyId key;
};
constexpr ExtendedRow kExtended[] = {
    {kVkUp, keys::kUp},       {kVkDown, keys::kDown},  {kVkLeft, keys::kLeft},
    {kVkRight, keys::kRight}, {kVkHome, keys::kHome},  {kVkEnd, keys::kEnd},
    {kVkPrior, keys::kPgUp},  {kVkNext, keys::kPgDn},  {kVkInsert, keys::kIns},
    {kVkDelete, keys::kDel},  {kVkF1 + 0, keys::kF1},  {kVkF1 + 1, keys::kF2},
    {kVkF1 + 2, keys::kF3},   {kVkF1 + 3, keys::kF4},  {kVkF1 + 4, keys::kF5},
    {kVkF1 + 5, keys::kF6},   {kVkF1 + 6, keys::kF7},  {kVkF1 + 7, keys::kF8},
    {kVkF1 + 8, keys::kF9},   {kVkF1 + 9, keys::kF10}, {kVkF1 + 10, keys::kF11},
    {kVkF1 + 11, keys::kF12},
};

// The PC's scan codes of the main block: Esc 01h, the digit row 02h-0Dh, the letter rows
// 10h-1Bh, 1Eh-29h and 2Bh-35h; Alt with a digit-row key gives 78h-83h instead.
constexpr std::uint8_t kScanEsc = 0x01, kScanBackspace = 0x0E, kScanEnter = 0x1C;
constexpr std::uint8_t kScanDigitRowFirst = 0x02, kScanDigitRowLast = 0x0D;
constexpr std::uint8_t kScanAltDigitRowFirst = 0x78;

bool LetterRowScan(std::uint16_t scan) {
  return (scan >= 0x10 && scan <= 0x1B) || (scan >= 0x1E && scan <= 0x29) ||
         (scan >= 0x2B && scan <= 0x35);
}

KeyResult Char(std::uint8_t ch) { return {KeyResult::Key, ch, 0}; }
KeyResult Scan(std::uint8_t scan) {
  if (scan == 0) return {KeyResult::Dropped, 0, 0};
  return {KeyResult::Key, 0, scan};
}
KeyResult Only(KeyResult::Kind kind) { return {kind, 0, 0}; }

// A typed character as the code page 437 byte that shows it, as the terminal's keys give it.
KeyResult FromCharacter(char16_t ch) {
  if (ch == 0) return Only(KeyResult::None);
  if (ch < 0x80) return Char(static_cast<std::uint8_t>(ch));
  if (ch >= 0xD800 && ch <= 0xDFFF) return Only(KeyResult::Dropped);  // half of a pair
  int code = Cp437CodeFor(ch, 0x80);
  return code < 0 ? Only(KeyResult::Dropped) : Char(static_cast<std::uint8_t>(code));
}

// Alt with a key of the main block: by the letter or digit the key stands for, else by the
// character it types, else by where the key is.
std::uint8_t AltMainBlock(const KeyRecord& r) {
  std::uint16_t vk = r.virtualKey;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) {
    return keys::AltScan(static_cast<std::uint8_t>(vk));
  }
  if (r.ch > ' ' && r.ch < 0x7F) {
    if (std::uint8_t scan = keys::AltScan(static_cast<std::uint8_t>(r.ch))) return scan;
  }
  if (r.scanCode >= kScanDigitRowFirst && r.scanCode <= kScanDigitRowLast) {
    return static_cast<std::uint8_t>(kScanAltDigitRowFirst + r.scanCode - kScanDigitRowFirst);
  }
  if (LetterRowScan(r.scanCode)) return static_cast<std::uint8_t>(r.scanCode);
  return 0;
}

bool KeypadKey(const KeyRecord& r) {
  if (r.virtualKey >= kVkNumpad0 && r.virtualKey <= kVkNumpad9) return true;
  if (r.virtualKey == kVkClear) return true;
  if (r.controlKeys & kEnhancedKey) return false;
  switch (r.virtualKey) {
    case kVkHome:
    case kVkUp:
    case kVkPrior:
    case kVkLeft:
    case kVkRight:
    case kVkEnd:
    case kVkDown:
    case kVkNext:
    case kVkInsert:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeyResult TranslateKey(const KeyRecord& r) {
  if (!r.down) {
    // A code typed on the keypad with Alt held arrives as the character of Alt going up.
    if (r.virtualKey == kVkMenu && r.ch != 0) return FromCharacter(r.ch);
    return Only(KeyResult::None);
  }
  bool alt = (r.controlKeys & (kLeftAltPressed | kRightAltPressed)) != 0;
  bool ctrl = (r.controlKeys & (kLeftCtrlPressed | kRightCtrlPressed)) != 0;
  bool shift = (r.controlKeys & kShiftPressed) != 0;
  std::uint8_t mods = static_cast<std::uint8_t>((alt ? keys::kAlt : 0) | (ctrl ? keys::kCtrl : 0) |
                                                (shift ? keys::kShift : 0));

  if (r.virtualKey == kVkCancel) return Only(KeyResult::Break);
  if (r.ch == 3 || (ctrl && !alt && r.virtualKey == 'C')) return Only(KeyResult::Break);
  // The keypad's keys with Alt held type a character code: the console composes it.
  if (alt && !ctrl && KeypadKey(r)) return Only(KeyResult::None);

  for (const ExtendedRow& row : kExtended) {
    if (row.virtualKey == r.virtualKey) return Scan(keys::ScanFor(row.key, mods));
  }
  switch (r.virtualKey) {
    case kVkTab:
      if (mods == 0) return Char('\t');
      return Scan(keys::ScanFor(keys::kShiftTab, mods));
    case kVkEscape:
      return alt ? Scan(kScanEsc) : Char(0x1B);  // the console may give Esc no character
    case kVkReturn:
      if (alt) return Scan(kScanEnter);
      return Char(r.ch == '\n' ? '\n' : '\r');  // Ctrl-Enter is a line feed, as on the PC
    case kVkBack:
      if (alt) return Scan(kScanBackspace);
      return Char(r.ch == 0x7F ? 0x7F : 0x08);  // Ctrl-Backspace is 7Fh, as on the PC
    case kVkSpace:
      if (alt && !ctrl) return Char(' ');  // Alt-Space gives the space itself on a PC
      break;
    default:
      break;
  }
  if (alt && ctrl) {
    // AltGr (Right Alt as Ctrl and Alt) types the layout's third characters; any other
    // Ctrl-Alt combination gives nothing on a PC.
    return r.ch >= ' ' ? FromCharacter(r.ch) : Only(KeyResult::None);
  }
  if (alt) {
    if (AltMainBlock(r) == 0 && r.ch == 0) return Only(KeyResult::None);  // Alt alone
    return Scan(AltMainBlock(r));
  }
  return FromCharacter(r.ch);
}

}  // namespace pc::win
