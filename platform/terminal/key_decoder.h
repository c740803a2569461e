// Turns the bytes a terminal sends for keys and mouse reports into what a PC keyboard gives: a
// character, or 0 and a scan code. Two readers are asked in turn: the terminal's own key
// strings (key_table.h), when it has some, then the built-in forms (key_forms.h). Pure: no clock
// and no I/O. The caller tells it when the short wait after an incomplete sequence has run
// out, which is how a lone Esc is told from the start of a key's escape sequence.
#pragma once

#include <cstdint>

#include "platform/cp437.h"
#include "platform/key_scans.h"
#include "platform/terminal/key_forms.h"
#include "platform/terminal/key_table.h"

namespace pc::term {

// The keys of the PC keyboard that terminals send as sequences, their modifiers and the scan
// code for each (ScanFor): the platform's one table, shared with the Windows console's keys.
using keys::KeyId;
using enum keys::KeyId;
using keys::Mods;
using enum keys::Mods;
using keys::ScanFor;

// Decoder state; zero-initialised it is ready (as after ResetDecoder), with the built-in
// forms only and UTF-8 for characters.
struct KeyDecoder {
  // Set by the owner and kept by ResetDecoder.
  const KeyTable* keys = nullptr;   // the terminal's own key strings, or none
  Charset charset = Charset::Utf8;  // how typed characters come: UTF-8, PC bytes or ASCII

  // The bytes the terminal's table has asked for more of, which the built-in forms have not
  // seen yet, and the row they are whole while a longer row may still come.
  std::uint8_t held[kMaxKeyString] = {};
  std::uint8_t heldLength = 0;
  const KeyString* wholeRow = nullptr;
  FormsState forms;  // the built-in forms' sequence, once they read the bytes
};

void ResetDecoder(KeyDecoder& decoder);
// True while a sequence is incomplete: the caller should time out after a short wait.
bool DecoderPending(const KeyDecoder& decoder);
Decoded DecodeByte(KeyDecoder& decoder, std::uint8_t byte);
// The wait after an incomplete sequence has run out: a row of the terminal's table that the
// bytes are whole becomes its key; else as the built-in forms take it (FormsTimeOut: a lone Esc
// becomes the Esc key). Leaves nothing pending.
Decoded DecodeTimeOut(KeyDecoder& decoder);

// How long to wait for the rest of a sequence, from its last byte, before DecodeTimeOut: the
// ESCDELAY variable's milliseconds when set to a number (as curses programs take it), else
// 100 ms, which a slow link's gaps fit in.
constexpr int kEscapeWaitMs = 100;
int EscapeWaitMs(const char* escDelay);

}  // namespace pc::term
