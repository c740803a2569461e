// Any bytes a terminal (or line noise) may send: the decoder gives only keys a PC keyboard can
// give, hands a byte back at most once, never crashes, and a time-out always empties it. The
// first input byte picks the byte value that stands for "the wait ran out" in the rest; the
// second the character set and the terminal's key table (none, rows that are prefixes of one
// another and of the built-in forms, or the BBS terminals' rows).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/real/mouse_driver.h"
#include "platform/terminal/key_decoder.h"

namespace {

void Check(const pc::term::Decoded& d, pc::real::MouseDriver& mouse) {
  using pc::term::Decoded;
  switch (d.kind) {
    case Decoded::Key:
      // A character 1..255, or 0 and a scan code (never 0 and 0).
      if (d.ch == 0 && d.scan == 0) std::abort();
      if (d.ch != 0 && d.scan != 0) std::abort();
      break;
    case Decoded::Mouse:
      if (d.mouse.column == 0 || d.mouse.row == 0 || d.mouse.button > 3) std::abort();
      pc::real::ApplyMouseReport(mouse, d.mouse);
      break;
    case Decoded::NeedMore:
      if (!d.consumed) std::abort();
      break;
    default:
      break;
  }
}

pc::term::KeyTable MakeTable(bool bbs) {
  pc::term::KeyTable t;
  if (bbs) {
    pc::term::AddBbsTerminalKeys(t);
    return t;
  }
  const char* rows[] = {"\x1b[M", "\x1b[[", "\x1b[K", "\x1b[K1", "\033ab",
                        "\x1bOt", "\x7f",   "\b",     "\x1b\t"};
  std::uint8_t scan = 0x3B;
  for (const char* r : rows) pc::term::AddKeyString(t, r, 0, scan++);
  pc::term::AddKeyString(t, std::string_view("\0G", 2), 0, 0x47);
  pc::term::AddKeyString(t, std::string_view("\0\x85", 2), 0, 0x85);
  return t;
}

const pc::term::KeyTable kRows = MakeTable(false);
const pc::term::KeyTable kBbs = MakeTable(true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t timeOut = data[0];
  pc::term::KeyDecoder decoder;
  const pc::term::KeyTable* tables[] = {nullptr, &kRows, &kBbs};
  decoder.keys = tables[data[1] % 3];
  decoder.charset = static_cast<pc::Charset>(data[1] / 3 % 3);
  pc::real::MouseDriver mouse;
  pc::real::ResetMouse(mouse, 25);
  for (std::size_t i = 2; i < size; ++i) {
    if (data[i] == timeOut) {
      Check(pc::term::DecodeTimeOut(decoder), mouse);
      if (pc::term::DecoderPending(decoder)) std::abort();
      continue;
    }
    pc::term::Decoded d = pc::term::DecodeByte(decoder, data[i]);
    Check(d, mouse);
    if (!d.consumed) {
      // Handed back: the decoder is empty again, and the byte is taken this time.
      if (pc::term::DecoderPending(decoder)) std::abort();
      d = pc::term::DecodeByte(decoder, data[i]);
      Check(d, mouse);
      if (!d.consumed) std::abort();
    }
  }
  Check(pc::term::DecodeTimeOut(decoder), mouse);
  if (pc::term::DecoderPending(decoder)) std::abort();
  std::uint16_t buttons, x, y;
  pc::real::ReadMouseStatus(mouse, buttons, x, y);
  if (x > 639 || y > 199 || buttons > 3) std::abort();
  return 0;
}
