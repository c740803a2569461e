// The console's input handle as the key pump's record source: waits on it together with a
// wake-up event (set by the control handler), reads what is there without blocking, and the
// clock.
#pragma once

#include <windows.h>

#include "platform/windows/key_pump.h"

namespace pc::win {

struct ConsoleInput final : InputSource {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE wake = nullptr;  // auto-reset

  bool Wait(int waitMs) override;
  int Read(InputRecord* records, int max) override;
  std::uint64_t NowMs() override;
};

}  // namespace pc::win
