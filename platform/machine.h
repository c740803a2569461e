// The seam between the services of pc.h and the machine that answers them. The screen's cells,
// the BIOS cursor and the console live in the core (machine_core.cpp) and are shared by every
// machine; what differs from machine to machine is a Machine, with do-nothing answers by
// default (a plain DOS 6.22 PC with a VGA, no mouse, no keys, silence).
#pragma once

#include <csignal>
#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace pc {

// The status port (3DA) of a machine with no real adapter: display, horizontal retrace,
// display, vertical retrace in turn, so that every retrace wait ends at once.
inline std::uint8_t NextRetraceStatus(std::uint8_t& phase) {
  static constexpr std::uint8_t kPhases[] = {0x00, 0x01, 0x00, 0x09};
  return kPhases[phase++ % 4];
}

struct Machine {
  virtual ~Machine() = default;

  // ---------------------------------------------------------------- screen and adapter probes
  // (the cells themselves are the core's: see ScreenState)
  virtual int Rows() { return 25; }
  virtual std::uint8_t VideoMode() { return 3; }
  virtual void VideoModeSet(std::uint8_t) {}
  virtual std::uint8_t VideoStateSizeAnswer() { return 0x1C; }
  virtual std::uint8_t VideoAddressingAnswer() { return 0x12; }
  virtual std::uint16_t EgaInformationAnswer() { return 0x0003; }
  virtual std::uint8_t Port(std::uint16_t) { return 0x09; }
  virtual void RequireTerminalSize(int, int, SizeNotice) {}  // a PC's screen always fits
  virtual void InterruptsEnabled(bool) {}

  // ---------------------------------------------------------------- keys and mouse
  virtual bool KeyWaiting() { return false; }
  virtual std::uint8_t ReadKeyByte() { return 13; }
  virtual void WaitForInput() {}  // a machine that cannot wait returns at once
  virtual bool MouseVectorInstalled() { return false; }
  virtual std::uint16_t MouseReset() { return 0; }
  virtual void MouseStatus(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) {
    buttons = x = y = 0;
  }
  virtual void MouseSetPosition(std::uint16_t, std::uint16_t) {}
  virtual std::uint16_t MousePressCount(std::uint16_t) { return 0; }

  // ---------------------------------------------------------------- speaker and time
  virtual void Sound(std::uint16_t) {}
  virtual void NoSound() {}
  virtual void Delay(std::uint16_t) {}

  // ---------------------------------------------------------------- DOS and host answers
  virtual void DosVersion(std::uint8_t& major, std::uint8_t& minor) {
    major = 6;
    minor = 22;
  }
  virtual void WindowsQuery(std::uint8_t& al, std::uint8_t& ah) { al = ah = 0; }
  virtual void DesqviewQuery(std::uint8_t& al, std::uint8_t& bh, std::uint8_t& bl) {
    al = 0xFF;
    bh = bl = 0;
  }
  virtual DateTime LocalDateTime() { return {1980, 1, 1, 0, 0, 0, 0}; }  // DOS's first day
  virtual std::string_view HostSystemName() { return {}; }
  virtual void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor) { major = minor = 0; }
  virtual int ParamCount() { return 0; }
  virtual std::string_view ParamStr(int) { return {}; }
  virtual bool GetEnv(std::string_view, std::string_view&) { return false; }
  virtual std::string_view ProgramPath() { return {}; }
  virtual bool NamesIgnoreCase() { return true; }
  virtual std::string_view ConfigurationDirectory() { return {}; }

  // ---------------------------------------------------------------- the end
  // A copy of every console write, for a log when there is no terminal to show the screen on.
  virtual void ConsoleEcho(std::string_view) {}
  // The same for text written as characters only (ConsoleWriteGlyphs): its control codes are
  // characters too, not a log's line ends.
  virtual void ConsoleEchoGlyphs(std::string_view) {}
  // The program ends: show the screen, give the terminal back, leave with the code.
  [[noreturn]] virtual void Exit(std::uint8_t code) = 0;
  // A line on standard error, in one write (command_line.cpp: C stdio, flushed).
  virtual void WriteStandardError(std::string_view line);
  // No screen, no log, no tone from now on (SilenceConsole).
  virtual void Silence() {}
  // --help, --version, a refused command line, a start that cannot go on: the text on standard
  // output or standard error, then the end with the code, before anything was shown
  // (command_line.cpp: C stdio).
  [[noreturn]] virtual void PrintAndEnd(std::string_view text, bool toStandardError,
                                        std::uint8_t exitCode);
  // The character set the terminal or console that standard output and error reach takes
  // (Ascii: any other than UTF-8 and code page 437), for showing names from outside safely.
  virtual Charset OutputCharset() { return Charset::Utf8; }
};

// The machine answering pc.h from now on. The core holds no other machine state.
void InstallMachine(Machine* machine);
Machine& CurrentMachine();

// Shared screen state, read by the machines (to present it, or for the tests to inspect).
struct ScreenState {
  std::uint8_t cells[kMaxRows * kRowBytes + kRowBytes];  // one spare row: writes never leave it
  int rows = 25;
  std::uint8_t cursorColumn0 = 0, cursorRow0 = 0;
  std::uint8_t cursorStart = 6, cursorEnd = 7;  // raw CH, CL; bit 5 of the start hides it
  std::uint8_t textAttr = 0x07;                 // console colour
};
ScreenState& Screen();
// Blank screen of the given rows in light grey on black, cursor home, underline cursor.
void ResetScreen(int rows);
bool CursorHidden();
// Runs every reset registered with RegisterStateReset, in the order of registration.
void ResetRegisteredState();

// Set from a signal handler or a key decoder: the next console operation ends the program.
void RaiseBreak();
bool BreakPending();

// Set from a SIGTERM or SIGHUP handler: the next console, key or file read/write operation ends
// the program through Halt (exit procedures run, the screen is shown, no "^C") with exit code
// 128 + the signal. CheckBreak checks it too.
void RaiseEnd(int signal);
int EndPending();  // the signal, 0 for none
void CheckEnd();

}  // namespace pc
