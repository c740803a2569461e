// The key pump: console records into the key queue and the mouse driver, one wait at a time.
#include "platform/windows/key_pump.h"

#include "platform/machine.h"

namespace pc::win {
namespace {

bool Interrupted() { return BreakPending() || EndPending() != 0; }

void TakeKey(KeyPump& p, const KeyRecord& record) {
  KeyResult k = TranslateKey(record);
  int times = record.repeatCount > 0 ? record.repeatCount : 1;  // a key held down
  for (int i = 0; i < times; ++i) {
    switch (k.kind) {
      case KeyResult::Key:
        real::QueueKey(p.keys, k.ch, k.scan);
        break;
      case KeyResult::Break:
        RaiseBreak();
        return;
      default:
        return;
    }
  }
}

void Take(KeyPump& p, const InputRecord& r) {
  switch (r.kind) {
    case InputRecord::Key:
      TakeKey(p, r.key);
      break;
    case InputRecord::Mouse:
      if (p.mouseOn) ApplyMouseRecord(p.consoleMouse, p.mouse, r.mouse);
      break;
    case InputRecord::WindowSize:
      p.windowSized = true;
      break;
    default:
      break;
  }
}

void TakeAll(KeyPump& p) {
  InputRecord records[64];
  for (;;) {
    int n = p.source->Read(records, 64);
    for (int i = 0; i < n; ++i) Take(p, records[i]);
    if (n < 64) return;
  }
}

}  // namespace

void Pump(KeyPump& p, int waitMs) {
  if (p.source == nullptr) return;
  if (waitMs < 0) {
    // Until a key comes: mouse records are taken in and the wait goes on; a changed window
    // ends it, so that the window is painted again while the program waits.
    bool sized = p.windowSized;
    while (p.keys.count == 0 && !Interrupted() && (sized || !p.windowSized)) {
      if (p.source->Wait(-1)) TakeAll(p);
    }
    return;
  }
  if (waitMs == 0 || p.source->Wait(waitMs)) TakeAll(p);
}

bool PumpKeyWaiting(KeyPump& p) {
  if (p.keys.count > 0) return true;
  Pump(p, kIdleWaitMs);
  return p.keys.count > 0;
}

std::uint8_t PumpReadKeyByte(KeyPump& p) {
  if (p.keys.count == 0) Pump(p, -1);
  std::uint8_t b = 0;
  real::TakeQueuedByte(p.keys, b);
  return b;
}

void PumpDelay(KeyPump& p, std::uint16_t milliseconds) {
  if (p.source == nullptr) return;
  std::uint64_t end = p.source->NowMs() + milliseconds;
  for (;;) {
    std::uint64_t now = p.source->NowMs();
    if (now >= end || Interrupted()) return;
    if (p.source->Wait(static_cast<int>(end - now))) TakeAll(p);
  }
}

}  // namespace pc::win
