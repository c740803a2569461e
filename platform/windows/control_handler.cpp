// The console's control events as the run-time's break and end.
#include "platform/windows/control_handler.h"

#include "platform/machine.h"

namespace pc::win {
namespace {

ControlHooks hooks;

// How long a break or an end may wait for the program's next console, key or file operation
// before the process ends without it.
constexpr DWORD kGraceMs = 2000;

void Wake() {
  if (hooks.wake != nullptr) SetEvent(hooks.wake);
}

// Each event comes on a thread of its own; it may wait. The main thread's end ends it too.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      // A second break, or one the program has not reached a console operation for: it still
      // ends, busy or not.
      if (BreakPending()) hooks.emergencyEnd(255);
      RaiseBreak();
      Wake();
      Sleep(kGraceMs);
      if (BreakPending()) hooks.emergencyEnd(255);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the process as soon as this returns (for a closed window after about
      // five seconds in any case): wait here for the run-time's own end.
      if (EndPending()) hooks.emergencyEnd(128 + kHangUp);
      RaiseEnd(kHangUp);
      Wake();
      Sleep(kGraceMs);
      hooks.emergencyEnd(128 + kHangUp);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallControlHandler(const ControlHooks& h) {
  hooks = h;
  SetConsoleCtrlHandler(OnControl, TRUE);
}

}  // namespace pc::win
