// The key decoder's built-in forms: a state machine over the bytes of a key's sequence, a
// mouse report or a UTF-8 character, each state function reading one byte.
#include "platform/terminal/key_forms.h"

#include "platform/cp437.h"
#include "platform/key_scans.h"
#include "platform/terminal/key_sequences.h"

namespace pc::term {
namespace {

using enum keys::KeyId;
using enum keys::Mods;
using keys::AltScan;
using keys::ScanFor;

enum State : std::uint8_t {
  kGround,
  kEsc,          // Esc
  kEscEsc,       // Esc Esc: rxvt's Alt in front of a sequence, or Alt-Esc
  kCsi,          // Esc [
  kSs3,          // Esc O
  kLinuxFn,      // Esc [ [ : the Linux console's F1..F5
  kLegacyMouse,  // Esc [ M and three raw bytes
  kUtf8,
};

// What a PC gives for Alt with the keys that terminals send after Esc as themselves, and for the
// Esc [ and Esc O that no sequence follows.
constexpr std::uint8_t kScanAltEsc = 0x01, kScanAltBackspace = 0x0E, kScanAltEnter = 0x1C;
constexpr std::uint8_t kScanAltTab = 0xA5;
constexpr std::uint8_t kScanAltBracket = AltScan('['), kScanAltO = AltScan('o');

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
  const SequenceRow* row = FindSequence(form, code);
  if (row == nullptr) return Result(Decoded::Dropped);
  if (row->key == kNoKey) {
    return mods == 0 ? KeyChar(static_cast<std::uint8_t>(row->ch)) : Result(Decoded::Dropped);
  }
  return KeyScan(ScanFor(row->key, static_cast<std::uint8_t>(mods | row->mods)));
}

bool NothingCollected(const FormsState& d) {
  return d.paramCount == 0 && d.prefix == 0 && d.intermediate == 0 && !d.strange;
}

void StartSequence(FormsState& d, std::uint8_t state) {
  bool alt = d.alt;
  d = FormsState{};
  d.state = state;
  d.alt = alt;
}

void CollectParam(FormsState& d, std::uint8_t byte) {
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
Decoded LetterKey(const FormsState& d, Form form, std::uint8_t final) {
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

Decoded SgrMouse(const FormsState& d, std::uint8_t final) {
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

Decoded CsiFinal(const FormsState& d, std::uint8_t final) {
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

Decoded LegacyMouse(const FormsState& d) {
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

// Pre: at rest; any byte: Esc opens a sequence, a UTF-8 lead a character, the rest are keys.
Decoded Ground(FormsState& d, Charset charset, std::uint8_t b) {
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
  if (charset == Charset::Cp437) return KeyChar(b);
  if (charset == Charset::Ascii) return Result(Decoded::Dropped);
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

// Pre: Esc has been read; [ or O opens a sequence, another Esc may, a key byte is Alt and it.
Decoded AfterEsc(FormsState& d, std::uint8_t b) {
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
      d = FormsState{};
      return Result(Decoded::Break);
    case '\r':
    case '\n':
      d = FormsState{};
      return KeyScan(kScanAltEnter);
    case 0x7F:
    case 0x08:
      d = FormsState{};
      return KeyScan(kScanAltBackspace);
    case '\t':
      d = FormsState{};
      return KeyScan(kScanAltTab);
    case ' ':
      d = FormsState{};
      return KeyChar(' ');  // Alt-Space gives the space itself on a PC
    default:
      break;
  }
  d = FormsState{};
  if (b >= 0x80) return NotConsumed(KeyChar(0x1B));  // Esc, then a character of its own
  if (b < 0x20) return Result(Decoded::Dropped);     // Ctrl-Alt combinations: nothing on a PC
  return KeyScan(AltScan(b));
}

// Pre: Esc [ has been read; parameters, then an optional intermediate, then a final byte 40h-7Eh.
Decoded InCsi(FormsState& d, std::uint8_t b) {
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
    d = FormsState{};
    return r;
  }
  // A byte no sequence holds: what came so far is dropped, the byte stands on its own.
  bool altBracket = NothingCollected(d) && !d.alt;
  d = FormsState{};
  return NotConsumed(altBracket ? KeyScan(kScanAltBracket) : Result(Decoded::Dropped));
}

// Pre: Esc O has been read; optional modifier parameters, then a final byte 40h-7Eh.
Decoded InSs3(FormsState& d, std::uint8_t b) {
  if ((b >= '0' && b <= '9') || b == ';') {
    CollectParam(d, b);
    return {};
  }
  if (b >= 0x40 && b <= 0x7E) {
    Decoded r = d.strange ? Result(Decoded::Dropped) : LetterKey(d, kSs3Letter, b);
    d = FormsState{};
    return r;
  }
  bool altO = NothingCollected(d) && !d.alt;
  d = FormsState{};
  return NotConsumed(altO ? KeyScan(kScanAltO) : Result(Decoded::Dropped));
}

// Pre: Esc [ [ has been read; one final byte names the function key.
Decoded InLinuxFn(FormsState& d, std::uint8_t b) {
  std::uint8_t mods = d.alt ? kAlt : 0;
  d = FormsState{};
  if (b >= 0x20 && b <= 0x7E) return FromRow(kLinuxLetter, b, mods);
  return NotConsumed(Result(Decoded::Dropped));
}

// Pre: Esc [ M has been read; `need` of the three raw bytes (button, column, row) to come.
Decoded InLegacyMouse(FormsState& d, std::uint8_t b) {
  if (b < 0x20 || b == 0x7F) {
    d = FormsState{};
    return NotConsumed(Result(Decoded::Dropped));
  }
  d.raw[3 - d.need] = b;
  if (--d.need > 0) return {};
  Decoded r = LegacyMouse(d);
  d = FormsState{};
  return r;
}

// Pre: a UTF-8 lead byte has been read; `need` continuation bytes 80h-BFh to come.
Decoded InUtf8(FormsState& d, std::uint8_t b) {
  if ((b & 0xC0) != 0x80) {
    d = FormsState{};
    return NotConsumed(Result(Decoded::Dropped));
  }
  d.codePoint = (d.codePoint << 6) | (b & 0x3Fu);
  if (--d.need > 0) return {};
  std::uint32_t cp = d.codePoint;
  bool valid = cp >= d.minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  d = FormsState{};
  return valid ? FromCodePoint(cp) : Result(Decoded::Dropped);
}

}  // namespace

bool FormsPending(const FormsState& forms) { return forms.state != kGround; }

Decoded ReadFormByte(FormsState& d, Charset charset, std::uint8_t b) {
  switch (d.state) {
    case kEsc:
      return AfterEsc(d, b);
    case kEscEsc:
      // Pre: Esc Esc has been read; '[' or 'O' opens rxvt's Alt sequence, else it was Alt-Esc.
      if (b == '[' || b == 'O') {
        d.alt = true;
        StartSequence(d, b == '[' ? kCsi : kSs3);
        return {};
      }
      d = FormsState{};
      if (b == 3) return Result(Decoded::Break);
      return NotConsumed(KeyScan(kScanAltEsc));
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
      return Ground(d, charset, b);
  }
}

Decoded FormsTimeOut(FormsState& d) {
  Decoded r;
  switch (d.state) {
    case kGround:
      return r;
    case kEsc:
      r = KeyChar(0x1B);
      break;
    case kEscEsc:
      r = KeyScan(kScanAltEsc);
      break;
    case kCsi:
      r = NothingCollected(d) && !d.alt ? KeyScan(kScanAltBracket) : Result(Decoded::Dropped);
      break;
    case kSs3:
      r = NothingCollected(d) && !d.alt ? KeyScan(kScanAltO) : Result(Decoded::Dropped);
      break;
    default:
      r = Result(Decoded::Dropped);
      break;
  }
  d = FormsState{};
  return r;
}

}  // namespace pc::term
