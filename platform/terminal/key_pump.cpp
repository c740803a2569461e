// The key pump: reads what the terminal sent, feeds it to the decoder byte by byte, and queues
// the keys, applies the mouse reports and raises Ctrl-C as they come; times out incomplete
// sequences by the clock.
#include "platform/terminal/key_pump.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/machine.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo_keys.h"

namespace pc::term {
namespace {

struct TerminalKeyInput final : KeyInput {
  int Wait(int timeoutMs) override {
    pollfd p[2] = {{kIn, POLLIN, 0}, {signalFlags.wakeRead, POLLIN, 0}};
    int ready = poll(p, signalFlags.wakeRead >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0 || (p[1].revents & POLLIN) != 0) {
      // A signal: the caller looks at what it says (the input waits for the next wait).
      if (signalFlags.wakeRead >= 0) DrainWake();
      return -1;
    }
    return ready;
  }
  long Read(std::uint8_t* buffer, unsigned size) override {
    ssize_t n = read(kIn, buffer, size);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? -1 : 0;
    return static_cast<long>(n);
  }
  std::uint64_t NowMs() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  }
};

TerminalKeyInput terminalInput;

// A terminal that sends CR LF for Enter gives one Enter: the LF is dropped when it comes with
// the CR or within the wait for a sequence's rest. A lone LF is Ctrl-J.
bool LineFeedOfEnter(KeyPump& pump, const Decoded& d, std::uint64_t now) {
  bool drop = d.ch == '\n' && pump.afterEnter &&
              now - pump.enterAtMs <= static_cast<std::uint64_t>(pump.escapeWaitMs);
  pump.afterEnter = d.ch == '\r';
  pump.enterAtMs = now;
  return drop;
}

void Take(KeyPump& pump, const Decoded& d, std::uint64_t now) {
  switch (d.kind) {
    case Decoded::Key:
      if (!LineFeedOfEnter(pump, d, now)) real::QueueKey(pump.keys, d.ch, d.scan);
      break;
    case Decoded::Mouse:
      if (pump.takeMouse) real::ApplyMouseReport(pump.mouse, d.mouse);
      break;
    case Decoded::Break:
      RaiseBreak();
      break;
    default:
      break;
  }
}

}  // namespace

KeyInput& TerminalInput() { return terminalInput; }

void ResetKeyPump(KeyPump& pump, KeyInput& input, int rows) {
  pump.input = &input;
  pump.decoder = KeyDecoder{};
  pump.keyTable.count = 0;
  pump.term = nullptr;
  pump.keysPending = false;
  pump.escapeWaitMs = kEscapeWaitMs;
  pump.sequenceDeadline = 0;
  pump.keys = real::KeyQueue{};
  pump.enterAtMs = 0;
  pump.afterEnter = false;
  pump.inputEnded = false;
  pump.takeMouse = false;
  real::ResetMouse(pump.mouse, rows);
}

void SetTerminalKeys(KeyPump& pump, const char* term, Charset charset, const char* escDelay) {
  pump.decoder.keys = nullptr;
  pump.term = term;
  pump.keysPending = true;
  pump.decoder.charset = charset;
  pump.escapeWaitMs = EscapeWaitMs(escDelay);
}

void Pump(KeyPump& pump, int waitMs) {
  KeyInput& input = *pump.input;
  for (;;) {
    int timeout = waitMs;
    if (DecoderPending(pump.decoder)) {
      std::uint64_t now = input.NowMs();
      if (now >= pump.sequenceDeadline) {
        Take(pump, DecodeTimeOut(pump.decoder), now);
        return;
      }
      int left = static_cast<int>(pump.sequenceDeadline - now);
      if (timeout < 0 || left < timeout) timeout = left;
    }
    int ready = input.Wait(timeout);
    if (ready < 0) return;  // a signal: the caller looks at what it says
    if (ready == 0) {
      std::uint64_t now = input.NowMs();
      if (DecoderPending(pump.decoder) && now >= pump.sequenceDeadline) {
        Take(pump, DecodeTimeOut(pump.decoder), now);
      }
      if (waitMs >= 0 || pump.keys.count > 0) return;
      continue;
    }
    std::uint8_t buffer[256];
    long n = input.Read(buffer, sizeof buffer);
    if (n < 0) return;
    if (n == 0) {  // the terminal is gone: end as for Ctrl-C rather than spin
      pump.inputEnded = true;
      RaiseBreak();
      return;
    }
    if (pump.keysPending) {
      pump.keysPending = false;
      pump.decoder.keys = LoadTerminalKeys(pump.term, pump.keyTable) ? &pump.keyTable : nullptr;
    }
    std::uint64_t now = input.NowMs();
    for (long i = 0; i < n; ++i) {
      Decoded d;
      do {
        d = DecodeByte(pump.decoder, buffer[i]);
        Take(pump, d, now);
      } while (!d.consumed);
    }
    if (DecoderPending(pump.decoder)) {
      pump.sequenceDeadline = now + static_cast<std::uint64_t>(pump.escapeWaitMs);
    }
    return;
  }
}

void PumpFor(KeyPump& pump, int milliseconds) {
  std::uint64_t end = pump.input->NowMs() + static_cast<std::uint64_t>(milliseconds);
  while (!pump.inputEnded && !BreakPending() && !EndPending()) {
    std::uint64_t now = pump.input->NowMs();
    if (now >= end) return;
    Pump(pump, static_cast<int>(end - now));
  }
}

void PumpArrived(KeyPump& pump) {
  if (!pump.inputEnded) Pump(pump, 0);
}

}  // namespace pc::term
