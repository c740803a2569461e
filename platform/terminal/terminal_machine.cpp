// The real machine: the text screen presented on the Linux terminal the program runs in, keys
// and the mouse read from it, and, when standard output is no terminal (cron, a BBS event, a
// pipe), the console text written to it as plain lines for a log.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/utsname.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/mouse_driver.h"
#include "platform/terminal/presenter.h"

namespace pc {
namespace {

using term::Decoded;

constexpr int kIn = 0;
constexpr int kOut = 1;
constexpr int kIdleWaitMs = 15;  // one pass of a key-waiting loop: short, but the CPU rests

// ------------------------------------------------------------------ what signal handlers see
// Set up before the handlers are installed, or flags: all a handler may read.

termios originalSettings;
volatile std::sig_atomic_t inputIsTerminal = 0;
volatile std::sig_atomic_t outputIsTerminal = 0;
volatile std::sig_atomic_t rawApplied = 0;  // the terminal's settings must be put back
volatile std::sig_atomic_t presented = 0;   // the screen is on the terminal
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t ending = 0;  // Exit has given the terminal back already
char restoreBytes[96];
std::size_t restoreLength = 0;

// The log of console text without a terminal: a fixed buffer, so that a handler can still
// write what it holds when the program is killed.
char logBuffer[16384];
volatile std::sig_atomic_t logLength = 0;
bool logLineOpen = false;  // the log's last line has no line end yet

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

void FlushLog() {
  WriteAll(kOut, logBuffer, static_cast<std::size_t>(logLength));
  logLength = 0;
}

// Async-signal-safe: precomputed bytes, write(2) and tcsetattr only.
void GiveTerminalBack(bool newLine) {
  if (ending) return;
  int saved = errno;
  if (outputIsTerminal) {
    WriteAll(kOut, restoreBytes, restoreLength);
    if (newLine && presented) WriteAll(kOut, "\r\n", 2);
  } else {
    FlushLog();
  }
  if (rawApplied) tcsetattr(kIn, TCSANOW, &originalSettings);
  errno = saved;
}

void EndBySignal(int sig) {
  GiveTerminalBack(true);
  ending = 1;
  // The disposition is the default again (SA_RESETHAND): the signal ends the process once
  // this handler returns and unblocks it.
  raise(sig);
}

void EmergencyBreak() {
  GiveTerminalBack(true);
  ending = 1;
  _exit(255);
}

void InstallHandler(int sig, void (*handler)(int), int flags);

// Ends the process by the signal itself, the terminal given back first.
[[noreturn]] void ForceEnd(int sig) {
  GiveTerminalBack(true);
  ending = 1;
  InstallHandler(sig, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// SIGTERM and SIGHUP end the program through the run-time at its next console, key or file
// operation, so that its exit procedures remove half-written files and the screen is shown; a
// second signal, or none of those operations within 2 s, ends it at once.
volatile std::sig_atomic_t endedBy = 0;

void OnEnd(int sig) {
  if (ending || EndPending()) ForceEnd(sig);
  endedBy = sig;
  RaiseEnd(sig);
  alarm(2);
}

void OnInterrupt(int) {
  // A second interrupt, or one the program has not reached a console operation for: it still
  // ends, busy or not.
  if (BreakPending()) EmergencyBreak();
  RaiseBreak();
  alarm(2);
}

void OnAlarm(int) {
  if (int sig = EndPending()) ForceEnd(sig);
  if (BreakPending()) EmergencyBreak();
}

void OnResize(int) { resized = 1; }

void InstallHandler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

void OnStop(int);

void OnContinue(int) { resumed = 1; }

void OnStop(int) {
  int saved = errno;
  GiveTerminalBack(false);
  InstallHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);  // stops here until continued
  InstallHandler(SIGTSTP, OnStop, SA_RESTART);
  resumed = 1;
  errno = saved;
}

// ------------------------------------------------------------------ the machine

std::uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

struct TerminalMachine final : Machine {
  int argc = 0;
  char** argv = nullptr;
  int rows = 25;
  int terminalColumns = kScreenColumns, terminalRows = 25;
  bool cursorStyles = true;
  std::string programPath;
  utsname host{};
  std::uint8_t hostMajor = 0, hostMinor = 0;

  term::ShownState shown;
  std::string out;  // bytes for the terminal, written in one go

  bool raw = false;
  bool mouseWanted = false;  // the program reset the mouse driver
  bool mouseOn = false;
  bool inputEnded = false;
  term::KeyDecoder decoder;
  std::uint64_t sequenceDeadline = 0;
  std::uint8_t keys[256];
  unsigned keyHead = 0, keyCount = 0;
  term::MouseDriver mouse;
  bool sounding = false;
  std::uint8_t portPhase = 0;

  // ---------------------------------------------------------------- screen

  void QuerySize() {
    winsize ws{};
    if (ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      terminalRows = ws.ws_row;
      terminalColumns = ws.ws_col;
    }
  }

  term::Frame MakeFrame() const {
    const ScreenState& s = Screen();
    term::Frame f{};
    f.cells = s.cells;
    f.rows = s.rows;
    f.terminalColumns = terminalColumns;
    f.terminalRows = terminalRows;
    f.cursorColumn0 = s.cursorColumn0;
    f.cursorRow0 = s.cursorRow0;
    f.cursorStart = s.cursorStart;
    f.cursorEnd = s.cursorEnd;
    f.cursorStyles = cursorStyles;
    return f;
  }

  void Flush() {
    if (out.empty()) return;
    WriteAll(kOut, out.data(), out.size());
    out.clear();
  }

  void CatchUp() {
    if (resumed) {
      // Back from a stop: the handler gave the terminal back; take it again as it was.
      resumed = 0;
      if (raw) ApplyRaw();
      if (mouseOn) out += term::kMouseOn;
      resized = 1;
    }
    if (resized) {
      resized = 0;
      QuerySize();
      term::ForgetShown(shown);
    }
  }

  void PresentScreen() {
    if (!outputIsTerminal) return;
    CatchUp();
    term::Present(MakeFrame(), shown, out);
    Flush();
    presented = 1;
  }

  // ---------------------------------------------------------------- keyboard and mouse

  // Keys as they come: no echo, no lines, Ctrl-C and Ctrl-S as bytes, CR as CR.
  void ApplyRaw() {
    termios t = originalSettings;
    t.c_lflag &= static_cast<tcflag_t>(~(ECHO | ICANON | ISIG | IEXTEN));
    t.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(kIn, TCSANOW, &t);
    rawApplied = 1;
  }

  void EnterRaw() {
    if (raw || !inputIsTerminal) return;
    ApplyRaw();
    raw = true;
    if (mouseWanted && outputIsTerminal && !mouseOn) {
      out += term::kMouseOn;
      mouseOn = true;
    }
  }

  void PushKey(std::uint8_t b) {
    if (keyCount >= sizeof keys) return;
    keys[(keyHead + keyCount++) % sizeof keys] = b;
  }

  void Take(const Decoded& d) {
    switch (d.kind) {
      case Decoded::Key:
        if (d.ch != 0) {
          PushKey(d.ch);
        } else if (keyCount + 2 <= sizeof keys) {
          PushKey(0);
          PushKey(d.scan);
        }
        break;
      case Decoded::Mouse:
        if (mouseOn) term::ApplyMouseReport(mouse, d.mouse);
        break;
      case Decoded::Break:
        RaiseBreak();
        break;
      default:
        break;
    }
  }

  // One wait for input of at most waitMs (-1: until something comes), then whatever came is
  // decoded. Returns early on a signal.
  void Pump(int waitMs) {
    for (;;) {
      int timeout = waitMs;
      if (term::DecoderPending(decoder)) {
        std::uint64_t now = NowMs();
        if (now >= sequenceDeadline) {
          Take(term::DecodeTimeOut(decoder));
          return;
        }
        int left = static_cast<int>(sequenceDeadline - now);
        if (timeout < 0 || left < timeout) timeout = left;
      }
      pollfd p{kIn, POLLIN, 0};
      int ready = poll(&p, 1, timeout);
      if (ready < 0) return;  // a signal: the caller looks at what it says
      if (ready == 0) {
        if (term::DecoderPending(decoder) && NowMs() >= sequenceDeadline) {
          Take(term::DecodeTimeOut(decoder));
        }
        if (waitMs >= 0 || keyCount > 0) return;
        continue;
      }
      std::uint8_t buffer[256];
      ssize_t n = read(kIn, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) return;
        n = 0;
      }
      if (n == 0) {  // the terminal is gone: end as for Ctrl-C rather than spin
        inputEnded = true;
        RaiseBreak();
        return;
      }
      for (ssize_t i = 0; i < n; ++i) {
        Decoded d;
        do {
          d = term::DecodeByte(decoder, buffer[i]);
          Take(d);
        } while (!d.consumed);
      }
      if (term::DecoderPending(decoder)) sequenceDeadline = NowMs() + term::kEscapeWaitMs;
      return;
    }
  }

  bool KeyWaiting() override {
    if (!inputIsTerminal || inputEnded) {
      RaiseBreak();
      return false;
    }
    if (keyCount > 0) return true;
    EnterRaw();
    PresentScreen();
    Pump(kIdleWaitMs);
    return keyCount > 0;
  }

  std::uint8_t ReadKeyByte() override {
    if (!inputIsTerminal) {
      RaiseBreak();
      return 0;
    }
    EnterRaw();
    while (keyCount == 0) {
      if (BreakPending() || EndPending()) return 0;
      if (inputEnded) {
        RaiseBreak();
        return 0;
      }
      PresentScreen();
      Pump(-1);
    }
    std::uint8_t b = keys[keyHead];
    keyHead = (keyHead + 1) % sizeof keys;
    --keyCount;
    return b;
  }

  bool MousePresent() const { return inputIsTerminal && outputIsTerminal; }
  bool MouseVectorInstalled() override { return MousePresent(); }
  std::uint16_t MouseReset() override {
    if (!MousePresent()) return 0;
    mouseWanted = true;
    term::ResetMouse(mouse, rows);
    return 0xFFFF;
  }
  void MouseStatus(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) override {
    term::ReadMouseStatus(mouse, buttons, x, y);
  }
  void MouseSetPosition(std::uint16_t x, std::uint16_t y) override {
    term::SetMousePointer(mouse, x, y);
  }
  std::uint16_t MousePressCount(std::uint16_t button) override {
    return term::TakePressCount(mouse, button);
  }

  // ---------------------------------------------------------------- speaker and time

  void Sound(std::uint16_t) override {
    if (!sounding && outputIsTerminal) out.push_back('\a');
    sounding = true;
  }
  void NoSound() override { sounding = false; }
  void Delay(std::uint16_t milliseconds) override {
    PresentScreen();
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
      if (BreakPending() || EndPending()) return;
    }
  }

  // ---------------------------------------------------------------- screen odds and ends

  int Rows() override { return rows; }
  std::uint8_t Port(std::uint16_t port) override {
    if (port != 0x3DA) return 0xFF;
    // Display, horizontal retrace, display, vertical retrace: every retrace wait ends.
    static constexpr std::uint8_t kPhases[] = {0x00, 0x01, 0x00, 0x09};
    return kPhases[portPhase++ % 4];
  }

  // ---------------------------------------------------------------- no DOS: the host

  void DosVersion(std::uint8_t& major, std::uint8_t& minor) override { major = minor = 0; }
  void WindowsQuery(std::uint8_t& al, std::uint8_t& ah) override { al = ah = 0; }
  void DesqviewQuery(std::uint8_t& al, std::uint8_t& bh, std::uint8_t& bl) override {
    al = 0xFF;
    bh = bl = 0;
  }
  std::string_view HostSystemName() override { return host.sysname; }
  void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor) override {
    major = hostMajor;
    minor = hostMinor;
  }
  int ParamCount() override { return argc > 0 ? argc - 1 : 0; }
  std::string_view ParamStr(int index) override { return argv[index]; }
  bool GetEnv(std::string_view name, std::string_view& value) override {
    char key[256];
    if (name.empty() || name.size() >= sizeof key) return false;
    std::memcpy(key, name.data(), name.size());
    key[name.size()] = 0;
    const char* v = std::getenv(key);
    if (v == nullptr) return false;
    value = v;
    return true;
  }
  std::string_view ProgramPath() override { return programPath; }

  // ---------------------------------------------------------------- console log and the end

  void ConsoleEcho(std::string_view text) override {
    if (outputIsTerminal) return;
    for (char c : text) {
      auto b = static_cast<std::uint8_t>(c);
      if (b == '\r' || b == 7 || b == 8) continue;  // teletype controls a log has no use for
      char utf8[4];
      std::size_t n = b == '\n' ? (utf8[0] = '\n', 1) : Cp437ToUtf8(b, utf8);
      if (static_cast<std::size_t>(logLength) + n > sizeof logBuffer) FlushLog();
      std::memcpy(logBuffer + logLength, utf8, n);
      logLineOpen = b != '\n';
      logLength = static_cast<std::sig_atomic_t>(logLength + static_cast<int>(n));
    }
  }

  // Everything the end of the program owes the terminal, once.
  void Leave() {
    if (ending) return;
    alarm(0);
    if (outputIsTerminal) {
      CatchUp();
      term::Frame f = MakeFrame();
      term::Present(f, shown, out);
      if (mouseOn) out += term::kMouseOff;
      mouseOn = false;
      term::AppendLeave(f, shown, out);
      Flush();
    } else {
      // A line the program left open (a failed check) still ends the log's last line.
      if (logLineOpen) ConsoleEcho("\n");
      FlushLog();
    }
    if (rawApplied) tcsetattr(kIn, TCSADRAIN, &originalSettings);
    ending = 1;
  }

  [[noreturn]] void Exit(std::uint8_t code) override {
    Leave();
    std::fflush(nullptr);
    // The end a SIGTERM or SIGHUP asked for: the parent sees the signal, as without a handler.
    if (endedBy != 0 && code == 128 + endedBy) ForceEnd(endedBy);
    _exit(code);
  }
};

TerminalMachine machine;

void LeaveAtExit() { machine.Leave(); }

void ParseRelease(const char* release, std::uint8_t& major, std::uint8_t& minor) {
  unsigned parts[2] = {0, 0};
  int part = 0;
  for (const char* p = release; *p && part < 2; ++p) {
    if (*p >= '0' && *p <= '9') {
      parts[part] = parts[part] * 10 + static_cast<unsigned>(*p - '0');
      if (parts[part] > 255) parts[part] = 255;
    } else if (*p == '.') {
      ++part;
    } else {
      break;
    }
  }
  major = static_cast<std::uint8_t>(parts[0]);
  minor = static_cast<std::uint8_t>(parts[1]);
}

void BuildRestoreBytes(bool styles) {
  std::string bytes = term::kMouseOff;
  bytes += term::kRestoreLook;
  if (styles) bytes += term::kDefaultCursorStyle;
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
}

}  // namespace

void StartTerminalMachine(int argc, char** argv) {
  TerminalMachine& m = machine;
  m.argc = argc;
  m.argv = argv;
  inputIsTerminal = isatty(kIn) && tcgetattr(kIn, &originalSettings) == 0;
  outputIsTerminal = isatty(kOut);
  if (outputIsTerminal) {
    m.QuerySize();
    // Never fewer rows than the 80x25 text mode: screens laid out for it keep their places and
    // a shorter terminal shows what fits.
    m.rows = std::clamp(m.terminalRows, 25, kMaxRows);
  }
  const char* term = std::getenv("TERM");
  m.cursorStyles = !(term != nullptr && std::strcmp(term, "linux") == 0);
  BuildRestoreBytes(m.cursorStyles);

  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    m.programPath.assign(path, static_cast<std::size_t>(n));
  } else if (argc > 0 && argv[0] != nullptr) {
    m.programPath = argv[0];
  }
  if (uname(&m.host) == 0) ParseRelease(m.host.release, m.hostMajor, m.hostMinor);

  // Every way out gives the terminal back.
  InstallHandler(SIGINT, OnInterrupt, SA_RESTART);
  InstallHandler(SIGALRM, OnAlarm, SA_RESTART);
  InstallHandler(SIGTERM, OnEnd, SA_RESTART);
  InstallHandler(SIGHUP, OnEnd, SA_RESTART);
  for (int sig : {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    InstallHandler(sig, EndBySignal, SA_RESETHAND);
  }
  InstallHandler(SIGPIPE, SIG_IGN, 0);  // a closed log pipe must not change the exit code
  if (outputIsTerminal) InstallHandler(SIGWINCH, OnResize, SA_RESTART);
  if (inputIsTerminal || outputIsTerminal) {
    InstallHandler(SIGTSTP, OnStop, SA_RESTART);
    InstallHandler(SIGCONT, OnContinue, SA_RESTART);
  }
  std::atexit(LeaveAtExit);

  InstallMachine(&m);
  ResetScreen(m.rows);
  term::ResetMouse(m.mouse, m.rows);
}

}  // namespace pc
