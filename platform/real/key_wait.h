// The order both real machines keep while the program waits for keys and looks at the mouse:
// the break when no key can come, keys typed while the screen was too small dropped, the
// screen brought up to date before every wait, what has arrived taken in before an answer.
// The waits themselves are each machine's own steps, which it names (see KeySteps); the
// machine's key and mouse calls pass themselves to these.
#pragma once

#include <concepts>
#include <cstdint>

#include "platform/machine.h"
#include "platform/real/key_queue.h"
#include "platform/real/mouse_driver.h"
#include "platform/real/size_gate.h"

namespace pc::real {

// A real machine's own steps.
template <class M>
concept KeySteps = requires(M& m) {
  { m.InputThere() } -> std::same_as<bool>;   // a terminal or a console to take keys from
  { m.InputGone() } -> std::same_as<bool>;    // it went away: nothing more can come
  { m.ScreenShown() } -> std::same_as<bool>;  // a terminal or a console window shows the screen
  { m.TakingInput() } -> std::same_as<bool>;  // keys are being read: input is taken as it comes
  m.EnterKeys();      // keys as they come, and the mouse if the program wants it
  m.PresentScreen();  // the screen brought up to date on the terminal or in the window
  m.WaitBriefly();    // the one short wait of a key test
  // One wait until input comes (or a break, an end, a resize); false when it ran out without.
  { m.WaitForSomeInput() } -> std::same_as<bool>;
  m.WaitForKey();   // one wait in a key read, until a key is queued or the wait is cut short
  m.TakeArrived();  // takes in what has arrived, without waiting
  { m.Keys() } -> std::same_as<KeyQueue&>;
  { m.Mouse() } -> std::same_as<MouseDriver&>;
  { m.Gate() } -> std::same_as<const SizeGate&>;
};

// While keys are read, every look at the keys or the mouse first takes in what has arrived: the
// driver follows the terminal or the console as an interrupt-driven one followed the hardware,
// and keys typed meanwhile stay queued in order.
template <KeySteps M>
void TakeInArrived(M& m) {
  if (m.TakingInput()) m.TakeArrived();
}

// A key test: a queued key at once, else one short wait for one.
template <KeySteps M>
bool KeyWaiting(M& m) {
  if (!m.InputThere() || m.InputGone()) {
    RaiseBreak();
    return false;
  }
  if (m.Keys().count > 0 && !m.Gate().tooSmall) {
    TakeInArrived(m);
    return true;
  }
  m.EnterKeys();
  m.PresentScreen();
  m.WaitBriefly();
  return KeysForProgram(m.Gate(), m.Keys());
}

// One wait without end, which a key, a mouse report, a resize, a stop, a break or an end cuts
// short; without input to wait for, none (the key test raises the break).
template <KeySteps M>
void WaitForInput(M& m) {
  if (!m.InputThere() || m.InputGone()) return;
  m.EnterKeys();
  for (;;) {
    if (KeysForProgram(m.Gate(), m.Keys()) || BreakPending() || EndPending()) return;
    m.PresentScreen();
    if (m.WaitForSomeInput()) return;
  }
}

// The next byte of a key (a character, or 0 and then the scan code), waiting for one; 0 when a
// break or an end is pending, or the input went away (which is a break).
template <KeySteps M>
std::uint8_t ReadKeyByte(M& m) {
  if (!m.InputThere()) {
    RaiseBreak();
    return 0;
  }
  m.EnterKeys();
  std::uint8_t b = 0;
  for (;;) {
    KeysForProgram(m.Gate(), m.Keys());
    if (TakeQueuedByte(m.Keys(), b)) return b;
    if (BreakPending() || EndPending()) return 0;
    if (m.InputGone()) {
      RaiseBreak();
      return 0;
    }
    m.PresentScreen();  // again after a resize has ended the wait
    m.WaitForKey();
  }
}

// ---------------------------------------------------------------- the mouse driver's functions

// A mouse is there where keys come from a terminal or console that also shows the screen.
template <KeySteps M>
bool MousePresent(M& m) {
  return m.InputThere() && m.ScreenShown();
}

// Function 0: the driver reset for a screen of `rows` rows; `wanted` notes that the program
// uses the mouse (its reports are asked for with the keys). 0 without a mouse.
template <KeySteps M>
std::uint16_t MouseReset(M& m, bool& wanted, int rows) {
  if (!MousePresent(m)) return 0;
  wanted = true;
  ResetMouse(m.Mouse(), rows);
  return 0xFFFF;
}

template <KeySteps M>
void MouseStatus(M& m, std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) {
  TakeInArrived(m);
  ReadMouseStatus(m.Mouse(), buttons, x, y);
}

template <KeySteps M>
std::uint16_t MousePressCount(M& m, std::uint16_t button) {
  TakeInArrived(m);
  return TakePressCount(m.Mouse(), button);
}

}  // namespace pc::real
