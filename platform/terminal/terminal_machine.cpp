// The real machine composed: the text screen presented on the Linux terminal the program runs
// in, keys and the mouse from the key pump, the host's answers, and, when standard output is no
// terminal, the console text written as a log. Starts it all through StartMachine.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/machine.h"
#include "platform/real/key_wait.h"
#include "platform/real/leaving.h"
#include "platform/real/real_machine.h"
#include "platform/real/screen_view.h"
#include "platform/real/size_gate.h"
#include "platform/start.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/host.h"
#include "platform/terminal/key_pump.h"
#include "platform/terminal/presenter.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty_modes.h"

namespace pc {
namespace term {

void WriteAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a closed pipe or a vanished terminal: nothing left to tell
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

real::ConsoleLog consoleLog;

}  // namespace term

namespace {

using term::signalFlags;
using term::ttyModes;

constexpr int kIdleWaitMs = 15;  // one pass of a key-waiting loop: short, but the CPU rests

struct TerminalMachine final : real::RealMachine<TerminalMachine> {
  int terminalColumns = kScreenColumns, terminalRows = 25;
  bool cursorStyles = true;
  Charset charset = Charset::Utf8;  // what the terminal (or the log) takes
  term::HostAnswers host;
  term::ShownState shown;
  std::string out;  // bytes for the terminal, written in one go
  term::KeyPump pump;
  bool sounding = false;

  // ---------------------------------------------------------------- screen and adapter

  void QuerySize() {
    winsize ws{};
    if (ioctl(term::kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      terminalRows = ws.ws_row;
      terminalColumns = ws.ws_col;
    }
  }

  term::Frame MakeFrame() const {
    return {real::ViewOf(Screen(), terminalColumns, terminalRows, !real::LaidOut(gate)),
            cursorStyles, charset};
  }

  void CheckFit() {
    real::Fit fit =
        real::CheckFit(gate, signalFlags.outputIsTerminal != 0, terminalColumns, terminalRows);
    if (fit == real::Fit::Unchanged) return;
    if (fit == real::Fit::FitsAgain) real::RestartMouse(pump.mouse);
    pump.takeMouse = ttyModes.mouseReporting && !gate.tooSmall;
  }

  void Flush() {
    if (out.empty()) return;
    term::WriteAll(term::kOut, out.data(), out.size());
    out.clear();
  }

  void CatchUp() {
    if (signalFlags.resumed) {
      // Back from a stop: the handler gave the terminal back; take it again as it was.
      signalFlags.resumed = 0;
      term::TakeTerminalAgain(out);
      signalFlags.resized = 1;
    }
    if (signalFlags.resized) {
      signalFlags.resized = 0;
      QuerySize();
      term::ForgetShown(shown);
      real::ForgetNotice(gate);
      CheckFit();
    }
  }

  void PresentScreen() {
    if (!signalFlags.outputIsTerminal) return;
    CatchUp();
    if (gate.tooSmall) {
      ShowNotice();
    } else {
      term::Present(MakeFrame(), shown, out);
    }
    Flush();
    signalFlags.presented = 1;
  }

  void ShowNotice() {
    char text[real::kNoticeCapacity];
    std::string_view notice;
    if (real::NoticeDue(gate, terminalColumns, terminalRows, text, notice)) {
      term::AppendNotice(notice, shown, out);
    }
  }

  // ---------------------------------------------------------------- keys and mouse
  // The steps of real::KeySteps, in the terminal's terms.

  bool InputThere() { return signalFlags.inputIsTerminal != 0; }
  bool InputGone() { return pump.inputEnded; }
  bool ScreenShown() { return signalFlags.outputIsTerminal != 0; }
  // Before the first key read the terminal's input is left alone: typed-ahead keys wait in it,
  // as in a PC's keyboard buffer, for the program or for the shell after it.
  bool TakingInput() { return ttyModes.keyMode && !pump.inputEnded; }
  void EnterKeys() {
    if (!signalFlags.inputIsTerminal) return;
    term::EnterKeyMode(out, mouseWanted, signalFlags.outputIsTerminal != 0);
    pump.takeMouse = ttyModes.mouseReporting && !gate.tooSmall;
  }
  void WaitBriefly() { term::Pump(pump, kIdleWaitMs); }
  // The wake pipe tells of a signal that came after the look at the flags.
  bool WaitForSomeInput() {
    term::Pump(pump, -1);
    return true;
  }
  void WaitForKey() { term::Pump(pump, -1); }
  void TakeArrived() { term::PumpArrived(pump); }
  real::KeyQueue& Keys() { return pump.keys; }
  real::MouseDriver& Mouse() { return pump.mouse; }

  // ---------------------------------------------------------------- speaker and time

  void Sound(std::uint16_t) override {
    if (!sounding && signalFlags.outputIsTerminal) out.push_back('\a');
    sounding = true;
  }
  void NoSound() override { sounding = false; }
  void Delay(std::uint16_t milliseconds) override {
    PresentScreen();
    if (TakingInput()) {
      term::PumpFor(pump, milliseconds);
      return;
    }
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
      if (BreakPending() || EndPending()) return;
    }
  }

  // ---------------------------------------------------------------- DOS and host answers

  DateTime LocalDateTime() override { return term::HostLocalTime(); }
  std::string_view HostSystemName() override { return host.system.sysname; }
  void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor) override {
    major = host.major;
    minor = host.minor;
  }
  int ParamCount() override { return host.argc > 0 ? host.argc - 1 : 0; }
  std::string_view ParamStr(int index) override { return host.argv[index]; }
  bool GetEnv(std::string_view name, std::string_view& value) override {
    return term::HostEnvironment(name, value);
  }
  std::string_view ProgramPath() override { return host.programPath; }
  bool NamesIgnoreCase() override { return false; }  // a Linux file system tells case apart
  std::string_view ConfigurationDirectory() override { return host.configurationDirectory; }
  Charset OutputCharset() override { return charset; }

  // ---------------------------------------------------------------- the end

  // As if standard output were no terminal (nothing presented, no bell, nothing to give back
  // but the settings) and the log went nowhere.
  void Silence() override {
    signalFlags.outputIsTerminal = 0;
    term::consoleLog.write = nullptr;
  }
  void WriteStandardError(std::string_view line) override {
    term::WriteAll(STDERR_FILENO, line.data(), line.size());
  }

  // A log that goes nowhere (silenced) is not made at all.
  bool Logging() const {
    return !signalFlags.outputIsTerminal && term::consoleLog.write != nullptr;
  }
  void ConsoleEcho(std::string_view text) override {
    if (Logging()) real::LogConsoleText(term::consoleLog, text);
  }
  void ConsoleEchoGlyphs(std::string_view text) override {
    if (Logging()) real::LogConsoleGlyphs(term::consoleLog, text);
  }

  // Everything the end of the program owes the terminal, once.
  void Leave() {
    if (signalFlags.ending) return;
    term::CancelEndTimer();
    switch (real::HowToLeave(signalFlags.outputIsTerminal != 0, gate.tooSmall)) {
      case real::Leaving::BelowTheNotice:
        // The shell goes on below the notice.
        CatchUp();
        term::LeaveMouseReporting(out);
        out += "\r\n";
        term::AppendRestoreLook(out);
        if (cursorStyles) out += term::kDefaultCursorStyle;
        Flush();
        break;
      case real::Leaving::BelowTheScreen: {
        CatchUp();
        term::Frame f = MakeFrame();
        term::Present(f, shown, out);
        term::LeaveMouseReporting(out);
        pump.takeMouse = false;
        term::AppendLeave(f, shown, out);
        Flush();
        break;
      }
      case real::Leaving::EndingTheLog:
        real::EndConsoleLog(term::consoleLog);
        break;
    }
    term::RestoreTtySettings(true);
    signalFlags.ending = 1;
  }

  // --help, --version, a refused option: nothing was shown, so only the settings as found (echo
  // back on).
  [[noreturn]] void PrintAndEnd(std::string_view text, bool toStandardError,
                                std::uint8_t exitCode) override {
    term::RestoreTtySettings(false);
    signalFlags.ending = 1;
    Machine::PrintAndEnd(text, toStandardError, exitCode);
  }

  [[noreturn]] void Exit(std::uint8_t code) override {
    Leave();
    std::fflush(nullptr);
    // The end a SIGTERM or SIGHUP asked for: the parent sees the signal, as without a handler.
    int endedBy = signalFlags.endedBy;
    if (endedBy != 0 && code == 128 + endedBy) term::ForceEnd(endedBy);
    _exit(code);
  }
};

TerminalMachine machine;

void WriteLog(const char* data, std::size_t length) { term::WriteAll(term::kOut, data, length); }

void LeaveAtExit() { machine.Leave(); }

}  // namespace

void StartMachine(int argc, char** argv) {
  TerminalMachine& m = machine;
  term::ResetSignalFlags();
  term::ResetTtyModes();
  term::QueryHost(m.host, argc, argv);
  signalFlags.inputIsTerminal = term::CaptureTtySettings();
  signalFlags.outputIsTerminal = isatty(term::kOut);
  if (signalFlags.outputIsTerminal) {
    m.QuerySize();
    // Never fewer rows than the 80x25 text mode: screens laid out for it keep their places; a
    // shorter terminal shows the rows up to the cursor's, or the notice of a program that said
    // how much it needs.
    m.rows = real::ScreenRowsFor(m.terminalRows);
  }
  const char* term = std::getenv("TERM");
  m.cursorStyles = !(term != nullptr && std::strcmp(term, "linux") == 0);
  term::BuildRestoreBytes(m.cursorStyles);
  m.charset = term::TerminalCharset();
  real::StartConsoleLog(term::consoleLog, WriteLog, m.charset, real::LineEnd::Lf);

  // Every way out gives the terminal back.
  term::InstallSignalHandlers();
  std::atexit(LeaveAtExit);
  if (signalFlags.inputIsTerminal) term::TakeTerminal();

  InstallMachine(&m);
  ResetScreen(m.rows);
  term::ResetKeyPump(m.pump, term::TerminalInput(), m.rows);
  term::SetTerminalKeys(m.pump, term, m.charset, std::getenv("ESCDELAY"));
}

}  // namespace pc
