// The machine-independent half of the stand-in PC: one text screen of cells, the BIOS cursor,
// the run-time's console on top of them, and the run-time's ways to end. Every machine-specific
// question is forwarded to the installed Machine.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/ascii_case.h"
#include "platform/machine.h"

namespace pc {
namespace {

struct SilentMachine final : Machine {
  [[noreturn]] void Exit(std::uint8_t code) override { std::_Exit(code); }
};

SilentMachine silentMachine;
Machine* machine = &silentMachine;
ScreenState screen;
constexpr int kMaxExitHandlers = 8;
// The run-time's way to its end: a pending break or end, and the exit handlers still to run.
struct RunTimeState {
  volatile std::sig_atomic_t breakPending = 0;
  volatile std::sig_atomic_t endSignal = 0;
  ExitHandler exitHandlers[kMaxExitHandlers] = {};
  int exitHandlerCount = 0;
  RunErrorReport runErrorReport = nullptr;  // the program's own form, or the one at the cursor
};
RunTimeState runTime;
// Zero-initialised before any static initialiser runs, so units may register from theirs.
constexpr int kMaxStateResets = 32;
StateReset stateResets[kMaxStateResets];
int stateResetCount = 0;

std::uint8_t* CellAt(int column0, int row0) {
  return screen.cells + (row0 * kScreenColumns + column0) * 2;
}

void ScrollUp() {
  std::memmove(screen.cells, screen.cells + kRowBytes,
               static_cast<std::size_t>((screen.rows - 1) * kRowBytes));
  std::uint8_t* last = CellAt(0, screen.rows - 1);
  for (int c = 0; c < kScreenColumns; ++c) {
    last[c * 2] = ' ';
    last[c * 2 + 1] = screen.textAttr;
  }
}

void LineFeed() {
  if (screen.cursorRow0 + 1 < screen.rows) {
    ++screen.cursorRow0;
  } else {
    ScrollUp();
  }
}

// The character at the cursor, which moves on; past the row's end the next line begins.
void PutConsoleGlyph(std::uint8_t b) {
  if (screen.cursorColumn0 >= kScreenColumns) {
    // Put past the row's end through the BIOS: a character there starts the next line.
    screen.cursorColumn0 = 0;
    LineFeed();
  }
  std::uint8_t* cell = CellAt(screen.cursorColumn0, screen.cursorRow0);
  cell[0] = b;
  cell[1] = screen.textAttr;
  if (++screen.cursorColumn0 >= kScreenColumns) {
    screen.cursorColumn0 = 0;
    LineFeed();
  }
}

void PutConsoleByte(std::uint8_t b) {
  switch (b) {
    case '\r':
      screen.cursorColumn0 = 0;
      return;
    case '\n':
      LineFeed();
      return;
    case '\b':
      if (screen.cursorColumn0 > 0) --screen.cursorColumn0;
      return;
    case 7:
      machine->Sound(800);
      machine->Delay(100);
      machine->NoSound();
      return;
    default:
      PutConsoleGlyph(b);
  }
}

void WriteRaw(std::string_view text) {
  for (char ch : text) PutConsoleByte(static_cast<std::uint8_t>(ch));
  machine->ConsoleEcho(text);
}

}  // namespace

void InstallMachine(Machine* m) { machine = m ? m : &silentMachine; }
Machine& CurrentMachine() { return *machine; }
ScreenState& Screen() { return screen; }

namespace {
// The screen alone: what a video mode set does too.
void BlankScreen(int rows) {
  if (rows < 1) rows = 1;
  if (rows > kMaxRows) rows = kMaxRows;
  screen.rows = rows;
  for (std::size_t i = 0; i < sizeof screen.cells; i += 2) {
    screen.cells[i] = ' ';
    screen.cells[i + 1] = 0x07;
  }
  screen.cursorColumn0 = screen.cursorRow0 = 0;
  screen.cursorStart = 6;
  screen.cursorEnd = 7;
  screen.textAttr = 0x07;
}
}  // namespace

void ResetScreen(int rows) {
  BlankScreen(rows);
  runTime.breakPending = 0;
  runTime.endSignal = 0;
  runTime.exitHandlerCount = 0;
  runTime.runErrorReport = nullptr;
}

bool CursorHidden() { return (screen.cursorStart & 0x20) != 0; }
void RaiseBreak() { runTime.breakPending = 1; }
bool BreakPending() { return runTime.breakPending != 0; }
void RaiseEnd(int signal) { runTime.endSignal = signal; }
int EndPending() { return runTime.endSignal; }

// ------------------------------------------------------------------ BIOS video

std::uint8_t* VideoMemory(std::uint16_t) { return screen.cells; }
std::size_t VideoMemoryBytes() { return sizeof screen.cells; }
int TextRows() { return screen.rows; }
std::uint8_t GetVideoMode() { return machine->VideoMode(); }
void SetVideoMode(std::uint8_t mode) {
  machine->VideoModeSet(mode);
  // Only the screen: the run-time's exit procedures and a pending break stay.
  std::uint8_t attr = screen.textAttr;
  BlankScreen(screen.rows);
  screen.textAttr = attr;
}
std::uint8_t ActiveDisplayPage() { return 0; }
std::uint8_t VideoStateSizeQuery() { return machine->VideoStateSizeAnswer(); }
std::uint8_t VideoAddressingQuery() { return machine->VideoAddressingAnswer(); }
std::uint16_t EgaInformationQuery() { return machine->EgaInformationAnswer(); }

void SetCursorType(std::uint8_t start, std::uint8_t end) {
  screen.cursorStart = start;
  screen.cursorEnd = end;
}
void SetCursorPosition(std::uint8_t, std::uint8_t column0, std::uint8_t row0) {
  screen.cursorColumn0 = column0;
  screen.cursorRow0 = row0;
}
void GetCursorPosition(std::uint8_t, std::uint8_t& column0, std::uint8_t& row0, std::uint8_t& start,
                       std::uint8_t& end) {
  column0 = screen.cursorColumn0;
  row0 = screen.cursorRow0;
  start = screen.cursorStart;
  end = screen.cursorEnd;
}
void RequireTerminalSize(int columns, int rows, SizeNotice notice) {
  machine->RequireTerminalSize(columns, rows, notice);
}
std::uint8_t ReadPort(std::uint16_t port) { return machine->Port(port); }
void DisableInterrupts() { machine->InterruptsEnabled(false); }
void EnableInterrupts() { machine->InterruptsEnabled(true); }

// ------------------------------------------------------------------ console

void ConsoleClearScreen() {
  CheckBreak();
  for (int i = 0; i < screen.rows * kScreenColumns; ++i) {
    screen.cells[i * 2] = ' ';
    screen.cells[i * 2 + 1] = screen.textAttr;
  }
  screen.cursorColumn0 = screen.cursorRow0 = 0;
}

void ConsoleGotoXY(int column, int row) {
  CheckBreak();
  if (column < 1 || column > kScreenColumns || row < 1 || row > screen.rows) return;
  // A log of the console keeps the screen's empty rows: moving down gives line ends there.
  for (int r = screen.cursorRow0 + 1; r < row; ++r) machine->ConsoleEcho("\n");
  screen.cursorColumn0 = static_cast<std::uint8_t>(column - 1);
  screen.cursorRow0 = static_cast<std::uint8_t>(row - 1);
}

int ConsoleWhereX() { return screen.cursorColumn0 + 1; }
int ConsoleWhereY() { return screen.cursorRow0 + 1; }

void ConsoleClearToEol() {
  CheckBreak();
  for (int c = screen.cursorColumn0; c < kScreenColumns; ++c) {
    std::uint8_t* cell = CellAt(c, screen.cursorRow0);
    cell[0] = ' ';
    cell[1] = screen.textAttr;
  }
}

void ConsoleTextColour(std::uint8_t colour) {
  screen.textAttr = static_cast<std::uint8_t>((screen.textAttr & 0x70) | (colour & 0x0F) |
                                              ((colour & 0x10) ? 0x80 : 0));
}

void ConsoleTextBackground(std::uint8_t colour) {
  screen.textAttr = static_cast<std::uint8_t>((screen.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

void ConsoleWrite(std::string_view text) {
  CheckBreak();
  WriteRaw(text);
}

void ConsoleWriteGlyphs(std::string_view text) {
  CheckBreak();
  for (char ch : text) PutConsoleGlyph(static_cast<std::uint8_t>(ch));
  machine->ConsoleEchoGlyphs(text);
}

void ConsoleWriteLine(std::string_view text) {
  ConsoleWrite(text);
  WriteRaw("\r\n");
}

// ------------------------------------------------------------------ keyboard, mouse, speaker

bool KeyWaiting() {
  CheckBreak();
  bool waiting = machine->KeyWaiting();
  CheckBreak();
  return waiting;
}
std::uint8_t ReadKeyByte() {
  CheckBreak();
  std::uint8_t b = machine->ReadKeyByte();
  CheckBreak();
  return b;
}
void WaitForInput() {
  CheckBreak();
  machine->WaitForInput();
  CheckBreak();
}
bool MouseVectorInstalled() { return machine->MouseVectorInstalled(); }
std::uint16_t MouseReset() { return machine->MouseReset(); }
void MouseStatus(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) {
  machine->MouseStatus(buttons, x, y);
  // While a button is held the key reader reads only the mouse: a Ctrl-C (or an end asked for)
  // that came in meanwhile is taken here, not only once the button is let go.
  CheckBreak();
}
void MouseSetPosition(std::uint16_t x, std::uint16_t y) { machine->MouseSetPosition(x, y); }
std::uint16_t MousePressCount(std::uint16_t button) { return machine->MousePressCount(button); }
void Sound(std::uint16_t hertz) { machine->Sound(hertz); }
void NoSound() { machine->NoSound(); }
void Delay(std::uint16_t milliseconds) { machine->Delay(milliseconds); }

// ------------------------------------------------------------------ DOS

void DosVersion(std::uint8_t& major, std::uint8_t& minor) { machine->DosVersion(major, minor); }
void WindowsQuery(std::uint8_t& al, std::uint8_t& ah) { machine->WindowsQuery(al, ah); }
void DesqviewQuery(std::uint8_t& al, std::uint8_t& bh, std::uint8_t& bl) {
  machine->DesqviewQuery(al, bh, bl);
}
DateTime LocalDateTime() { return machine->LocalDateTime(); }
std::string_view HostSystemName() { return machine->HostSystemName(); }
void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor) {
  machine->HostSystemVersion(major, minor);
}
bool GetEnv(std::string_view name, std::string_view& value) { return machine->GetEnv(name, value); }
std::string_view ProgramPath() { return machine->ProgramPath(); }
bool FileNamesIgnoreCase() { return machine->NamesIgnoreCase(); }
std::string_view ConfigurationDirectory() { return machine->ConfigurationDirectory(); }

// ------------------------------------------------------------------ module state

void RegisterStateReset(StateReset reset) {
  for (int i = 0; i < stateResetCount; ++i) {
    if (stateResets[i] == reset) return;
  }
  if (stateResetCount < kMaxStateResets) stateResets[stateResetCount++] = reset;
}

void ResetRegisteredState() {
  for (int i = 0; i < stateResetCount; ++i) stateResets[i]();
}

// ------------------------------------------------------------------ ends

void AddExitHandler(ExitHandler proc) {
  for (int i = 0; i < runTime.exitHandlerCount; ++i) {
    if (runTime.exitHandlers[i] == proc) return;
  }
  if (runTime.exitHandlerCount < kMaxExitHandlers)
    runTime.exitHandlers[runTime.exitHandlerCount++] = proc;
}

void Halt(std::uint8_t exitCode) {
  // Each procedure runs once, even if it ends the program itself.
  while (runTime.exitHandlerCount > 0) runTime.exitHandlers[--runTime.exitHandlerCount]();
  machine->Exit(exitCode);
  std::abort();  // a machine's Exit never returns
}

void SetRunErrorReport(RunErrorReport report) { runTime.runErrorReport = report; }

void RunError(std::uint16_t code, std::string_view where, std::string_view file) {
  ShowRunError(code, where, file);
  Halt(static_cast<std::uint8_t>(code));
}

void ShowRunError(std::uint16_t code, std::string_view where, std::string_view file) {
  if (runTime.runErrorReport != nullptr) {
    runTime.runErrorReport(code, where, file);
    return;
  }
  char number[8];
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(code % 1000));
  WriteRaw("Runtime error ");
  WriteRaw(number);
  WriteRaw(" at ");
  WriteRaw(where);
  WriteRaw(" [");
  // Named as the status lines name a file: in the code page, upper-cased where names ignore
  // case, and its control bytes shown rather than acted on.
  String shown = HostTextToCodePage(file);
  if (FileNamesIgnoreCase()) {
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = FoldAscii(shown[i]);
  }
  for (char ch : shown.view()) PutConsoleGlyph(static_cast<std::uint8_t>(ch));
  machine->ConsoleEchoGlyphs(shown);
  WriteRaw("].\r\n");
}

void CheckEnd() {
  if (!runTime.endSignal) return;
  int signal = runTime.endSignal;
  runTime.endSignal = 0;
  runTime.breakPending = 0;
  Halt(static_cast<std::uint8_t>(128 + signal));
}

void CheckBreak() {
  CheckEnd();
  if (!runTime.breakPending) return;
  runTime.breakPending = 0;
  WriteRaw("^C\r\n");
  Halt(255);
}

}  // namespace pc
