// A terminal's input as a script for the key pump: chunks of bytes, each arriving at its time
// as one read, and a clock that moves only as the pump waits.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/key_pump.h"

namespace pump_test {

struct Chunk {
  std::uint64_t atMs;
  std::string bytes;
};

struct ScriptedInput final : pc::term::KeyInput {
  std::vector<Chunk> chunks;
  std::size_t next = 0;
  std::uint64_t now = 0;

  bool Done() const { return next >= chunks.size(); }

  int Wait(int timeoutMs) override {
    if (!Done()) {
      const Chunk& c = chunks[next];
      if (c.atMs <= now) return 1;
      if (timeoutMs < 0 || now + static_cast<std::uint64_t>(timeoutMs) >= c.atMs) {
        now = c.atMs;
        return 1;
      }
    }
    if (timeoutMs < 0) return -1;  // nothing will ever come: as if a signal came, no hang
    now += static_cast<std::uint64_t>(timeoutMs);
    return 0;
  }
  long Read(std::uint8_t* buffer, unsigned size) override {
    if (Done()) return 0;
    const std::string& b = chunks[next++].bytes;
    std::size_t n = std::min<std::size_t>(b.size(), size);
    std::memcpy(buffer, b.data(), n);
    return static_cast<long>(n);
  }
  std::uint64_t NowMs() override { return now; }
};

// Every key byte queued now, in order.
inline std::vector<int> TakeKeys(pc::term::KeyPump& pump) {
  std::vector<int> keys;
  std::uint8_t b;
  while (pc::real::TakeQueuedByte(pump.keys, b)) keys.push_back(b);
  return keys;
}

// Pumps in short waits until the script is used up and the decoder's wait has run out.
inline void PumpAll(pc::term::KeyPump& pump, ScriptedInput& input) {
  for (int guard = 0; guard < 100000 && !input.Done(); ++guard) pc::term::Pump(pump, 15);
  pc::term::Pump(pump, 2 * pc::term::kEscapeWaitMs);
  pc::term::Pump(pump, 2 * pc::term::kEscapeWaitMs);
}

}  // namespace pump_test
