// The scripted machine: answers, keys, mouse events and faults set by a test, a clock that moves
// only as the program waits, and the log of what the program asked of the machine.
#include <algorithm>
#include <deque>

#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/scripted.h"

namespace pc::script {
namespace {

// Plays the PC for code under test. The push functions append events to one queue in a single
// shared machine, and the key and mouse calls take them from its front. An event is seen only once
// the clock has reached its time, so queue order outranks the times. Reset must come before a
// program runs, since it installs the machine, sets up the screen and hooks into the file layer.
// Run then turns the exception thrown by Exit or PrintAndEnd into an exit code. File faults take a
// separate path, through FaultHook.
struct InputEvent {
  enum Kind { KeyByte, Mouse, Break } kind;
  std::uint8_t byte = 0;
  int columns = 0, rows = 0;
  std::uint16_t buttons = 0;
  std::uint64_t at = 0;  // the clock's time it arrives at
};

constexpr std::uint64_t kKeyWaitMs = 15;  // a KeyWaiting that finds nothing waits this long

// A one-shot failure: `skip` counts down with matching operations that are let through, and the
// entry is removed when it fires.
struct Fault {
  FileOp op;
  std::string nameContains;
  std::uint16_t error;
  int skip;
};

struct ScriptedMachine final : Machine {
  Settings settings;
  std::deque<InputEvent> input;
  std::vector<SpeakerEvent> speaker;
  std::vector<Fault> faults;
  // Bytes left to write, taken down by FaultHook; a negative value means no limit.
  long long diskFree = -1;
  std::string shortReadsOf;  // reads of a path with this in it are cut by `shortRead`
  std::function<std::size_t(std::size_t)> shortRead;
  int portReads = 0, interruptsOff = 0, modeSets = 0;
  std::uint8_t videoMode = 3;
  std::uint16_t mouseX = 0, mouseY = 0, mouseButtons = 0;
  // Presses of the left and right button since each was last asked for.
  std::uint16_t pressCount[2] = {0, 0};
  std::uint8_t portPhase = 0;
  std::string standardOutput;
  std::string standardError;
  bool silenced = false;
  std::uint64_t clock = 0;

  // The next event, once it has arrived.
  const InputEvent* Arrived() const {
    // Looks at the front only. A key for 50 ms pushed behind one for 100 ms is not seen until the
    // first is taken, however far the clock has gone.
    if (input.empty() || input.front().at > clock) return nullptr;
    return &input.front();
  }
  std::function<void(int)> delayHook;
  int delayed = 0;  // milliseconds delayed since the hook was set

  int Rows() override { return settings.rows; }
  std::uint8_t VideoMode() override { return videoMode; }
  // Counts each request, even for the mode already set.
  void VideoModeSet(std::uint8_t mode) override {
    videoMode = mode;
    ++modeSets;
  }
  std::uint8_t VideoStateSizeAnswer() override {
    return settings.adapter == Adapter::Vga ? 0x1C : 0x00;
  }
  std::uint8_t VideoAddressingAnswer() override {
    return settings.adapter == Adapter::Vga ? 0x12 : 0x00;
  }
  std::uint16_t EgaInformationAnswer() override {
    return settings.adapter == Adapter::Cga ? 0xFFFF : 0x0003;
  }
  // The status port walks through display, horizontal retrace and vertical retrace, so every
  // retrace wait ends after a few reads.
  std::uint8_t Port(std::uint16_t port) override {
    // Other ports neither count as reads nor advance the phase, so they cannot disturb a retrace
    // wait.
    if (port != 0x3DA) return 0xFF;
    ++portReads;
    static constexpr std::uint8_t kPhases[] = {0x00, 0x01, 0x00, 0x09};
    // The counter is a byte and wraps at 256, a multiple of 4, so the cycle goes on without a
    // jump.
    return kPhases[portPhase++ % 4];
  }
  void InterruptsEnabled(bool on) override {
    if (!on) ++interruptsOff;
  }

  bool KeyWaiting() override {
    if (input.empty()) throw ScriptExhausted{};
    TakeBreak();
    const InputEvent* e = Arrived();
    if (e == nullptr) {
      // Moving the clock lets a polling loop reach a timed event: for a key at 40 ms, three calls
      // from 0 move it to 15, 30 and 45, and the fourth finds the key. The queue is empty here
      // only if TakeBreak just took its last event; then the clock stays.
      if (!input.empty()) clock += kKeyWaitMs;
      return false;
    }
    // A mouse event at the front gives false and stays there, with the clock unmoved. It has to be
    // taken by MouseStatus or ReadKeyByte before a key behind it shows.
    return e->kind == InputEvent::KeyByte;
  }
  void WaitForInput() override {
    if (input.empty()) throw ScriptExhausted{};
    TakeBreak();
    if (Arrived() == nullptr) clock = std::max(clock, input.front().at);  // rests until it comes
  }
  std::uint8_t ReadKeyByte() override {
    // A blocking read passes over mouse events, as the keyboard knows nothing of them.
    for (;;) {
      if (input.empty()) throw ScriptExhausted{};
      TakeBreak();
      // A break with no key behind it: the read returns Ctrl-C and the core's check after the
      // read ends the program, instead of the script running out.
      if (input.empty() && BreakPending()) return 3;
      if (input.empty()) throw ScriptExhausted{};
      clock = std::max(clock, input.front().at);  // waits for it
      InputEvent e = input.front();
      input.pop_front();
      if (e.kind == InputEvent::KeyByte) return e.byte;
      if (e.kind == InputEvent::Mouse) ApplyMouse(e);
    }
  }
  // Hands over at most one break, and only from the front of the queue, so events pushed before it
  // are dealt with first.
  void TakeBreak() {
    if (Arrived() != nullptr && input.front().kind == InputEvent::Break) {
      input.pop_front();
      RaiseBreak();
    }
  }
  // Moves are relative and in cells, while the position is kept at 8 units a cell: two columns
  // right add 16. A press is counted only when a button goes from up to down, so button states 1,
  // 1, 0, 1 in a row, starting from up, make two presses.
  void ApplyMouse(const InputEvent& e) {
    mouseX = static_cast<std::uint16_t>(mouseX + e.columns * 8);
    mouseY = static_cast<std::uint16_t>(mouseY + e.rows * 8);
    for (int b = 0; b < 2; ++b) {
      bool was = (mouseButtons >> b) & 1, now = (e.buttons >> b) & 1;
      if (now && !was) ++pressCount[b];
    }
    mouseButtons = e.buttons;
  }

  bool MouseVectorInstalled() override { return settings.mouse; }
  // Only answers whether there is a mouse; position, buttons and press counts keep their values.
  std::uint16_t MouseReset() override { return settings.mouse ? 0xFFFF : 0; }
  void MouseStatus(std::uint16_t& buttons, std::uint16_t& x, std::uint16_t& y) override {
    TakeBreak();  // as a terminal's Ctrl-C comes in with the mouse's reports
    // One event per call, so a quick press and release in the script are reported as two states
    // rather than merged. With no mouse event due at the front, the last state is reported again.
    if (Arrived() != nullptr && input.front().kind == InputEvent::Mouse) {
      ApplyMouse(input.front());
      input.pop_front();
    }
    buttons = mouseButtons;
    x = mouseX;
    y = mouseY;
  }
  void MouseSetPosition(std::uint16_t x, std::uint16_t y) override {
    mouseX = x;
    mouseY = y;
  }
  // Asking clears the count, so each press is reported once; the check keeps the index within the
  // two buttons kept.
  std::uint16_t MousePressCount(std::uint16_t button) override {
    if (button > 1) return 0;
    std::uint16_t n = pressCount[button];
    pressCount[button] = 0;
    return n;
  }

  void Sound(std::uint16_t hertz) override { speaker.push_back({SpeakerEvent::Tone, hertz}); }
  void NoSound() override { speaker.push_back({SpeakerEvent::Off, 0}); }
  void Delay(std::uint16_t ms) override {
    speaker.push_back({SpeakerEvent::Wait, ms});
    clock += ms;
    delayed += ms;
    // Runs after the log and the clock are updated, and gets the running total: delays of 10 and
    // 20 pass 10, then 30.
    if (delayHook) delayHook(delayed);
  }

  void DosVersion(std::uint8_t& major, std::uint8_t& minor) override {
    major = settings.dosMajor;
    minor = settings.dosMinor;
  }
  void WindowsQuery(std::uint8_t& al, std::uint8_t& ah) override {
    al = settings.windowsAl;
    ah = settings.windowsAh;
  }
  void DesqviewQuery(std::uint8_t& al, std::uint8_t& bh, std::uint8_t& bl) override {
    al = settings.desqview ? 0x00 : 0xFF;
    bh = settings.desqview ? settings.desqviewMajor : 0;
    bl = settings.desqview ? settings.desqviewMinor : 0;
  }
  DateTime LocalDateTime() override { return settings.dateTime; }
  std::string_view HostSystemName() override { return settings.hostName; }
  void HostSystemVersion(std::uint8_t& major, std::uint8_t& minor) override {
    major = settings.hostMajor;
    minor = settings.hostMinor;
  }
  int ParamCount() override { return static_cast<int>(settings.params.size()); }
  // Parameters count from 1, so `index` must lie between 1 and ParamCount().
  std::string_view ParamStr(int index) override { return settings.params[index - 1]; }
  bool GetEnv(std::string_view name, std::string_view& value) override {
    auto it = settings.env.find(std::string(name));
    if (it == settings.env.end()) return false;
    // The view points into the settings' own string, so it lasts only while that entry is left
    // alone. When the name is not found, `value` is not touched.
    value = it->second;
    return true;
  }
  std::string_view ProgramPath() override { return settings.programPath; }
  bool NamesIgnoreCase() override { return settings.namesIgnoreCase; }
  std::string_view ConfigurationDirectory() override { return settings.configDirectory; }
  Charset OutputCharset() override { return settings.outputCharset; }

  void WriteStandardError(std::string_view line) override { standardError.append(line); }
  // Only notes the request; text written afterwards is still collected.
  void Silence() override { silenced = true; }
  [[noreturn]] void PrintAndEnd(std::string_view text, bool toStandardError,
                                std::uint8_t exitCode) override {
    (toStandardError ? standardError : standardOutput).append(text);
    // Unwinds to Run instead of ending the process, so the test goes on and can read the text
    // collected.
    throw ProgramEnded{exitCode};
  }
  [[noreturn]] void Exit(std::uint8_t code) override { throw ProgramEnded{code}; }
};

ScriptedMachine machine;

// Returns the error the operation is to fail with, or 0 to let it go ahead, perhaps with `count`
// lowered. One operation counts down each matching fault it passes until one fires; faults behind
// that one are not counted down.
std::uint16_t FaultHook(FileOp op, std::string_view path, std::size_t& count) {
  for (auto it = machine.faults.begin(); it != machine.faults.end(); ++it) {
    if (it->op != op || path.find(it->nameContains) == std::string_view::npos) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    std::uint16_t error = it->error;
    // The error is copied first because erasing destroys the entry and invalidates the iterator.
    machine.faults.erase(it);
    return error;
  }
  if (op == FileOp::Read && machine.shortRead &&
      path.find(machine.shortReadsOf) != std::string_view::npos) {
    const std::size_t allowed = machine.shortRead(count);
    // Can only lower the count; a larger answer changes nothing.
    if (allowed < count) count = allowed;
  }
  if (op == FileOp::Write && machine.diskFree >= 0) {
    // A full disk shows as a short write, not an error: with 10 bytes left, a write of 30 is cut
    // to 10 and the next to 0. The cut also keeps the balance from going below zero, which would
    // mean no limit.
    if (static_cast<long long>(count) > machine.diskFree) {
      count = static_cast<std::size_t>(machine.diskFree);
    }
    machine.diskFree -= static_cast<long long>(count);
  }
  return 0;
}

}  // namespace

void Reset(const Settings& settings) {
  // Closes what an earlier program left open, before ResetRegisteredState forgets the handles.
  CloseAllFiles();
  machine.settings = settings;
  machine.input.clear();
  machine.speaker.clear();
  machine.faults.clear();
  machine.diskFree = -1;
  machine.shortReadsOf.clear();
  machine.shortRead = nullptr;
  machine.portReads = machine.interruptsOff = machine.modeSets = 0;
  // Set directly rather than by VideoModeSet, so that the starting mode is not counted as a
  // switch.
  machine.videoMode = settings.videoMode;
  machine.mouseX = machine.mouseY = machine.mouseButtons = 0;
  machine.pressCount[0] = machine.pressCount[1] = 0;
  machine.portPhase = 0;
  machine.standardOutput.clear();
  machine.standardError.clear();
  machine.silenced = false;
  machine.clock = 0;
  machine.delayHook = nullptr;
  machine.delayed = 0;
  InstallMachine(&machine);
  ResetScreen(settings.rows);
  ResetRegisteredState();  // the file layer's among them: no handles, no hook
  // Has to follow ResetRegisteredState, which would drop the hook again.
  SetFileFaultHook(&FaultHook);
}

Settings& Current() { return machine.settings; }

// Catches only ProgramEnded; ScriptExhausted and other exceptions pass on to the test. Nothing is
// reset here, so a second run goes on with the remaining input, clock and logs.
int Run(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnded& end) {
    return end.exitCode;
  }
  return 0;
}

void PushKey(std::uint8_t character) { machine.input.push_back({InputEvent::KeyByte, character}); }
void PushScan(std::uint8_t scanCode) {
  machine.input.push_back({InputEvent::KeyByte, 0});
  machine.input.push_back({InputEvent::KeyByte, scanCode});
}
void PushText(std::string_view characters) {
  for (char c : characters) PushKey(static_cast<std::uint8_t>(c));
}
void PushMouse(int columns, int rows, std::uint16_t buttons) {
  InputEvent e{InputEvent::Mouse};
  e.columns = columns;
  e.rows = rows;
  e.buttons = buttons;
  machine.input.push_back(e);
}
// With nothing before it in the script, the break is pending at once, so that the next console
// operation (not only the next key operation) ends the program.
void PushBreak() {
  if (machine.input.empty()) {
    RaiseBreak();
  } else {
    machine.input.push_back({InputEvent::Break});
  }
}
// Counts events, not keystrokes: an extended key is two until its first byte is read.
std::size_t PendingInput() { return machine.input.size(); }

// The time is absolute on the machine's clock, not a gap after the previous event; a time already
// past makes the key due as soon as it reaches the front.
void PushKeyAt(std::uint64_t ms, std::uint8_t character) {
  InputEvent e{InputEvent::KeyByte, character};
  e.at = ms;
  machine.input.push_back(e);
}
void PushScanAt(std::uint64_t ms, std::uint8_t scanCode) {
  PushKeyAt(ms, 0);
  PushKeyAt(ms, scanCode);
}
void PushMouseAt(std::uint64_t ms, int columns, int rows, std::uint16_t buttons) {
  PushMouse(columns, rows, buttons);
  machine.input.back().at = ms;
}
void PushBreakAt(std::uint64_t ms) {
  InputEvent e{InputEvent::Break};
  e.at = ms;
  machine.input.push_back(e);
}
std::uint64_t Clock() { return machine.clock; }

Cell CellAt(int column, int row) {
  // Two bytes a cell, row by row: column 3 of row 2 is at (80 + 2) * 2 = 164.
  const std::uint8_t* c = Screen().cells + ((row - 1) * kScreenColumns + (column - 1)) * 2;
  return {c[0], c[1]};
}

std::string RowText(int row) { return TextAt(1, row, kScreenColumns); }

std::string RowTextTrimmed(int row) {
  std::string s = RowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Utf8Row(int row) { return Cp437ToUtf8(RowTextTrimmed(row)); }

// Cells are taken in memory order, so a length that passes column 80 continues on the next row.
std::string TextAt(int column, int row, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) {
    int offset = (row - 1) * kScreenColumns + (column - 1) + i;
    s.push_back(static_cast<char>(Screen().cells[offset * 2]));
  }
  return s;
}

// A length of 0 gives true.
bool AllAttrs(int column, int row, int length, std::uint8_t attr) {
  for (int i = 0; i < length; ++i) {
    int offset = (row - 1) * kScreenColumns + (column - 1) + i;
    if (Screen().cells[offset * 2 + 1] != attr) return false;
  }
  return true;
}

CursorState Cursor() {
  const ScreenState& s = Screen();
  return {s.cursorColumn0 + 1, s.cursorRow0 + 1, s.cursorStart, s.cursorEnd, CursorHidden()};
}

// Refers to the live log, which grows with later sounds and is emptied by ClearSpeaker and Reset;
// copy it to compare before and after.
const std::vector<SpeakerEvent>& Speaker() { return machine.speaker; }
void ClearSpeaker() { machine.speaker.clear(); }

const std::string& StandardOutput() { return machine.standardOutput; }
const std::string& StandardError() { return machine.standardError; }
bool ConsoleSilenced() { return machine.silenced; }
int PortReads() { return machine.portReads; }
int InterruptsDisabled() { return machine.interruptsOff; }
int VideoModeSets() { return machine.modeSets; }

// Faults are tried in the order added, so two alike with no skip fail two operations in turn.
void FailFileOp(FileOp op, std::string_view nameContains, std::uint16_t error, int skip) {
  machine.faults.push_back({op, std::string(nameContains), error, skip});
}
void SetDiskFree(long long bytes) { machine.diskFree = bytes; }
// Holds one rule at a time: a new call replaces the last, and an empty function restores whole
// reads.
void ShortenReads(std::string_view nameContains, std::function<std::size_t(std::size_t)> most) {
  machine.shortReadsOf = nameContains;
  machine.shortRead = std::move(most);
}

void OnDelay(std::function<void(int)> hook) {
  machine.delayHook = std::move(hook);
  machine.delayed = 0;
}

}  // namespace pc::script
