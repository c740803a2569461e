// The console input handle as the key pump's record source.
#include "platform/windows/console_input.h"

namespace pc::win {
namespace {

// Turns console events into the pump's own records, with Wait blocking until there is something to
// read and Read fetching a batch without blocking. Key and mouse events carry their fields over,
// while a resize passes on only its kind. Other events keep the record's default state but still
// take a slot, so the count Read returns matches the events removed from the console.
InputRecord FromConsole(const INPUT_RECORD& in) {
  InputRecord r;
  switch (in.EventType) {
    case KEY_EVENT: {
      const KEY_EVENT_RECORD& k = in.Event.KeyEvent;
      r.kind = InputRecord::Key;
      r.key.down = k.bKeyDown != 0;
      r.key.repeatCount = k.wRepeatCount;
      r.key.virtualKey = k.wVirtualKeyCode;
      r.key.scanCode = k.wVirtualScanCode;
      r.key.ch = static_cast<char16_t>(k.uChar.UnicodeChar);
      r.key.controlKeys = k.dwControlKeyState;
      break;
    }
    case MOUSE_EVENT: {
      const MOUSE_EVENT_RECORD& m = in.Event.MouseEvent;
      r.kind = InputRecord::Mouse;
      r.mouse.column = m.dwMousePosition.X;
      r.mouse.row = m.dwMousePosition.Y;
      r.mouse.buttons = m.dwButtonState;
      r.mouse.eventFlags = m.dwEventFlags;
      break;
    }
    case WINDOW_BUFFER_SIZE_EVENT:
      r.kind = InputRecord::WindowSize;
      break;
    default:
      break;  // focus and menu events: nothing for the program
  }
  return r;
}

}  // namespace

// True only when console input is ready; a wake, a timeout or a failed wait gives false. With both
// handles signalled the lower index wins, so input is reported first.
bool ConsoleInput::Wait(int waitMs) {
  HANDLE handles[2] = {input, wake};
  DWORD count = wake != nullptr ? 2 : 1;
  DWORD timeout = waitMs < 0 ? INFINITE : static_cast<DWORD>(waitMs);
  return WaitForMultipleObjects(count, handles, FALSE, timeout) == WAIT_OBJECT_0;
}

int ConsoleInput::Read(InputRecord* records, int max) {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input, &waiting) || waiting == 0) return 0;
  INPUT_RECORD in[64];
  // The batch is the smallest of max, 64 and what is waiting: with max 100 and 70 waiting, 64 are
  // read and 6 stay queued.
  DWORD want = static_cast<DWORD>(max < 64 ? max : 64);
  if (waiting < want) want = waiting;
  DWORD got = 0;
  // Only what is there: ReadConsoleInputW would block on an empty buffer.
  if (!ReadConsoleInputW(input, in, want, &got)) return 0;
  for (DWORD i = 0; i < got; ++i) records[i] = FromConsole(in[i]);
  return static_cast<int>(got);
}

std::uint64_t ConsoleInput::NowMs() { return GetTickCount64(); }

}  // namespace pc::win
