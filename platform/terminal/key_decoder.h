// Turns the bytes a terminal sends for keys and mouse reports into what a PC keyboard gives: a
// character, or 0 and a scan code. Pure: no clock and no I/O. The caller tells it when the
// short wait after an incomplete sequence has run out, which is how a lone Esc is told from
// the start of a key's escape sequence, and may give it the terminal's own key strings.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "platform/key_scans.h"
#include "platform/real/mouse_driver.h"

namespace pc::term {

// The keys of the PC keyboard that terminals send as sequences, their modifiers and the scan
// code for each (ScanFor): the platform's one table, shared with the Windows console's keys.
using keys::KeyId;
using enum keys::KeyId;
using keys::Mods;
using enum keys::Mods;
using keys::ScanFor;

// One key string of a terminal and what it means: a character (Backspace 08, Enter 0D), or
// else a scan code.
constexpr int kMaxKeyString = 15;
struct KeyString {
  std::uint8_t length;
  std::uint8_t bytes[kMaxKeyString];
  std::uint8_t ch;
  std::uint8_t scan;
};

// The key strings of the terminal in use, read ahead of the decoder's built-in forms. Only
// strings that cannot be typed text go in: one control byte (not Esc, not Ctrl-C), or a
// sequence that starts with Esc or NUL.
struct KeyTable {
  static constexpr int kMaxRows = 256;
  KeyString rows[kMaxRows];
  int count = 0;
};

// Adds a row unless the string is already there (the first to claim a string keeps it), is
// unfit (see above), or the table is full. True when added.
bool AddKeyString(KeyTable& table, std::string_view bytes, std::uint8_t ch, std::uint8_t scan);

// The code page 437 BBS terminals' keys (syncterm and kin), which no terminfo description
// holds: Backspace 08, Del 7F, End Esc [ K, Ins Esc [ @, PgUp Esc [ V, PgDn Esc [ U, F5 Esc O t.
void AddBbsTerminalKeys(KeyTable& table);

using real::MouseReport;

struct Decoded {
  enum Kind : std::uint8_t {
    NeedMore,  // inside a sequence (or nothing at all after a time-out)
    Key,       // ch, or ch 0 and scan
    Mouse,
    Break,    // Ctrl-C
    Dropped,  // a whole sequence nobody knows, or a character code page 437 lacks
  };
  Kind kind = NeedMore;
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;
  MouseReport mouse{};
  // False when the byte ended what came before it without belonging to it: the result is for
  // what came before, and the same byte must be fed again. Never false twice for one byte.
  bool consumed = true;
};

// Decoder state; zero-initialised it is ready (as after ResetDecoder), with the built-in
// forms only and UTF-8 for characters.
struct KeyDecoder {
  // Set by the owner and kept by ResetDecoder.
  const KeyTable* keys = nullptr;   // the terminal's own key strings, or none
  Charset charset = Charset::Utf8;  // how typed characters come: UTF-8, PC bytes or ASCII

  std::uint8_t state = 0;
  bool alt = false;               // the sequence came after an extra Esc (rxvt's Alt)
  bool strange = false;           // something in it that no key sends: drop it at its end
  std::uint8_t prefix = 0;        // private-parameter byte after CSI ('<', '?', ...)
  std::uint8_t intermediate = 0;  // last intermediate byte
  std::uint8_t paramCount = 0;    // parameters started so far
  std::uint16_t params[4] = {};
  std::uint8_t need = 0;  // UTF-8 continuation bytes or legacy mouse bytes still to come
  std::uint32_t codePoint = 0;
  std::uint32_t minimum = 0;  // smallest code point the UTF-8 lead allows (no overlong forms)
  std::uint8_t raw[3] = {};   // legacy mouse bytes
  // The sequence so far, matched against the key table.
  std::uint8_t seq[kMaxKeyString] = {};
  std::uint8_t seqLength = 0;
  bool offTable = false;       // no row starts with it: the built-in forms decide alone
  std::uint16_t tableRow = 0;  // 1 + a row matched whole while a longer one may still come
  Decoded held{};              // what the built-in forms made of the bytes a longer row holds
};

void ResetDecoder(KeyDecoder& decoder);
// True while a sequence is incomplete: the caller should time out after a short wait.
bool DecoderPending(const KeyDecoder& decoder);
Decoded DecodeByte(KeyDecoder& decoder, std::uint8_t byte);
// The wait after an incomplete sequence has run out: a lone Esc becomes the Esc key, Esc O and
// Esc [ become Alt-O and Alt-[, anything else incomplete is dropped. Leaves nothing pending.
Decoded DecodeTimeOut(KeyDecoder& decoder);

// How long to wait for the rest of a sequence, from its last byte, before DecodeTimeOut: the
// ESCDELAY variable's milliseconds when set to a number (as curses programs take it), else
// 100 ms, which a slow link's gaps fit in.
constexpr int kEscapeWaitMs = 100;
int EscapeWaitMs(const char* escDelay);

}  // namespace pc::term
