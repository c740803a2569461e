// Turns the bytes a terminal sends for keys and mouse reports into what a PC keyboard gives: a
// character, or 0 and a scan code. Pure: no clock and no I/O. The caller tells it when the
// short wait after an incomplete sequence has run out, which is how a lone Esc is told from
// the start of a key's escape sequence.
#pragma once

#include <cstdint>

namespace pc::term {

// One xterm mouse report (SGR 1006 form, or the legacy X10 form).
struct MouseReport {
  std::uint8_t button;        // 0 left, 1 middle, 2 right, 3 none (a legacy release)
  bool release;               // the button went up
  bool motion;                // the pointer moved (with or without a button held)
  bool wheel;                 // a wheel step, not a button
  std::uint16_t column, row;  // terminal cell, from 1
};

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

// Decoder state; zero-initialised it is ready (as after ResetDecoder).
struct KeyDecoder {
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
};

void ResetDecoder(KeyDecoder& decoder);
// True while a sequence is incomplete: the caller should time out after a short wait.
bool DecoderPending(const KeyDecoder& decoder);
Decoded DecodeByte(KeyDecoder& decoder, std::uint8_t byte);
// The wait after an incomplete sequence has run out: a lone Esc becomes the Esc key, Esc O and
// Esc [ become Alt-O and Alt-[, anything else incomplete is dropped. Leaves nothing pending.
Decoded DecodeTimeOut(KeyDecoder& decoder);

// How long to wait for the rest of a sequence before DecodeTimeOut.
constexpr int kEscapeWaitMs = 30;

}  // namespace pc::term
