// The terminal machine's input path as a hand and a line feed it: any bytes, split into reads at
// any point with any pauses, through the key pump. Whatever came before, an F10 sent after a
// pause still comes out last, the queue never holds a half key, and a wait always ends. The
// first input byte picks the byte value that starts a new read; the byte after it is the pause
// before that read in milliseconds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/scripted.h"
#include "tests/unit/platform/key_pump_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  pc::script::Reset();  // a break the bytes raise is forgotten with it
  const std::uint8_t split = data[0];
  pump_test::ScriptedInput input;
  std::uint64_t at = 0;
  std::string chunk;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == split && i + 1 < size) {
      if (!chunk.empty()) input.chunks.push_back({at, chunk});
      chunk.clear();
      at += data[++i];
      continue;
    }
    chunk.push_back(static_cast<char>(data[i]));
  }
  if (!chunk.empty()) input.chunks.push_back({at, chunk});
  input.chunks.push_back({at + pc::term::kEscapeWaitMs + 50, "\x1b[21~"});

  pc::term::KeyPump pump;
  pc::term::ResetKeyPump(pump, input, 25);
  pump.takeMouse = true;
  std::vector<int> keys;
  int waits = 0;
  while (!input.Done()) {
    if (++waits > 100000) std::abort();  // a wait that never ends
    pc::term::Pump(pump, static_cast<int>(waits % 40));
    for (int k : pump_test::TakeKeys(pump)) keys.push_back(k);
  }
  pump_test::PumpAll(pump, input);
  for (int k : pump_test::TakeKeys(pump)) keys.push_back(k);
  if (keys.size() < 2 || keys[keys.size() - 2] != 0 || keys.back() != 0x44) std::abort();
  std::uint16_t buttons, x, y;
  pc::real::ReadMouseStatus(pump.mouse, buttons, x, y);
  if (x > 639 || y > 199 || buttons > 3) std::abort();
  return 0;
}
