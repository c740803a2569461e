// The PC's keyboard buffer as both real machines keep it: key bytes in the order the keyboard
// gave them, a character, or 0 followed by the scan code of an extended key.
#pragma once

#include <cstdint>

namespace pc::real {

struct KeyQueue {
  std::uint8_t bytes[256] = {};
  unsigned head = 0, count = 0;
};

// A character (ch not 0), or an extended key's 0 and scan code, both or neither: a full buffer
// drops the key whole.
inline void QueueKey(KeyQueue& q, std::uint8_t ch, std::uint8_t scan) {
  unsigned need = ch != 0 ? 1u : 2u;
  if (q.count + need > sizeof q.bytes) return;
  if (ch == 0) q.bytes[(q.head + q.count++) % sizeof q.bytes] = 0;
  q.bytes[(q.head + q.count++) % sizeof q.bytes] = ch != 0 ? ch : scan;
}

// The next key byte, when one is queued.
inline bool TakeQueuedByte(KeyQueue& q, std::uint8_t& byte) {
  if (q.count == 0) return false;
  byte = q.bytes[q.head];
  q.head = (q.head + 1) % sizeof q.bytes;
  --q.count;
  return true;
}

}  // namespace pc::real
