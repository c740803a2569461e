// The key pump: bytes from the terminal through the decoder into a queue of PC key bytes and
// into the mouse driver, with the short wait that tells a lone Esc from a sequence. It reads
// through a small interface, so that tests feed it bytes split over reads, and time.
#pragma once

#include <cstdint>

#include "platform/real/key_queue.h"
#include "platform/real/mouse_driver.h"
#include "platform/terminal/key_decoder.h"

namespace pc::term {

// Where the pump's bytes and time come from: the terminal, or a test's script.
struct KeyInput {
  virtual ~KeyInput() = default;
  // Waits at most timeoutMs (-1: without end) for input: >0 when some is there, 0 when the
  // time ran out, <0 when a signal came first.
  virtual int Wait(int timeoutMs) = 0;
  // Reads what is there: the bytes read, 0 when the input has ended, <0 when interrupted.
  virtual long Read(std::uint8_t* buffer, unsigned size) = 0;
  virtual std::uint64_t NowMs() = 0;  // a monotonic clock
};

// The terminal's input: standard input and the monotonic clock.
KeyInput& TerminalInput();

struct KeyPump {
  KeyInput* input = nullptr;
  KeyDecoder decoder;                  // with the terminal's key table and character set
  KeyTable keyTable;                   // the terminal's own key strings
  const char* term = nullptr;          // whose strings keyTable is to get before the first byte
  bool keysPending = false;            // not loaded yet: a run that reads no key never pays
  int escapeWaitMs = kEscapeWaitMs;    // how long the rest of a sequence may take
  std::uint64_t sequenceDeadline = 0;  // when an incomplete sequence is given up
  real::KeyQueue keys;
  std::uint64_t enterAtMs = 0;  // when the last key was a CR: an LF right after it is dropped
  bool afterEnter = false;
  bool inputEnded = false;  // the terminal is gone
  bool takeMouse = false;   // mouse reports go to the driver (the terminal was asked for them)
  real::MouseDriver mouse;
};

// Empty queue, decoder at rest with the built-in forms and UTF-8, the usual wait, mouse driver
// reset for a screen of `rows` rows.
void ResetKeyPump(KeyPump& pump, KeyInput& input, int rows);
// The terminal in use: its key strings from its description (term as TERM names it), the
// character set its keys come in, the wait for a sequence's rest (escDelay as ESCDELAY has it).
// The description is read when the first byte arrives; term must live as long as the pump does
// (TERM's value in the environment does).
void SetTerminalKeys(KeyPump& pump, const char* term, Charset charset, const char* escDelay);

// One wait for input of at most waitMs (-1: until a key comes), then whatever came is decoded.
// Returns early on a signal.
void Pump(KeyPump& pump, int waitMs);

// Takes in input for `milliseconds`, as long as a wait lasts, so that keys are queued and the
// mouse driver follows the terminal meanwhile; returns early once a break or an end is pending.
void PumpFor(KeyPump& pump, int milliseconds);
// Takes in what has already arrived, without waiting.
void PumpArrived(KeyPump& pump);

}  // namespace pc::term
