// The terminal's own key strings (from its terminfo description, or the BBS terminals' keys) as
// a table, and its reader: asked first of the bytes the decoder has buffered, it answers with a
// key, with "more bytes needed" or with "not one of mine".
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::term {

// One key string of a terminal and what it means: a character (Backspace 08, Enter 0D), or
// else a scan code.
constexpr int kMaxKeyString = 15;
struct KeyString {
  std::uint8_t length;
  std::uint8_t bytes[kMaxKeyString];
  std::uint8_t ch;
  std::uint8_t scan;
};

// The key strings of the terminal in use, read ahead of the decoder's built-in forms. Only
// strings that cannot be typed text go in: one control byte (not Esc, not Ctrl-C), or a
// sequence that starts with Esc or NUL.
struct KeyTable {
  static constexpr int kMaxRows = 256;
  KeyString rows[kMaxRows];
  int count = 0;
};

// Adds a row unless the string is already there (the first to claim a string keeps it), is
// unfit (see above), or the table is full. True when added.
bool AddKeyString(KeyTable& table, std::string_view bytes, std::uint8_t ch, std::uint8_t scan);

// The code page 437 BBS terminals' keys (syncterm and kin), which no terminfo description
// holds: Backspace 08, Del 7F, End Esc [ K, Ins Esc [ @, PgUp Esc [ V, PgDn Esc [ U, F5 Esc O t.
void AddBbsTerminalKeys(KeyTable& table);

// What a reader makes of the bytes buffered so far.
enum class Verdict : std::uint8_t {
  Key,       // they are a key, whole
  NeedMore,  // they begin a key that more bytes may complete
  NotMine,   // no key of this reader begins with them
};
struct TableReading {
  Verdict verdict = Verdict::NotMine;
  // Key: its row. NeedMore: the row the bytes are whole, while a longer one may still come
  // (the key when nothing more comes); else nullptr.
  const KeyString* row = nullptr;
};
// Pre: 1 to kMaxKeyString bytes, the first at rest (no sequence of the built-in forms open).
TableReading ReadTableKey(const KeyTable& table, const std::uint8_t* bytes, int length);

}  // namespace pc::term
