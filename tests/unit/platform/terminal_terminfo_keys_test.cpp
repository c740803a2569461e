// The key strings of real terminfo descriptions (ncurses-term) through the decoder: each gives
// the PC key its description names it for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo_keys.h"

// Last: its macros name common words.
#include <term.h>

namespace {

using pc::term::Decoded;
using pc::term::KeyDecoder;
using pc::term::KeyTable;

// "0 3B" for an extended key, "08" for a character, else what came.
std::string Describe(const Decoded& d) {
  char text[16];
  if (d.kind == Decoded::Key) {
    std::snprintf(text, sizeof text, d.ch == 0 ? "0 %02X" : "%02X", d.ch == 0 ? d.scan : d.ch);
    return text;
  }
  return d.kind == Decoded::Mouse ? "mouse" : d.kind == Decoded::Dropped ? "dropped" : "other";
}

// Every result the bytes give, byte by byte, then the wait running out.
std::vector<std::string> Decode(const KeyTable* table, const std::string& bytes) {
  KeyDecoder decoder;
  decoder.keys = table;
  std::vector<std::string> out;
  for (char c : bytes) {
    Decoded d;
    do {
      d = DecodeByte(decoder, static_cast<std::uint8_t>(c));
      if (d.kind != Decoded::NeedMore) out.push_back(Describe(d));
    } while (!d.consumed);
  }
  Decoded d = DecodeTimeOut(decoder);
  if (d.kind != Decoded::NeedMore) out.push_back(Describe(d));
  return out;
}

using Out = std::vector<std::string>;

// What the PC keyboard gives, written out: F1..F12 plain, with Shift, Ctrl and Alt.
const int kFunctionScans[4][12] = {
    {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x85, 0x86},
    {0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x87, 0x88},
    {0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x89, 0x8A},
    {0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x8B, 0x8C},
};
enum Column { kPlain, kShifted, kCtrl, kAlt };

std::string Scan(int scan) {
  char text[8];
  std::snprintf(text, sizeof text, "0 %02X", scan);
  return text;
}
std::string FKey(Column column, int f) { return Scan(kFunctionScans[column][f - 1]); }

// kfN as terminfo numbers them: twelve each for plain, Shift, Ctrl, Ctrl-Shift (as Ctrl on the
// PC), Alt and Alt-Shift (as Alt).
std::string ConventionFKey(int n) {
  static const Column groups[] = {kPlain, kShifted, kCtrl, kCtrl, kAlt, kAlt};
  return FKey(groups[(n - 1) / 12], (n - 1) % 12 + 1);
}

// rxvt's own layout: F11-F20 are Shift-F1..F10 (F11 and F12 plain as well), then Shift-F11/F12,
// Ctrl-F1..F12, Ctrl-Shift-F3..F12.
std::string RxvtFKey(int n) {
  if (n <= 12) return FKey(kPlain, n);
  if (n <= 22) return FKey(kShifted, n - 10);
  if (n <= 34) return FKey(kCtrl, n - 22);
  if (n <= 44) return FKey(kCtrl, n - 32);
  return "none";
}

// The editing keys: the name, then what the PC gives plain, with Ctrl and with Alt (Shift is
// plain on the PC).
struct EditingKey {
  const char* plainCap;
  const char* modifiedBase;  // kUP3, kUP5, ...; the bare name is the shifted key
  const char* plain;
  int ctrl, alt;
};
const EditingKey kEditingKeys[] = {
    {"kcuu1", "kUP", "0 48", 0x8D, 0x98},  {"kcud1", "kDN", "0 50", 0x91, 0xA0},
    {"kcub1", "kLFT", "0 4B", 0x73, 0x9B}, {"kcuf1", "kRIT", "0 4D", 0x74, 0x9D},
    {"khome", "kHOM", "0 47", 0x77, 0x97}, {"kend", "kEND", "0 4F", 0x75, 0x9F},
    {"kich1", "kIC", "0 52", 0x92, 0xA2},  {"kdch1", "kDC", "0 53", 0x93, 0xA3},
    {"kpp", "kPRV", "0 49", 0x84, 0x99},   {"knp", "kNXT", "0 51", 0x76, 0xA1},
};

struct Expected {
  std::string cap, bytes, key;
};

std::string Cap(const std::string& name) {
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back(0);
  const char* s = tigetstr(buffer.data());
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  std::string bytes = s;
  for (char& c : bytes) {
    if (c == '\x80') c = 0;  // terminfo's way of writing NUL
  }
  return bytes;
}

// Every key string of the description with the key it names, read straight from terminfo.
std::vector<Expected> KeysOf(const char* term, bool rxvtLayout) {
  std::vector<Expected> keys;
  int status = 0;
  if (setupterm(term, 1, &status) != 0 || status != 1) return keys;
  auto add = [&](const std::string& cap, const std::string& key) {
    std::string bytes = Cap(cap);
    if (!bytes.empty()) keys.push_back({cap, bytes, key});
  };
  add("kbs", "08");
  add("kent", "0D");
  add("kcbt", "0 0F");
  for (const EditingKey& k : kEditingKeys) {
    add(k.plainCap, k.plain);
    add(k.modifiedBase, k.plain);
    for (int m = 3; m <= 8; ++m) {
      bool ctrl = (m - 1) & 4, alt = (m - 1) & 2;
      add(k.modifiedBase + std::to_string(m), alt ? Scan(k.alt) : ctrl ? Scan(k.ctrl) : k.plain);
    }
  }
  for (int n = 1; n <= 63; ++n) {
    add("kf" + std::to_string(n), rxvtLayout ? RxvtFKey(n) : ConventionFKey(n));
  }
  del_curterm(cur_term);
  return keys;
}

struct TermCase {
  const char* term;
  bool rxvtLayout = false;
};
const TermCase kTerms[] = {
    {"xterm"},
    {"xterm-256color"},
    {"xterm-new"},
    {"kitty"},
    {"alacritty"},
    {"konsole"},
    {"konsole-256color"},
    {"vte"},
    {"vte-256color"},
    {"gnome-256color"},
    {"tmux"},
    {"tmux-256color"},
    {"screen"},
    {"screen-256color"},
    {"rxvt", true},
    {"rxvt-unicode", true},
    {"rxvt-unicode-256color", true},
    {"putty"},
    {"putty-256color"},
    {"putty-sco"},
    {"linux"},
    {"scoansi"},
    {"cons25"},
    {"st-256color"},
    {"vt220"},
    {"mintty"},
    {"iterm2"},
    {"ms-terminal"},
    {"pcansi"},
    {"ansi.sys"},
};

std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex,
                  c == 0x1B                 ? "\\E"
                  : (c < 0x20 || c >= 0x7F) ? "\\x%02X"
                                            : "%c",
                  c);
    out += hex;
  }
  return out;
}

TEST(TerminfoKeys, EveryKeyStringOfTheDescriptionsGivesItsPcKey) {
  for (const TermCase& t : kTerms) {
    SCOPED_TRACE(t.term);
    std::vector<Expected> keys = KeysOf(t.term, t.rxvtLayout);
    ASSERT_FALSE(keys.empty()) << "no terminfo description (ncurses-term installed?)";
    KeyTable table;
    ASSERT_TRUE(pc::term::LoadTerminalKeys(t.term, table));
    for (const Expected& k : keys) {
      // A string two keys share means the first of them; any of them is right here, the
      // rows that matter have tests of their own.
      bool shared = false, agrees = false;
      for (const Expected& other : keys) {
        if (&other != &k && other.bytes == k.bytes) {
          shared = true;
          agrees = agrees || Decode(&table, k.bytes) == Out{other.key};
        }
      }
      if (shared && agrees) continue;
      EXPECT_EQ(Decode(&table, k.bytes), Out{k.key}) << k.cap << "=" << Printable(k.bytes);
    }
  }
}

TEST(TerminfoKeys, WhatTheDescriptionSaysOverTheBuiltInForms) {
  KeyTable sco, linux, xterm, putty;
  ASSERT_TRUE(pc::term::LoadTerminalKeys("scoansi", sco));
  ASSERT_TRUE(pc::term::LoadTerminalKeys("linux", linux));
  ASSERT_TRUE(pc::term::LoadTerminalKeys("xterm", xterm));
  ASSERT_TRUE(pc::term::LoadTerminalKeys("putty-sco", putty));
  // SCO ANSI: Esc [ M is F1, not the start of a mouse report that swallows the next keys.
  EXPECT_EQ(Decode(&sco, "\x1b[Mabc"), (Out{"0 3B", "61", "62", "63"}));
  EXPECT_EQ(Decode(&sco, "\x1b[V"), (Out{"0 44"}));  // F10
  EXPECT_EQ(Decode(&sco, "\x7f\b"), (Out{"0 53", "08"}));
  // xterm has no Esc [ M key: a legacy mouse report stays one.
  EXPECT_EQ(Decode(&xterm, "\x1b[M !!a"), (Out{"mouse", "61"}));
  // The Linux console: Shift-F1 and Shift-Tab.
  EXPECT_EQ(Decode(&linux, "\x1b[25~\x1b\t"), (Out{"0 54", "0 0F"}));
  // PuTTY's SCO mode sends 7F for both Backspace and Del: Backspace, as typing needs.
  EXPECT_EQ(Decode(&putty, "\x7f"), (Out{"08"}));
  // Strings no description claims keep their built-in meaning.
  EXPECT_EQ(Decode(&sco, "\x1b[5~\x1bOA\x1b[<0;3;4M"), (Out{"0 49", "0 48", "mouse"}));
  EXPECT_EQ(Decode(&sco, "\x1b[1;5A"), (Out{"0 8D"}));
}

TEST(TerminfoKeys, BbsTerminalsWithoutADescriptionUseTheirBuiltInRows) {
  KeyTable table;
  ASSERT_TRUE(pc::term::LoadTerminalKeys("syncterm", table));
  EXPECT_EQ(Decode(&table, "\b\x7f\x1b[K\x1b[@\x1b[V\x1b[U\x1bOt\x1b[H"),
            (Out{"08", "0 53", "0 4F", "0 52", "0 49", "0 51", "0 3F", "0 47"}));
  EXPECT_EQ(Decode(&table, "\x1b[A\x1b[21~\x1bOP"), (Out{"0 48", "0 44", "0 3B"}));
}

TEST(TerminfoKeys, NoTermOrNoDescriptionLeavesTheBuiltInForms) {
  KeyTable table;
  EXPECT_FALSE(pc::term::LoadTerminalKeys(nullptr, table));
  EXPECT_FALSE(pc::term::LoadTerminalKeys("", table));
  EXPECT_FALSE(pc::term::LoadTerminalKeys("no-such-terminal-here", table));
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(Decode(&table, "\x7f\x1b[V\x1b[M !!"), (Out{"08", "dropped", "mouse"}));
}

}  // namespace
