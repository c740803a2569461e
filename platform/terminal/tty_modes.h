// The terminal's modes while the program runs, each set-up beside its give-back: the line
// discipline's settings (keys as they come) and mouse reporting, and the bytes every way out
// sends for what the terminal itself was told (mouse, cursor, colours).
#pragma once

#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string>

namespace pc::term {

struct TtyModes {
  termios original{};                      // the settings as found at start
  volatile std::sig_atomic_t changed = 0;  // the settings differ from those: put them back
  bool owned = false;                      // echo off while the program runs
  bool keyMode = false;                    // keys as they come
  bool mouseReporting = false;             // the terminal reports the mouse
  char restoreBytes[96] = {};              // what a signal handler sends to give back the look
  std::size_t restoreLength = 0;
};
extern TtyModes ttyModes;
void ResetTtyModes();

// At start: true when standard input is a terminal, whose settings are then remembered.
bool CaptureTtySettings();
// Precomputes the give-back bytes (mouse off, colours reset, cursor shown in its default style).
void BuildRestoreBytes(bool cursorStyles);

// While the program runs the terminal does not echo what is typed (signals stay on): keys typed
// ahead wait unseen, as in a PC's keyboard buffer, and reach the shell after the program; a
// Ctrl-C shows only the run-time's own "^C". Nothing is flushed.
void TakeTerminal();
// Keys as they come: no echo, no lines, Ctrl-C and Ctrl-S as bytes, CR as CR; with `mouse`, and
// a terminal to show the screen, mouse reporting too. Once; nothing without a terminal.
void EnterKeyMode(std::string& out, bool mouse, bool outputIsTerminal);
// Back from a stop, whose handler gave everything back: the same modes again.
void TakeTerminalAgain(std::string& out);
// Mouse reporting off again, at the end.
void LeaveMouseReporting(std::string& out);

// Async-signal-safe give-backs. The settings as found (after the output is written when
// `drain`); the look bytes written to the terminal.
void RestoreTtySettings(bool drain);
void WriteRestoreBytes();

}  // namespace pc::term
