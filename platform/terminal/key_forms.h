// The key decoder's built-in forms: the machine that reads, one byte at a time, the sequences
// terminals send for keys (their rows: key_sequences.h), mouse reports, control bytes and the
// characters typed in the terminal's character set. Pure: no clock, no I/O, no table.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "platform/real/mouse_driver.h"

namespace pc::term {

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

// A sequence in progress; zero-initialised it is at rest.
struct FormsState {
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

// True while a sequence is incomplete.
bool FormsPending(const FormsState& forms);
// The next byte; typed characters come in `charset`.
Decoded ReadFormByte(FormsState& forms, Charset charset, std::uint8_t byte);
// The wait after an incomplete sequence has run out: a lone Esc becomes the Esc key, Esc O and
// Esc [ become Alt-O and Alt-[, anything else incomplete is dropped. Leaves the state at rest.
Decoded FormsTimeOut(FormsState& forms);

}  // namespace pc::term
