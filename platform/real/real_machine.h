// The part of a Machine both real ones answer alike: the keys and the mouse in the order of
// key_wait.h, taken through the machine's own steps (real::KeySteps); the screen's rows, the
// size it needs, the retrace port, and no DOS underneath. Each machine derives from it, naming
// itself: `struct TerminalMachine final : real::RealMachine<TerminalMachine>`.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/real/key_wait.h"
#include "platform/real/mouse_driver.h"
#include "platform/real/size_gate.h"

namespace pc::real {

template <class Self>
struct RealMachine : Machine {
  int rows = 25;             // of the text screen, fixed at start-up
  bool mouseWanted = false;  // the program reset the mouse driver
  // The size the program declared it needs, and whether the terminal or window is smaller now.
  SizeGate gate;
  std::uint8_t portPhase = 0;

  const SizeGate& Gate() { return gate; }

  // ---------------------------------------------------------------- screen and adapter
  int Rows() override { return rows; }
  std::uint8_t Port(std::uint16_t port) override {
    return port == 0x3DA ? NextRetraceStatus(portPhase) : 0xFF;
  }
  void RequireTerminalSize(int columns, int rowsNeeded, SizeNotice notice) override {
    RequireSize(gate, columns, rowsNeeded, notice);
    self().CheckFit();
  }

  // ---------------------------------------------------------------- keys and mouse
  bool KeyWaiting() override { return real::KeyWaiting(self()); }
  void WaitForInput() override { real::WaitForInput(self()); }
  std::uint8_t ReadKeyByte() override { return real::ReadKeyByte(self()); }

  bool MouseVectorInstalled() override { return MousePresent(self()); }
  std::uint16_t MouseReset() override { return real::MouseReset(self(), mouseWanted, rows); }
  void MouseStatus(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) override {
    real::MouseStatus(self(), buttons, x, y);
  }
  void MouseSetPosition(std::uint16_t x, std::uint16_t y) override {
    SetMousePointer(self().Mouse(), x, y);
  }
  std::uint16_t MousePressCount(std::uint16_t button) override {
    return real::MousePressCount(self(), button);
  }

  // ---------------------------------------------------------------- DOS and host answers
  void DosVersion(std::uint8_t& major, std::uint8_t& minor) override { major = minor = 0; }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

}  // namespace pc::real
