// Signal handling of the terminal machine and the emergency give-back: every signal that ends,
// stops or resizes the program, and what a handler may still do for the terminal on the way.
#pragma once

#include <csignal>

namespace pc::term {

// Everything a handler reads or sets, set up before the handlers are installed.
struct SignalFlags {
  volatile std::sig_atomic_t inputIsTerminal = 0;
  volatile std::sig_atomic_t outputIsTerminal = 0;
  volatile std::sig_atomic_t presented = 0;  // the screen is on the terminal
  volatile std::sig_atomic_t resized = 0;    // SIGWINCH: ask the size again, repaint
  volatile std::sig_atomic_t resumed = 0;    // back from a stop: take the terminal again
  volatile std::sig_atomic_t ending = 0;     // the terminal has been given back for good
  volatile std::sig_atomic_t endedBy = 0;    // the SIGTERM or SIGHUP that asked for the end
  // A pipe each signal with news for a wait (a resize, a return from a stop, a break, an end)
  // writes a byte into: a wait that began just after the look at the flags still ends at once.
  volatile std::sig_atomic_t wakeRead = -1, wakeWrite = -1;
};
extern SignalFlags signalFlags;
void ResetSignalFlags();

// Installs the handlers for the run's own ends and for faults; with a terminal, also for every
// other ending signal, for stops and for resizes, and, with one to read keys from, makes the
// wake pipe.
void InstallSignalHandlers();

// Empties the wake pipe: its news has been seen.
void DrainWake();

// Async-signal-safe: the terminal's modes and look back as found; with `newLine` (the program
// ends) a line end after a shown screen, or the log's last line ended and written. Nothing once
// ending is set.
void GiveTerminalBack(bool newLine);

// Ends the process by the signal itself, the terminal given back first.
[[noreturn]] void ForceEnd(int sig);

// The program reached its end: no timed end may cut it short any more.
void CancelEndTimer();

}  // namespace pc::term
