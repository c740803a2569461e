// The console's control events as the run-time's ends: Ctrl-C and Ctrl-Break are the break;
// a closed console window, a log-off and a shut-down end the run through the run-time, as a
// hang-up does on Linux, so that its exit procedures remove half-written files.
#pragma once

#include <windows.h>

namespace pc::win {

// What a handler may do besides raising the break or the end: wake the waiting program, and
// give the console back when it must end the process itself.
struct ControlHooks {
  HANDLE wake = nullptr;                     // set to cut a wait short
  void (*emergencyEnd)(int code) = nullptr;  // give everything back and end at once
};

// The end's number, as a hang-up's signal is on Linux: the exit code is 128 + it.
constexpr int kHangUp = 1;

void InstallControlHandler(const ControlHooks& hooks);

}  // namespace pc::win
