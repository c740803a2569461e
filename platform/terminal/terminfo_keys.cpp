// The key strings of the terminal TERM names, from its terminfo description through libtinfo.
#include "platform/terminal/terminfo_keys.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/terminal/charset.h"

// Last: its macros name common words.
#include <term.h>

namespace pc::term {
namespace {

// The editing and cursor keys, in the order they claim a string two of them share (Backspace
// before Del, Shift-Tab before an F-key).
struct CapKey {
  const char* name;
  KeyId key;
  std::uint8_t mods;
  std::uint8_t ch;  // a character key instead of a scan code
};
constexpr CapKey kEditingCaps[] = {
    {"kbs", kNoKey, 0, 0x08},   {"kdch1", kDel, 0, 0},      {"kent", kNoKey, 0, '\r'},
    {"kcbt", kShiftTab, 0, 0},  {"kcuu1", kUp, 0, 0},       {"kcud1", kDown, 0, 0},
    {"kcub1", kLeft, 0, 0},     {"kcuf1", kRight, 0, 0},    {"khome", kHome, 0, 0},
    {"kend", kEnd, 0, 0},       {"kich1", kIns, 0, 0},      {"kpp", kPgUp, 0, 0},
    {"knp", kPgDn, 0, 0},       {"kLFT", kLeft, kShift, 0}, {"kRIT", kRight, kShift, 0},
    {"kHOM", kHome, kShift, 0}, {"kEND", kEnd, kShift, 0},  {"kIC", kIns, kShift, 0},
    {"kDC", kDel, kShift, 0},   {"kPRV", kPgUp, kShift, 0}, {"kNXT", kPgDn, kShift, 0},
    {"kUP", kUp, kShift, 0},    {"kDN", kDown, kShift, 0},
};

// The modified forms: the name and xterm's modifier number 3..8 (kUP5 is Ctrl-Up).
struct ModifiedCap {
  const char* base;
  KeyId key;
};
constexpr ModifiedCap kModifiedCaps[] = {
    {"kUP", kUp},   {"kDN", kDown}, {"kLFT", kLeft}, {"kRIT", kRight}, {"kHOM", kHome},
    {"kEND", kEnd}, {"kIC", kIns},  {"kDC", kDel},   {"kPRV", kPgUp},  {"kNXT", kPgDn},
};

// kf1..kf63 by the terminfo convention: twelve keys for each of plain, Shift, Ctrl,
// Ctrl-Shift, Alt and Alt-Shift.
constexpr std::uint8_t kFunctionKeyMods[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
constexpr int kFunctionKeys = 63;

std::uint8_t ModsFromNumber(int n) {
  unsigned bits = static_cast<unsigned>(n - 1);
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kShift;
  if (bits & 2) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return mods;
}

const char* Cap(const char* name) {
  char buffer[16];
  std::strncpy(buffer, name, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = 0;
  char* s = tigetstr(buffer);
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

void Add(KeyTable& table, const char* bytes, KeyId key, std::uint8_t mods, std::uint8_t ch) {
  if (bytes == nullptr) return;
  // A description writes NUL as 80h (its strings end at a NUL): the PC keyboard's 0 before a
  // scan code, as DOS-style terminals send it.
  char sent[kMaxKeyString + 1];
  std::size_t n = 0;
  for (; bytes[n] != 0 && n < sizeof sent; ++n) sent[n] = bytes[n] == '\x80' ? 0 : bytes[n];
  if (bytes[n] != 0) return;  // longer than any key string
  AddKeyString(table, std::string_view(sent, n), ch, ch != 0 ? 0 : ScanFor(key, mods));
}

// A string that names its own modifiers (xterm's "1;2P", rxvt's "11^"): the built-in forms
// read them from the string, whatever number the description gives the key.
bool SaysItsModifiers(const char* s) {
  std::string_view v = s;
  if (v.find(';') != std::string_view::npos) return true;
  if (v.size() < 2) return false;
  char last = v.back(), before = v[v.size() - 2];
  return (last == '$' || last == '^' || last == '@') && before >= '0' && before <= '9';
}

void FillFromDescription(KeyTable& table) {
  for (const CapKey& c : kEditingCaps) Add(table, Cap(c.name), c.key, c.mods, c.ch);
  char name[16];
  for (int n = 1; n <= 12; ++n) {
    std::snprintf(name, sizeof name, "kf%d", n);
    Add(table, Cap(name), static_cast<KeyId>(kF1 + n - 1), 0, 0);
  }
  for (const ModifiedCap& c : kModifiedCaps) {
    for (int m = 3; m <= 8; ++m) {
      std::snprintf(name, sizeof name, "%s%d", c.base, m);
      Add(table, Cap(name), c.key, ModsFromNumber(m), 0);
    }
  }
  // rxvt's descriptions number its keys its own way (F11-F20 for Shift-F1..F10, and on with
  // its $ ^ @ forms, Shift-Del is "3$"); the built-in forms know that layout.
  const char* shiftDel = Cap("kDC");
  if (shiftDel != nullptr && std::strchr(shiftDel, '$') != nullptr) return;
  for (int n = 13; n <= kFunctionKeys; ++n) {
    std::snprintf(name, sizeof name, "kf%d", n);
    const char* s = Cap(name);
    if (s == nullptr || SaysItsModifiers(s)) continue;
    Add(table, s, static_cast<KeyId>(kF1 + (n - 1) % 12), kFunctionKeyMods[(n - 1) / 12], 0);
  }
}

}  // namespace

bool LoadTerminalKeys(const char* term, KeyTable& table) {
  table.count = 0;
  if (term == nullptr || *term == 0) return false;
  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) == 0 && status == 1) {
    FillFromDescription(table);
    del_curterm(cur_term);
    return true;
  }
  if (Cp437Terminal(term)) {
    AddBbsTerminalKeys(table);
    return true;
  }
  return false;
}

}  // namespace pc::term
