// The escape sequences terminals send for the PC's extended keys, by terminal: xterm and its
// kin, the VT100 and VT220, rxvt, tmux and the Linux console.
#include "platform/terminal/key_sequences.h"

namespace pc::term {
namespace {

using enum keys::KeyId;
using enum keys::Mods;

// Each row is keyed by form and code together, and no pair occurs twice, so the order of the rows
// does not affect a lookup; a second row for a pair would never be found, as the first match wins.
// The terminals text is not compared: a row counts whichever terminal is in use, so one sequence
// cannot mean two things here. Where a terminal differs, its own key strings are asked first: Esc
// O t is keypad 4 here, but F5 once AddBbsTerminalKeys has put that string in the table. A row has
// either a key or, with kNoKey, a character in ch.
constexpr SequenceRow kSequences[] = {
    // Cursor keys in normal mode, and xterm's Home, End and modified F1-F4.
    {"xterm vt100 rxvt linux", kCsiLetter, 'A', kUp, 0, 0},
    {"xterm vt100 rxvt linux", kCsiLetter, 'B', kDown, 0, 0},
    {"xterm vt100 rxvt linux", kCsiLetter, 'C', kRight, 0, 0},
    {"xterm vt100 rxvt linux", kCsiLetter, 'D', kLeft, 0, 0},
    {"xterm", kCsiLetter, 'H', kHome, 0, 0},
    {"xterm", kCsiLetter, 'F', kEnd, 0, 0},
    {"xterm", kCsiLetter, 'P', kF1, 0, 0},
    {"xterm", kCsiLetter, 'Q', kF2, 0, 0},
    {"xterm", kCsiLetter, 'R', kF3, 0, 0},
    {"xterm", kCsiLetter, 'S', kF4, 0, 0},
    {"xterm rxvt linux", kCsiLetter, 'Z', kShiftTab, 0, 0},
    {"rxvt", kCsiLetter, 'a', kUp, kShift, 0},
    {"rxvt", kCsiLetter, 'b', kDown, kShift, 0},
    {"rxvt", kCsiLetter, 'c', kRight, kShift, 0},
    {"rxvt", kCsiLetter, 'd', kLeft, kShift, 0},
    // Editing keypad and function keys.
    {"vt220 linux", kCsiNumber, 1, kHome, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 2, kIns, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 3, kDel, 0, 0},
    {"vt220 linux", kCsiNumber, 4, kEnd, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 5, kPgUp, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 6, kPgDn, 0, 0},
    {"rxvt", kCsiNumber, 7, kHome, 0, 0},
    {"rxvt", kCsiNumber, 8, kEnd, 0, 0},
    {"rxvt, old xterm", kCsiNumber, 11, kF1, 0, 0},
    {"rxvt, old xterm", kCsiNumber, 12, kF2, 0, 0},
    {"rxvt, old xterm", kCsiNumber, 13, kF3, 0, 0},
    {"rxvt, old xterm", kCsiNumber, 14, kF4, 0, 0},
    {"xterm vt220 rxvt", kCsiNumber, 15, kF5, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 17, kF6, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 18, kF7, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 19, kF8, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 20, kF9, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 21, kF10, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 23, kF11, 0, 0},
    {"xterm vt220 rxvt linux", kCsiNumber, 24, kF12, 0, 0},
    // rxvt and the Linux console send Shift-F1/F2 as F11/F12 and go on from there.
    {"rxvt linux", kCsiNumber, 25, kF3, kShift, 0},
    {"rxvt linux", kCsiNumber, 26, kF4, kShift, 0},
    {"rxvt linux", kCsiNumber, 28, kF5, kShift, 0},
    {"rxvt linux", kCsiNumber, 29, kF6, kShift, 0},
    {"rxvt linux", kCsiNumber, 31, kF7, kShift, 0},
    {"rxvt linux", kCsiNumber, 32, kF8, kShift, 0},
    {"rxvt linux", kCsiNumber, 33, kF9, kShift, 0},
    {"rxvt linux", kCsiNumber, 34, kF10, kShift, 0},
    // Application cursor mode, F1-F4, and rxvt's Ctrl-arrows.
    {"xterm vt100 tmux", kSs3Letter, 'A', kUp, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'B', kDown, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'C', kRight, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'D', kLeft, 0, 0},
    {"xterm", kSs3Letter, 'H', kHome, 0, 0},
    {"xterm", kSs3Letter, 'F', kEnd, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'P', kF1, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'Q', kF2, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'R', kF3, 0, 0},
    {"xterm vt100 tmux", kSs3Letter, 'S', kF4, 0, 0},
    {"rxvt", kSs3Letter, 'a', kUp, kCtrl, 0},
    {"rxvt", kSs3Letter, 'b', kDown, kCtrl, 0},
    {"rxvt", kSs3Letter, 'c', kRight, kCtrl, 0},
    {"rxvt", kSs3Letter, 'd', kLeft, kCtrl, 0},
    // The numeric keypad in application mode.
    {"vt100 keypad", kSs3Letter, 'M', kNoKey, 0, '\r'},
    {"vt100 keypad", kSs3Letter, 'X', kNoKey, 0, '='},
    {"vt100 keypad", kSs3Letter, 'j', kNoKey, 0, '*'},
    {"vt100 keypad", kSs3Letter, 'k', kNoKey, 0, '+'},
    {"vt100 keypad", kSs3Letter, 'l', kNoKey, 0, ','},
    {"vt100 keypad", kSs3Letter, 'm', kNoKey, 0, '-'},
    {"vt100 keypad", kSs3Letter, 'n', kNoKey, 0, '.'},
    {"vt100 keypad", kSs3Letter, 'o', kNoKey, 0, '/'},
    {"vt100 keypad", kSs3Letter, 'p', kNoKey, 0, '0'},
    {"vt100 keypad", kSs3Letter, 'q', kNoKey, 0, '1'},
    {"vt100 keypad", kSs3Letter, 'r', kNoKey, 0, '2'},
    {"vt100 keypad", kSs3Letter, 's', kNoKey, 0, '3'},
    {"vt100 keypad", kSs3Letter, 't', kNoKey, 0, '4'},
    {"vt100 keypad", kSs3Letter, 'u', kNoKey, 0, '5'},
    {"vt100 keypad", kSs3Letter, 'v', kNoKey, 0, '6'},
    {"vt100 keypad", kSs3Letter, 'w', kNoKey, 0, '7'},
    {"vt100 keypad", kSs3Letter, 'x', kNoKey, 0, '8'},
    {"vt100 keypad", kSs3Letter, 'y', kNoKey, 0, '9'},
    // The Linux console's F1-F5.
    {"linux", kLinuxLetter, 'A', kF1, 0, 0},
    {"linux", kLinuxLetter, 'B', kF2, 0, 0},
    {"linux", kLinuxLetter, 'C', kF3, 0, 0},
    {"linux", kLinuxLetter, 'D', kF4, 0, 0},
    {"linux", kLinuxLetter, 'E', kF5, 0, 0},
};

}  // namespace

// Searches the table from the top and hands out a pointer into it, which stays valid for the whole
// run because the table is constant static data. The code is eight bits wide, so a number read
// from a sequence has to be range-checked before the call: 258 would be narrowed to 2 and come
// back as Ins.
const SequenceRow* FindSequence(Form form, std::uint8_t code) {
  // The row is taken by reference because its address is returned; a copy would be gone once the
  // loop ends.
  for (const SequenceRow& row : kSequences) {
    // Both parts must match, since a letter changes its meaning with the form: 'A' is Up under
    // kCsiLetter but F1 under kLinuxLetter. Case counts too: under kSs3Letter, 'A' is plain Up and
    // 'a' is Up with Ctrl.
    if (row.form == form && row.code == code) return &row;
  }
  // Reached for the gaps in the numbering as well: kCsiNumber 16, between F5 at 15 and F6 at 17,
  // has no row. The result must be tested before it is used.
  return nullptr;
}

}  // namespace pc::term
