// The key decoder: the terminal's table asked first of the bytes buffered, the built-in forms
// given them when the table says they are none of its strings.
#include "platform/terminal/key_decoder.h"

namespace pc::term {
namespace {

// A row's key: its character, else its scan code (a row with neither is dropped).
Decoded FromKeyString(const KeyString& row) {
  Decoded d;
  d.kind = row.ch != 0 || row.scan != 0 ? Decoded::Key : Decoded::Dropped;
  d.ch = row.ch;
  d.scan = row.ch != 0 ? 0 : row.scan;
  return d;
}

Decoded NotConsumed(Decoded d) {
  d.consumed = false;
  return d;
}

// Pre: the table holds bytes. They go to the built-in forms, in order; true when the forms end
// a sequence with one of them, `ended` its result: the held bytes after that one began a
// string of the table that did not come, and go with it.
bool GiveHeldToForms(KeyDecoder& d, Decoded& ended) {
  const int count = d.heldLength;
  d.heldLength = 0;
  for (int i = 0; i < count; ++i) {
    Decoded r = ReadFormByte(d.forms, d.charset, d.held[i]);
    if (r.kind != Decoded::NeedMore || !r.consumed) {
      ended = r;
      ended.consumed = true;
      ResetDecoder(d);
      return true;
    }
  }
  return false;
}

// Pre: the table said that the bytes held and `b` begin none of its strings. The last row the
// held bytes were whole is the key, and `b` stands on its own (bytes held after that row began
// a longer one that did not come, and go with it); else the built-in forms read them all.
Decoded NotTheTables(KeyDecoder& d, std::uint8_t b) {
  if (d.wholeRow != nullptr) {
    Decoded r = FromKeyString(*d.wholeRow);
    ResetDecoder(d);
    return NotConsumed(r);
  }
  Decoded ended;
  if (d.heldLength > 0 && GiveHeldToForms(d, ended)) return NotConsumed(ended);
  return ReadFormByte(d.forms, d.charset, b);
}

}  // namespace

int EscapeWaitMs(const char* escDelay) {
  if (escDelay == nullptr || *escDelay == 0) return kEscapeWaitMs;
  int ms = 0;
  for (const char* p = escDelay; *p != 0; ++p) {
    if (*p < '0' || *p > '9') return kEscapeWaitMs;
    ms = ms * 10 + (*p - '0');
    if (ms > 10000) return 10000;  // beyond this a wait is a hang
  }
  return ms;
}

void ResetDecoder(KeyDecoder& decoder) {
  const KeyTable* keys = decoder.keys;
  Charset charset = decoder.charset;
  decoder = KeyDecoder{};
  decoder.keys = keys;
  decoder.charset = charset;
}

bool DecoderPending(const KeyDecoder& decoder) {
  return decoder.heldLength > 0 || FormsPending(decoder.forms);
}

Decoded DecodeByte(KeyDecoder& d, std::uint8_t b) {
  // The table reads from rest, or goes on with what it holds; a sequence the built-in forms
  // have begun is theirs to end.
  const bool tableReads =
      d.keys != nullptr && d.keys->count > 0 && (d.heldLength > 0 || !FormsPending(d.forms));
  if (!tableReads) return ReadFormByte(d.forms, d.charset, b);
  // The table asks for more only of bytes a longer row begins with: there is room for one.
  d.held[d.heldLength] = b;
  TableReading reading = ReadTableKey(*d.keys, d.held, d.heldLength + 1);
  switch (reading.verdict) {
    case Verdict::Key: {
      Decoded r = FromKeyString(*reading.row);
      ResetDecoder(d);
      return r;
    }
    case Verdict::NeedMore:
      ++d.heldLength;
      if (reading.row != nullptr) d.wholeRow = reading.row;
      return {};
    case Verdict::NotMine:
      break;
  }
  return NotTheTables(d, b);
}

Decoded DecodeTimeOut(KeyDecoder& d) {
  if (d.wholeRow != nullptr) {
    Decoded r = FromKeyString(*d.wholeRow);
    ResetDecoder(d);
    return r;
  }
  Decoded ended;
  if (d.heldLength > 0 && GiveHeldToForms(d, ended)) return ended;
  return FormsTimeOut(d.forms);
}

}  // namespace pc::term
