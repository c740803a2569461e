// The scripted machine: the stand-in PC the tests drive. A test sets the answers (screen,
// adapter, DOS and its neighbours, command line, environment, program path), scripts the keys
// and mouse events, runs program code, and reads back the screen cells, the cursor and a log
// of the speaker. Files are real files (tests work in a temporary directory) with faults
// injected on request. Nothing waits: delays are only logged.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/files/dos_files.h"
#include "platform/pc.h"

namespace pc::script {

// Thrown by Halt to unwind out of the program under test.
struct ProgramEnded {
  int exitCode;
};
// Thrown when the program waits for a key the script does not have: the test fails, no hang.
struct ScriptExhausted {};

enum class Adapter { Vga, Ega, Cga };

struct Settings {
  int rows = 25;
  std::uint8_t videoMode = 3;
  Adapter adapter = Adapter::Vga;
  std::uint8_t dosMajor = 6, dosMinor = 22;
  std::uint8_t windowsAl = 0, windowsAh = 0;  // answer of int 2Fh AX=1600h
  bool desqview = false;
  std::uint8_t desqviewMajor = 0, desqviewMinor = 0;
  DateTime dateTime = {1994, 5, 17, 21, 4, 9, 120};  // what LocalDateTime answers
  std::string hostName;                              // empty: a DOS machine
  std::uint8_t hostMajor = 0, hostMinor = 0;
  std::vector<std::string> params;
  std::map<std::string, std::string> env;
  std::string programPath = "/opt/quorl/QUORL";
  bool namesIgnoreCase = false;  // as the host's file system the files live on: Linux
  std::string configDirectory;   // of the installation; empty: none
  bool mouse = false;
  Charset outputCharset = Charset::Utf8;  // of standard output and error
};

// A fresh machine with these answers, installed as the current one; screen blank, script and
// logs empty, no file faults.
void Reset(const Settings& settings = {});
Settings& Current();

// Runs program code until it ends. Returns the exit code given to Halt, or 0 when the code
// simply returns.
int Run(const std::function<void()>& program);

// ---- keys and mouse, consumed in order
void PushKey(std::uint8_t character);  // an ordinary key
void PushScan(std::uint8_t scanCode);  // an extended key: 0, then the scan code
void PushText(std::string_view characters);
// The mouse moves by whole cells from where it is and its buttons become `buttons` (bit 0
// left, bit 1 right); a button that goes down counts as one press.
void PushMouse(int columns, int rows, std::uint16_t buttons = 0);
void PushBreak();  // Ctrl-Break: the next console operation ends the program
std::size_t PendingInput();

// ---- timed input, as a hand gives it
// The machine's clock starts at 0 and moves only as the program waits: by each Delay, by 15 ms
// for a KeyWaiting that finds nothing, and to the next event for a ReadKeyByte or a
// WaitForInput. An event pushed with a time arrives once the clock has reached it; events still
// come in the order pushed.
void PushKeyAt(std::uint64_t ms, std::uint8_t character);
void PushScanAt(std::uint64_t ms, std::uint8_t scanCode);
void PushMouseAt(std::uint64_t ms, int columns, int rows, std::uint16_t buttons = 0);
void PushBreakAt(std::uint64_t ms);  // Ctrl-C typed then, whatever the program is reading
std::uint64_t Clock();

// ---- screen
struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
};
Cell CellAt(int column, int row);  // 1-based
std::string RowText(int row);      // the 80 character bytes of a row, as they are (code page 437)
std::string RowTextTrimmed(int row);  // ... without trailing blanks
std::string Utf8Row(int row);         // trimmed, converted to UTF-8 for readable failures
// Text of `length` cells from (column, row), and the attribute each has.
std::string TextAt(int column, int row, int length);
bool AllAttrs(int column, int row, int length, std::uint8_t attr);

struct CursorState {
  int column, row;  // 1-based
  std::uint8_t start, end;
  bool hidden;
};
CursorState Cursor();

// ---- speaker and time
struct SpeakerEvent {
  enum Kind { Tone, Off, Wait } kind;
  int value;  // hertz for Tone, milliseconds for Wait
  bool operator==(const SpeakerEvent&) const = default;
};
const std::vector<SpeakerEvent>& Speaker();
void ClearSpeaker();

// Runs `hook` after every delay with the milliseconds delayed since it was set: what the world
// does meanwhile (another program growing a file, say), as time passes in the program's waits.
void OnDelay(std::function<void(int elapsed)> hook);

// ---- standard output and error (PrintAndEnd, UsageErrorAndEnd, StartFailureAndEnd,
// WriteStandardError), apart from the screen
const std::string& StandardOutput();
const std::string& StandardError();
// SilenceConsole was called: a real machine would show and log nothing from then on.
bool ConsoleSilenced();

// ---- hardware odds and ends
int PortReads();           // reads of the CGA status port
int InterruptsDisabled();  // times interrupts were switched off
int VideoModeSets();       // mode switches asked for

// ---- file faults
// The next `op` on a path containing `nameContains` fails with `error` (after `skip` such
// operations that succeed).
void FailFileOp(FileOp op, std::string_view nameContains, std::uint16_t error, int skip = 0);
// Bytes that may still be written before the disk is full; -1 is no limit.
void SetDiskFree(long long bytes);
// Each read of a path containing `nameContains` gives at most most(count) of the `count` bytes
// asked for, as a read may before the end of a file (a share, a signal); none: whole reads.
void ShortenReads(std::string_view nameContains, std::function<std::size_t(std::size_t)> most);

}  // namespace pc::script
