// The key decoder's state machine: one byte at a time from the terminal into PC keys, mouse
// reports and breaks, with the terminal's own key strings ahead of the built-in forms.
#include "platform/terminal/key_decoder.h"

#include <cstring>

#include "platform/cp437.h"

namespace pc::term {
namespace {

enum State : std::uint8_t {
  kGround,
  kEsc,          // Esc
  kEscEsc,       // Esc Esc: rxvt's Alt in front of a sequence, or Alt-Esc
  kCsi,          // Esc [
  kSs3,          // Esc O
  kLinuxFn,      // Esc [ [ : the Linux console's F1..F5
  kLegacyMouse,  // Esc [ M and three raw bytes
  kUtf8,
  kTable,  // a row of the key table goes on where the built-in forms would end
};

// ------------------------------------------------------------------ the sequences, by terminal

enum Form : char {
  kCsiLetter = '[',    // Esc [ <final>, modified as Esc [ 1 ; <mod> <final>
  kCsiNumber = '~',    // Esc [ <n> ~, modified as Esc [ <n> ; <mod> ~ (rxvt: $ ^ @ for ~)
  kSs3Letter = 'O',    // Esc O <final>, modified as Esc O <mod> <final> or Esc O 1 ; <mod> <final>
  kLinuxLetter = 'L',  // Esc [ [ <final>
};

struct SequenceRow {
  const char* terminals;  // who sends it; for the reader only
  Form form;
  std::uint8_t code;  // final byte of a letter form, number of a ~ form
  KeyId key;
  std::uint8_t mods;  // modifiers the sequence itself stands for
  char ch;            // keypad keys in application mode give a character instead of a key
};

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

// Alt and a key of the main block, sent as Esc and the key: the scan codes of keys::AltScan.
using keys::AltScan;

// ------------------------------------------------------------------ results

Decoded KeyChar(std::uint8_t ch) {
  Decoded d;
  d.kind = Decoded::Key;
  d.ch = ch;
  return d;
}

Decoded KeyScan(std::uint8_t scan) {
  Decoded d;
  if (scan == 0) {
    d.kind = Decoded::Dropped;
    return d;
  }
  d.kind = Decoded::Key;
  d.scan = scan;
  return d;
}

Decoded Result(Decoded::Kind kind) {
  Decoded d;
  d.kind = kind;
  return d;
}

Decoded NotConsumed(Decoded d) {
  d.consumed = false;
  return d;
}

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). False when out of range.
bool ModsFromParam(std::uint16_t param, std::uint8_t& mods) {
  if (param <= 1) return true;
  if (param > 16) return false;
  unsigned bits = param - 1u;
  if (bits & 1) mods |= kShift;
  if (bits & (2 | 8)) mods |= kAlt;
  if (bits & 4) mods |= kCtrl;
  return true;
}

Decoded FromRow(Form form, std::uint8_t code, std::uint8_t mods) {
  for (const SequenceRow& row : kSequences) {
    if (row.form != form || row.code != code) continue;
    if (row.key == kNoKey)
      return mods == 0 ? KeyChar(static_cast<std::uint8_t>(row.ch)) : Result(Decoded::Dropped);
    return KeyScan(ScanFor(row.key, static_cast<std::uint8_t>(mods | row.mods)));
  }
  return Result(Decoded::Dropped);
}

bool NothingCollected(const KeyDecoder& d) {
  return d.paramCount == 0 && d.prefix == 0 && d.intermediate == 0 && !d.strange;
}

void StartSequence(KeyDecoder& d, std::uint8_t state) {
  bool alt = d.alt;
  ResetDecoder(d);
  d.state = state;
  d.alt = alt;
}

void CollectParam(KeyDecoder& d, std::uint8_t byte) {
  if (byte == ';') {
    if (d.paramCount == 0) d.paramCount = 1;
    if (d.paramCount < 255) ++d.paramCount;
    if (d.paramCount > 4) d.strange = true;
    return;
  }
  if (d.paramCount == 0) d.paramCount = 1;
  if (d.paramCount > 4) return;
  std::uint16_t& p = d.params[d.paramCount - 1];
  unsigned value = p * 10u + (byte - '0');
  p = static_cast<std::uint16_t>(value > 9999 ? 9999 : value);
}

// A letter final after optional "1;mod" or "mod" parameters (both forms are in use).
Decoded LetterKey(const KeyDecoder& d, Form form, std::uint8_t final) {
  std::uint8_t mods = d.alt ? kAlt : 0;
  bool ok = true;
  if (d.paramCount == 1) {
    ok = ModsFromParam(d.params[0], mods);
  } else if (d.paramCount == 2) {
    ok = d.params[0] <= 1 && ModsFromParam(d.params[1], mods);
  } else if (d.paramCount > 2) {
    ok = false;
  }
  if (!ok) return Result(Decoded::Dropped);
  return FromRow(form, final, mods);
}

Decoded SgrMouse(const KeyDecoder& d, std::uint8_t final) {
  if (d.paramCount != 3 || d.params[1] == 0 || d.params[2] == 0) return Result(Decoded::Dropped);
  Decoded r = Result(Decoded::Mouse);
  std::uint16_t cb = d.params[0];
  r.mouse.button = static_cast<std::uint8_t>(cb & 3);
  r.mouse.motion = (cb & 32) != 0;
  r.mouse.wheel = (cb & 64) != 0;
  r.mouse.release = final == 'm';
  r.mouse.column = d.params[1];
  r.mouse.row = d.params[2];
  return r;
}

Decoded CsiFinal(const KeyDecoder& d, std::uint8_t final) {
  if (d.strange) return Result(Decoded::Dropped);
  if (d.prefix == '<' && d.intermediate == 0 && (final == 'M' || final == 'm')) {
    return SgrMouse(d, final);
  }
  if (d.prefix != 0 || d.intermediate != 0) return Result(Decoded::Dropped);
  std::uint8_t mods = d.alt ? kAlt : 0;
  switch (final) {
    case '~':
    case '$':  // rxvt: Shift
    case '^':  // rxvt: Ctrl
    case '@':  // rxvt: Ctrl-Shift
      if (final == '$') mods |= kShift;
      if (final == '^') mods |= kCtrl;
      if (final == '@') mods |= kCtrl | kShift;
      if (d.paramCount < 1 || d.paramCount > 2 || d.params[0] > 255) {
        return Result(Decoded::Dropped);
      }
      if (d.paramCount == 2 && !ModsFromParam(d.params[1], mods)) {
        return Result(Decoded::Dropped);
      }
      return FromRow(kCsiNumber, static_cast<std::uint8_t>(d.params[0]), mods);
    default:
      return LetterKey(d, kCsiLetter, final);
  }
}

Decoded LegacyMouse(const KeyDecoder& d) {
  int cb = d.raw[0] - 32, column = d.raw[1] - 32, row = d.raw[2] - 32;
  if (column < 1 || row < 1) return Result(Decoded::Dropped);
  Decoded r = Result(Decoded::Mouse);
  r.mouse.button = static_cast<std::uint8_t>(cb & 3);
  r.mouse.motion = (cb & 32) != 0;
  r.mouse.wheel = (cb & 64) != 0;
  r.mouse.release = r.mouse.button == 3 && !r.mouse.wheel && !r.mouse.motion;
  r.mouse.column = static_cast<std::uint16_t>(column);
  r.mouse.row = static_cast<std::uint16_t>(row);
  return r;
}

// The code page 437 byte that shows this character, looked for among the bytes above 7Fh only:
// the low bytes are the controls and ASCII the terminal sends as themselves.
Decoded FromCodePoint(std::uint32_t cp) {
  int code = Cp437CodeFor(cp, 0x80);
  return code < 0 ? Result(Decoded::Dropped) : KeyChar(static_cast<std::uint8_t>(code));
}

Decoded Ground(KeyDecoder& d, std::uint8_t b) {
  if (b == 0x1B) {
    d.state = kEsc;
    return {};
  }
  if (b < 0x80) {
    switch (b) {
      case 0:  // Ctrl-@: no character a PC key gives
        return Result(Decoded::Dropped);
      case 3:
        return Result(Decoded::Break);
      case '\r':
        return KeyChar('\r');
      case '\n':  // Ctrl-J, as on the PC; the key pump drops the LF of a CR LF
        return KeyChar('\n');
      case 0x7F:
      case 0x08:
        return KeyChar(0x08);
      default:
        return KeyChar(b);
    }
  }
  // A character of the code page itself; none in ASCII.
  if (d.charset == Charset::Cp437) return KeyChar(b);
  if (d.charset == Charset::Ascii) return Result(Decoded::Dropped);
  // A UTF-8 lead byte, or a byte that cannot start a character.
  if (b >= 0xC2 && b <= 0xDF) {
    d.need = 1, d.codePoint = b & 0x1F, d.minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    d.need = 2, d.codePoint = b & 0x0F, d.minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    d.need = 3, d.codePoint = b & 0x07, d.minimum = 0x10000;
  } else {
    return Result(Decoded::Dropped);
  }
  d.state = kUtf8;
  return {};
}

Decoded AfterEsc(KeyDecoder& d, std::uint8_t b) {
  switch (b) {
    case '[':
      StartSequence(d, kCsi);
      return {};
    case 'O':
      StartSequence(d, kSs3);
      return {};
    case 0x1B:
      d.state = kEscEsc;
      return {};
    case 3:
      ResetDecoder(d);
      return Result(Decoded::Break);
    case '\r':
    case '\n':
      ResetDecoder(d);
      return KeyScan(0x1C);  // Alt-Enter
    case 0x7F:
    case 0x08:
      ResetDecoder(d);
      return KeyScan(0x0E);  // Alt-Backspace
    case '\t':
      ResetDecoder(d);
      return KeyScan(0xA5);  // Alt-Tab
    case ' ':
      ResetDecoder(d);
      return KeyChar(' ');  // Alt-Space gives the space itself on a PC
    default:
      break;
  }
  ResetDecoder(d);
  if (b >= 0x80) return NotConsumed(KeyChar(0x1B));  // Esc, then a character of its own
  if (b < 0x20) return Result(Decoded::Dropped);     // Ctrl-Alt combinations: nothing on a PC
  return KeyScan(AltScan(b));
}

Decoded InCsi(KeyDecoder& d, std::uint8_t b) {
  if (b == '[' && NothingCollected(d)) {
    d.state = kLinuxFn;
    return {};
  }
  if (b == 'M' && NothingCollected(d) && !d.alt) {
    d.state = kLegacyMouse;
    d.need = 3;
    return {};
  }
  if ((b >= '0' && b <= '9') || b == ';') {
    CollectParam(d, b);
    return {};
  }
  if (b == ':') {  // sub-parameters: no key we know sends them
    d.strange = true;
    return {};
  }
  if (b >= 0x3C && b <= 0x3F) {
    if (NothingCollected(d)) {
      d.prefix = b;
    } else {
      d.strange = true;
    }
    return {};
  }
  if (b >= 0x20 && b <= 0x2F && !(b == '$' && d.prefix == 0)) {
    if (d.intermediate != 0) d.strange = true;
    d.intermediate = b;
    return {};
  }
  if ((b >= 0x40 && b <= 0x7E) || b == '$') {
    Decoded r = CsiFinal(d, b);
    ResetDecoder(d);
    return r;
  }
  // A byte no sequence holds: what came so far is dropped, the byte stands on its own.
  bool altBracket = NothingCollected(d) && !d.alt;
  ResetDecoder(d);
  return NotConsumed(altBracket ? KeyScan(0x1A) : Result(Decoded::Dropped));
}

Decoded InSs3(KeyDecoder& d, std::uint8_t b) {
  if ((b >= '0' && b <= '9') || b == ';') {
    CollectParam(d, b);
    return {};
  }
  if (b >= 0x40 && b <= 0x7E) {
    Decoded r = d.strange ? Result(Decoded::Dropped) : LetterKey(d, kSs3Letter, b);
    ResetDecoder(d);
    return r;
  }
  bool altO = NothingCollected(d) && !d.alt;
  ResetDecoder(d);
  return NotConsumed(altO ? KeyScan(0x18) : Result(Decoded::Dropped));
}

Decoded InLinuxFn(KeyDecoder& d, std::uint8_t b) {
  std::uint8_t mods = d.alt ? kAlt : 0;
  ResetDecoder(d);
  if (b >= 0x20 && b <= 0x7E) return FromRow(kLinuxLetter, b, mods);
  return NotConsumed(Result(Decoded::Dropped));
}

Decoded InLegacyMouse(KeyDecoder& d, std::uint8_t b) {
  if (b < 0x20 || b == 0x7F) {
    ResetDecoder(d);
    return NotConsumed(Result(Decoded::Dropped));
  }
  d.raw[3 - d.need] = b;
  if (--d.need > 0) return {};
  Decoded r = LegacyMouse(d);
  ResetDecoder(d);
  return r;
}

Decoded InUtf8(KeyDecoder& d, std::uint8_t b) {
  if ((b & 0xC0) != 0x80) {
    ResetDecoder(d);
    return NotConsumed(Result(Decoded::Dropped));
  }
  d.codePoint = (d.codePoint << 6) | (b & 0x3Fu);
  if (--d.need > 0) return {};
  std::uint32_t cp = d.codePoint;
  bool valid = cp >= d.minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  ResetDecoder(d);
  return valid ? FromCodePoint(cp) : Result(Decoded::Dropped);
}

// ------------------------------------------------------------------ the terminal's key table

// The code page 437 BBS terminals' strings that the built-in forms do not know, or know as
// another key.
struct BbsRow {
  const char* bytes;
  std::uint8_t ch;
  KeyId key;
};
constexpr BbsRow kBbsKeys[] = {
    {"\x08", 0x08, kNoKey},  // Backspace
    {"\x7f", 0, kDel},      {"\x1b[H", 0, kHome}, {"\x1b[K", 0, kEnd}, {"\x1b[@", 0, kIns},
    {"\x1b[V", 0, kPgUp},   {"\x1b[U", 0, kPgDn}, {"\x1bOt", 0, kF5},
};

bool Fits(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(kMaxKeyString)) return false;
  auto first = static_cast<std::uint8_t>(bytes[0]);
  if (bytes.size() == 1) return (first < 0x20 || first == 0x7F) && first != 0x1B && first != 3;
  return first == 0x1B || first == 0;
}

Decoded FromKeyString(const KeyString& row) {
  return row.ch != 0 ? KeyChar(row.ch) : KeyScan(row.scan);
}

// Whether a row is the sequence so far (exact, 1 + its index) and whether a longer row starts
// with it.
struct TableMatch {
  int exact = 0;
  bool longer = false;
};

TableMatch MatchTable(const KeyTable& table, const std::uint8_t* seq, int length) {
  TableMatch m;
  for (int i = 0; i < table.count; ++i) {
    const KeyString& row = table.rows[i];
    if (row.length < length || std::memcmp(row.bytes, seq, static_cast<std::size_t>(length)) != 0)
      continue;
    if (row.length == length) {
      if (m.exact == 0) m.exact = i + 1;
    } else {
      m.longer = true;
    }
  }
  return m;
}

// A byte that may begin a row: Esc, or a control byte some row begins with.
bool MayStartRow(const KeyTable& table, std::uint8_t b) {
  if (b >= 0x20 && b != 0x7F) return false;
  if (b == 0x1B) return true;
  for (int i = 0; i < table.count; ++i) {
    if (table.rows[i].bytes[0] == b) return true;
  }
  return false;
}

Decoded BuiltIn(KeyDecoder& d, std::uint8_t b);

// The built-in forms start their sequences afresh; the match against the table goes on.
void KeepMatch(KeyDecoder& to, const KeyDecoder& from) {
  std::memcpy(to.seq, from.seq, sizeof to.seq);
  to.seqLength = from.seqLength;
  to.offTable = from.offTable;
  to.tableRow = from.tableRow;
}

// Pre: a key table is set. The table's rows come first: a byte that completes a row gives its
// key, and while a longer row may still come the built-in forms must not end the sequence.
// False when the built-in forms alone decide this byte.
bool TableStep(KeyDecoder& d, std::uint8_t b, Decoded& result) {
  const KeyTable& table = *d.keys;
  if (d.state == kGround) {
    if (!MayStartRow(table, b)) return false;
    d.seqLength = 0;
    d.offTable = false;
    d.tableRow = 0;
  } else if (d.offTable || d.seqLength == 0) {
    return false;  // a sequence no row holds, or a UTF-8 character
  }
  if (d.seqLength >= kMaxKeyString) {
    d.offTable = true;
  } else {
    d.seq[d.seqLength++] = b;
    TableMatch m = MatchTable(table, d.seq, d.seqLength);
    if (m.exact != 0 && !m.longer) {
      result = FromKeyString(table.rows[m.exact - 1]);
      ResetDecoder(d);
      return true;
    }
    if (m.longer) {
      if (m.exact != 0) d.tableRow = static_cast<std::uint16_t>(m.exact);
      if (d.state == kTable) {
        result = {};
        return true;
      }
      // The built-in forms follow the byte as well, as long as they do not end the sequence.
      KeyDecoder trial = d;
      Decoded r = BuiltIn(trial, b);
      if (r.kind == Decoded::NeedMore && r.consumed) {
        KeepMatch(trial, d);
        d = trial;
      } else {
        d.held = r;
        d.held.consumed = true;
        d.state = kTable;
      }
      result = {};
      return true;
    }
    d.offTable = true;
    if (d.tableRow != 0 || d.state == kTable) {
      // A row that matched whole (or what the built-in forms made of it), then a byte of
      // something else: the byte stands on its own.
      Decoded r = d.tableRow != 0 ? FromKeyString(table.rows[d.tableRow - 1]) : d.held;
      ResetDecoder(d);
      result = NotConsumed(r);
      return true;
    }
  }
  if (d.state == kTable) {  // longer than any row
    ResetDecoder(d);
    result = Result(Decoded::Dropped);
    return true;
  }
  return false;
}

}  // namespace

bool AddKeyString(KeyTable& table, std::string_view bytes, std::uint8_t ch, std::uint8_t scan) {
  if (!Fits(bytes) || table.count >= KeyTable::kMaxRows || (ch == 0 && scan == 0)) return false;
  for (int i = 0; i < table.count; ++i) {
    const KeyString& row = table.rows[i];
    if (row.length == bytes.size() && std::memcmp(row.bytes, bytes.data(), bytes.size()) == 0)
      return false;
  }
  KeyString& row = table.rows[table.count++];
  row = KeyString{};
  row.length = static_cast<std::uint8_t>(bytes.size());
  std::memcpy(row.bytes, bytes.data(), bytes.size());
  row.ch = ch;
  row.scan = scan;
  return true;
}

void AddBbsTerminalKeys(KeyTable& table) {
  for (const BbsRow& row : kBbsKeys) {
    AddKeyString(table, row.bytes, row.ch, row.key != kNoKey ? ScanFor(row.key, 0) : 0);
  }
}

int EscapeWaitMs(const char* escDelay) {
  if (escDelay == nullptr || *escDelay == 0) return kEscapeWaitMs;
  int ms = 0;
  for (const char* p = escDelay; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return kEscapeWaitMs;
    ms = ms * 10 + (*p - '0');
    if (ms > 10000) return 10000;  // beyond this a wait is a hang
  }
  return ms;
}

void ResetDecoder(KeyDecoder& decoder) {
  const KeyTable* keys = decoder.keys;
  Charset charset = decoder.charset;
  decoder = KeyDecoder{};
  decoder.keys = keys;
  decoder.charset = charset;
}

bool DecoderPending(const KeyDecoder& decoder) { return decoder.state != kGround; }

Decoded DecodeByte(KeyDecoder& d, std::uint8_t b) {
  if (d.keys != nullptr && d.keys->count > 0) {
    Decoded r;
    if (TableStep(d, b, r)) return r;
  }
  return BuiltIn(d, b);
}

namespace {

Decoded BuiltIn(KeyDecoder& d, std::uint8_t b) {
  switch (d.state) {
    case kEsc:
      return AfterEsc(d, b);
    case kEscEsc:
      if (b == '[' || b == 'O') {
        d.alt = true;
        StartSequence(d, b == '[' ? kCsi : kSs3);
        return {};
      }
      ResetDecoder(d);
      if (b == 3) return Result(Decoded::Break);
      return NotConsumed(KeyScan(0x01));  // Alt-Esc
    case kCsi:
      return InCsi(d, b);
    case kSs3:
      return InSs3(d, b);
    case kLinuxFn:
      return InLinuxFn(d, b);
    case kLegacyMouse:
      return InLegacyMouse(d, b);
    case kUtf8:
      return InUtf8(d, b);
    default:
      return Ground(d, b);
  }
}

}  // namespace

Decoded DecodeTimeOut(KeyDecoder& d) {
  Decoded r;
  if (d.state != kGround && d.tableRow != 0 && d.keys != nullptr) {
    r = FromKeyString(d.keys->rows[d.tableRow - 1]);
    ResetDecoder(d);
    return r;
  }
  switch (d.state) {
    case kGround:
      return r;
    case kTable:
      r = d.held;
      break;
    case kEsc:
      r = KeyChar(0x1B);
      break;
    case kEscEsc:
      r = KeyScan(0x01);  // Alt-Esc
      break;
    case kCsi:
      r = NothingCollected(d) && !d.alt ? KeyScan(0x1A) : Result(Decoded::Dropped);  // Alt-[
      break;
    case kSs3:
      r = NothingCollected(d) && !d.alt ? KeyScan(0x18) : Result(Decoded::Dropped);  // Alt-O
      break;
    default:
      r = Result(Decoded::Dropped);
      break;
  }
  ResetDecoder(d);
  return r;
}

}  // namespace pc::term
