// The real machine on Windows composed: the text screen presented in the console window the
// program runs in, keys and the mouse from the key pump, the host's answers, and, when standard
// output is no console (a scheduled task, a BBS event writing to a file), the console text
// written as a log. Starts it all through StartMachine.
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/machine.h"
#include "platform/real/console_log.h"
#include "platform/real/key_wait.h"
#include "platform/real/leaving.h"
#include "platform/real/real_machine.h"
#include "platform/real/screen_view.h"
#include "platform/real/size_gate.h"
#include "platform/start.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_modes.h"
#include "platform/windows/control_handler.h"
#include "platform/windows/host.h"
#include "platform/windows/key_pump.h"
#include "platform/windows/presenter.h"

namespace pc {
namespace {

using namespace pc::win;

// Where the log goes: a file, or a pipe or device.
struct LogTarget {
  HANDLE out = INVALID_HANDLE_VALUE;
  bool file = false;
};
LogTarget logTarget;

// Into a file each line goes at its end, as into one opened for appending: cmd's >> only puts
// the file's position at the end when it opens it, so two runs sharing a log would each write
// their lines over the other's.
void WriteLog(const char* data, std::size_t length) {
  while (length > 0) {
    OVERLAPPED atEnd{};
    atEnd.Offset = atEnd.OffsetHigh = 0xFFFFFFFF;
    DWORD written = 0;
    if (!WriteFile(logTarget.out, data, static_cast<DWORD>(length), &written,
                   logTarget.file ? &atEnd : nullptr) ||
        written == 0) {
      return;  // a closed pipe or a full disk: nothing left to tell
    }
    data += written;
    length -= written;
  }
}

// The tones Beep can play.
constexpr std::uint16_t kBeepLowestHz = 37, kBeepHighestHz = 32767;

struct WindowsMachine final : real::RealMachine<WindowsMachine> {
  ConsoleModes modes;
  HostAnswers host;
  real::ConsoleLog log;
  ConsoleInput input;
  KeyPump pump;

  // The console window: where in the screen buffer it is, and how big.
  SMALL_RECT window{0, 0, kScreenColumns - 1, 24};
  ConsoleShown shown;
  ConsolePlan plan;
  std::vector<CHAR_INFO> cells;
  bool presented = false;
  std::uint64_t windowAskedMs = 0;
  static constexpr std::uint64_t kWindowAskMs = 250;
  static constexpr std::uint64_t kIdleWindowAskMs = 500;  // at most two wake-ups a second

  int noticeLines = 1;  // the rows the notice in the window takes
  std::uint16_t soundHertz = 0;
  volatile LONG ending = 0;
  bool silent = false;  // SilenceConsole: no screen in the window, no log, no tone

  int WindowColumns() const { return window.Right - window.Left + 1; }
  int WindowRows() const { return window.Bottom - window.Top + 1; }

  // ---------------------------------------------------------------- screen

  bool QueryWindow() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(modes.output, &info)) return false;
    bool changed = info.srWindow.Left != window.Left || info.srWindow.Top != window.Top ||
                   info.srWindow.Right != window.Right || info.srWindow.Bottom != window.Bottom;
    window = info.srWindow;
    return changed;
  }

  real::ScreenView MakeView() const {
    return real::ViewOf(Screen(), WindowColumns(), WindowRows(), !real::LaidOut(gate));
  }

  COORD At(int column, int row) const {
    return {static_cast<SHORT>(window.Left + column), static_cast<SHORT>(window.Top + row)};
  }

  void Carry(const ConsolePlan& p) {
    if (p.write) {
      // One call for the whole changed rectangle.
      cells.resize(p.cells.size());
      for (std::size_t i = 0; i < p.cells.size(); ++i) {
        cells[i].Char.UnicodeChar = static_cast<WCHAR>(p.cells[i].ch);
        cells[i].Attributes = p.cells[i].attributes;
      }
      COORD size{static_cast<SHORT>(p.rect.right - p.rect.left + 1),
                 static_cast<SHORT>(p.rect.bottom - p.rect.top + 1)};
      COORD topLeft = At(p.rect.left, p.rect.top), bottomRight = At(p.rect.right, p.rect.bottom);
      SMALL_RECT region{topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y};
      WriteConsoleOutputW(modes.output, cells.data(), size, COORD{0, 0}, &region);
    }
    for (int i = 0; i < p.blankCount; ++i) {
      const ConsoleRect& b = p.blanks[i];
      auto width = static_cast<DWORD>(b.right - b.left + 1);
      for (int r = b.top; r <= b.bottom; ++r) {
        DWORD done = 0;
        FillConsoleOutputCharacterW(modes.output, L' ', width, At(b.left, r), &done);
        FillConsoleOutputAttribute(modes.output, kBlankAttributes, width, At(b.left, r), &done);
      }
    }
    if (p.moveCursor) SetConsoleCursorPosition(modes.output, At(p.cursorColumn, p.cursorRow));
    if (p.setCursor) {
      CONSOLE_CURSOR_INFO info{static_cast<DWORD>(p.cursorSize), p.cursorVisible ? TRUE : FALSE};
      SetConsoleCursorInfo(modes.output, &info);
    }
  }

  void PresentScreen() {
    if (!modes.outputIsConsole || ending || silent) return;
    // A window moved or resized is painted anew: at once on the resize event, and a change
    // without one (the window scrolled) is looked for a few times a second, not on every pass
    // of a key-waiting loop.
    std::uint64_t now = GetTickCount64();
    if (pump.windowSized || now - windowAskedMs >= kWindowAskMs) {
      windowAskedMs = now;
      if (QueryWindow() || pump.windowSized) {
        ForgetShown(shown);
        real::ForgetNotice(gate);
        CheckFit();
      }
      pump.windowSized = false;
    }
    if (gate.tooSmall) {
      ShowNotice();
    } else {
      PlanPresent(MakeView(), shown, plan);
      Carry(plan);
    }
    presented = true;
  }

  void CheckFit() {
    real::Fit fit = real::CheckFit(gate, modes.outputIsConsole, WindowColumns(), WindowRows());
    if (fit == real::Fit::Unchanged) return;
    if (fit == real::Fit::FitsAgain) {
      real::RestartMouse(pump.mouse);
      pump.consoleMouse = {};
    }
    pump.mouseOn = modes.inputTaken && mouseWanted && real::MousePresent(*this) && !gate.tooSmall;
  }

  void ShowNotice() {
    char text[real::kNoticeCapacity];
    std::string_view notice;
    if (!real::NoticeDue(gate, WindowColumns(), WindowRows(), text, notice)) return;
    PlanNotice(notice, WindowColumns(), WindowRows(), shown, plan);
    Carry(plan);
    noticeLines = plan.rect.bottom + 1;
  }

  // ---------------------------------------------------------------- keyboard and mouse
  // The steps of real::KeySteps, in the console's terms.

  bool InputThere() { return modes.inputIsConsole; }
  bool InputGone() { return false; }  // a console's input never ends: closing it ends the program
  bool ScreenShown() { return modes.outputIsConsole; }
  bool TakingInput() { return modes.inputTaken; }
  void EnterKeys() {
    if (modes.inputTaken) return;
    EnterKeyMode(modes, mouseWanted && real::MousePresent(*this));
    pump.mouseOn = mouseWanted && real::MousePresent(*this) && !gate.tooSmall;
  }
  void WaitBriefly() { PumpKeyWaiting(pump); }
  // Meanwhile the window is asked for its size every half second (not every console tells of a
  // change) and painted anew when it changed, without a pass of the program's loop.
  bool WaitForSomeInput() {
    if (!input.Wait(static_cast<int>(kIdleWindowAskMs))) return false;
    TakeInInput(pump);
    return true;
  }
  // While too small, the window is asked for its size in steps too: not every console tells of
  // a change.
  void WaitForKey() { Pump(pump, gate.tooSmall ? static_cast<int>(kWindowAskMs) : -1); }
  // A mouse read takes in what has arrived, so that a release is seen while the program loops.
  void TakeArrived() { TakeInInput(pump); }
  real::KeyQueue& Keys() { return pump.keys; }
  real::MouseDriver& Mouse() { return pump.mouse; }

  // ---------------------------------------------------------------- speaker and time

  void Sound(std::uint16_t hertz) override { soundHertz = silent ? 0 : hertz; }
  void NoSound() override { soundHertz = 0; }
  // Beep plays a tone for a given time: a tone sounds through the delay that follows it. A
  // system without a speaker returns at once; the delay still lasts its time.
  void Delay(std::uint16_t milliseconds) override {
    PresentScreen();
    std::uint64_t end = GetTickCount64() + milliseconds;
    if (soundHertz >= kBeepLowestHz && soundHertz <= kBeepHighestHz && milliseconds > 0) {
      Beep(soundHertz, milliseconds);
      if (modes.inputTaken) TakeInInput(pump);
    }
    for (std::uint64_t now = GetTickCount64(); now < end; now = GetTickCount64()) {
      if (BreakPending() || EndPending()) return;
      auto left = static_cast<std::uint16_t>(end - now);
      if (modes.inputTaken) {
        PumpDelay(pump, left);
      } else {
        // Input that is not the program's yet stays in the console for whoever reads it next.
        WaitForSingleObject(input.wake, left);
      }
    }
  }

  // ---------------------------------------------------------------- no DOS: the host

  DateTime LocalDateTime() override { return win::HostLocalTime(); }
  std::string_view HostSystemName() override { return "Windows"; }
  void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor) override {
    major = host.major;
    minor = host.minor;
  }
  int ParamCount() override {
    return host.arguments.empty() ? 0 : static_cast<int>(host.arguments.size()) - 1;
  }
  std::string_view ParamStr(int index) override {
    return host.arguments[static_cast<std::size_t>(index)];
  }
  bool GetEnv(std::string_view name, std::string_view& value) override {
    return HostEnvironment(host, name, value);
  }
  std::string_view ProgramPath() override { return host.programPath; }
  // The console's code page; without a console (a log) the text stays UTF-8, as the log is.
  Charset OutputCharset() override {
    UINT page = GetConsoleOutputCP();
    return page == 0 || page == CP_UTF8 ? Charset::Utf8
           : page == 437                ? Charset::Cp437
                                        : Charset::Ascii;
  }

  // ---------------------------------------------------------------- console log and the end

  // A log that goes nowhere (silenced) is not made at all.
  bool Logging() const { return !modes.outputIsConsole && log.write != nullptr; }
  void ConsoleEcho(std::string_view text) override {
    if (Logging()) real::LogConsoleText(log, text);
  }
  void ConsoleEchoGlyphs(std::string_view text) override {
    if (Logging()) real::LogConsoleGlyphs(log, text);
  }

  void Silence() override {
    silent = true;
    log.write = nullptr;
  }

  // The prompt's place in the console's own cursor, scrolling by one line below the last row.
  void PlacePrompt(real::PromptPlace prompt) {
    SetConsoleCursorPosition(modes.output, At(0, prompt.row));
    if (prompt.scroll) {
      DWORD written = 0;
      WriteConsoleW(modes.output, L"\n", 1, &written, nullptr);
    }
  }

  // Everything the end of the program owes the console, once.
  void Leave() {
    if (InterlockedExchange(&ending, 1) != 0) return;
    // A silent run showed nothing in the window: it is left as found.
    switch (real::HowToLeave(modes.outputIsConsole && !silent, gate.tooSmall)) {
      case real::Leaving::BelowTheNotice:
        PlacePrompt(real::PlaceBelow(noticeLines, WindowRows()));
        break;
      case real::Leaving::BelowTheScreen: {
        QueryWindow();
        real::ScreenView view = MakeView();
        PlanPresent(view, shown, plan);
        Carry(plan);
        PlacePrompt(real::PromptPlaceFor(view, shown.top));
        break;
      }
      case real::Leaving::EndingTheLog:
        real::EndConsoleLog(log);
        break;
    }
    GiveConsoleBack(modes);
  }

  [[noreturn]] void Exit(std::uint8_t code) override {
    Leave();
    std::fflush(nullptr);
    ExitProcess(code);
  }
};

WindowsMachine machine;

void LeaveAtExit() { machine.Leave(); }

// From the control handler's thread: the console back as found, the log written, the end.
void EmergencyEnd(int code) {
  if (InterlockedExchange(&machine.ending, 1) == 0) {
    if (machine.modes.outputIsConsole) {
      if (machine.presented) {
        DWORD written = 0;
        WriteConsoleW(machine.modes.output, L"\r\n", 2, &written, nullptr);
      }
    } else {
      real::EndConsoleLog(machine.log);
    }
    GiveConsoleBack(machine.modes);
  }
  ExitProcess(static_cast<UINT>(code));
}

// A crash still gives the console back before Windows reports it.
LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  GiveConsoleBack(machine.modes);
  return EXCEPTION_CONTINUE_SEARCH;
}

// So does an abort (a failed check of the run-time library), which ends the process itself.
void OnAbort(int sig) {
  GiveConsoleBack(machine.modes);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void StartMachine(int, char**) {
  WindowsMachine& m = machine;
  FindConsole(m.modes);
  QueryHost(m.host);
  logTarget.out = GetStdHandle(STD_OUTPUT_HANDLE);
  logTarget.file = GetFileType(logTarget.out) == FILE_TYPE_DISK;
  real::StartConsoleLog(m.log, WriteLog, Charset::Utf8, real::LineEnd::CrLf);
  m.input.input = m.modes.input;
  m.input.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m.pump.source = &m.input;
  if (m.modes.outputIsConsole) {
    m.QueryWindow();
    m.rows = real::ScreenRowsFor(m.WindowRows());
  }

  // Every way out gives the console back.
  InstallControlHandler({m.input.wake, EmergencyEnd});
  SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);
  std::atexit(LeaveAtExit);

  InstallMachine(&m);
  ResetScreen(m.rows);
  real::ResetMouse(m.pump.mouse, m.rows);
}

}  // namespace pc
