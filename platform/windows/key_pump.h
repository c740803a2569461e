// The console's input records taken in as they arrive: keys into a queue as the PC's keyboard
// buffer held them, mouse records into the mouse driver, a changed window noted. Every wait of
// the machine (a key test, a key read, a delay, a mouse read) is one wait here, so the mouse
// state follows the console while the program waits and keys stay queued in order. Pure: the
// console is reached through InputSource, so tests feed records and time.
#pragma once

#include <cstdint>

#include "platform/real/key_queue.h"
#include "platform/real/mouse_driver.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/console_mouse.h"

namespace pc::win {

struct InputRecord {
  enum Kind : std::uint8_t { Key, Mouse, WindowSize, Other };
  Kind kind = Other;
  KeyRecord key;
  MouseRecord mouse;
};

// The console's input as the pump sees it.
struct InputSource {
  virtual ~InputSource() = default;
  // Until input is there, the wait is woken (a break, an end) or waitMs have passed (-1: no
  // limit). True when input is there.
  virtual bool Wait(int waitMs) = 0;
  // Takes up to max records that are there now, without waiting; how many.
  virtual int Read(InputRecord* records, int max) = 0;
  virtual std::uint64_t NowMs() = 0;
};

struct KeyPump {
  InputSource* source = nullptr;
  real::KeyQueue keys;
  real::MouseDriver mouse;
  ConsoleMouse consoleMouse;
  bool mouseOn = false;      // mouse records move the driver
  bool windowSized = false;  // the window changed: paint it all again
};

// One pass of a key-waiting loop. Input and a break end it at once, so only an idle program
// sees its length; each wait costs more than a poll on Linux, hence longer than the terminal's.
constexpr int kIdleWaitMs = 50;

// Waits at most waitMs for input, then takes in every record that is there; -1: until a key
// is queued, the window has changed or a break or an end is pending. Returns early when woken.
void Pump(KeyPump& pump, int waitMs);
// Takes in what is there without waiting.
inline void TakeInInput(KeyPump& pump) { Pump(pump, 0); }
// A key is queued, after one short wait for one.
bool PumpKeyWaiting(KeyPump& pump);
// The next byte of the queue (a character, or 0 and then the scan code), waiting for a key;
// 0 without a key when a break or an end is pending.
std::uint8_t PumpReadKeyByte(KeyPump& pump);
// Waits the time out while taking in input; returns early on a break or an end.
void PumpDelay(KeyPump& pump, std::uint16_t milliseconds);

}  // namespace pc::win
