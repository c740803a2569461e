// A report row made straight from a record's bytes, in one pass: its pieces read once (control
// bytes as spaces, the texts padded or cut to their columns), then stored at any place, with or
// without the ANSI report's colour switches before its six groups. Every row of every report
// goes through here, so it is inline and works on whole blocks of bytes, never byte by byte.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "generator/ansi_colour.h"
#include "generator/caller_file.h"
#include "generator/speed_tally.h"

// Sixteen bytes handled as one value: GCC's and Clang's vector extension, one SSE2 register on
// x86-64 (and a NEON one on ARM), so a text column takes a few instructions, not one a byte.
typedef std::uint8_t RowBytes16 __attribute__((vector_size(16)));

// The plain row's groups: " 1    " (the line number in 4 columns between spaces), the name in
// 25 columns and a space, the speed in 5 and a space, the location in 25 and a space, the log-on
// time and a space, the log-off time and the line end.
constexpr std::size_t kRowLineGroupBytes = 6;
constexpr std::size_t kRowTextColumns = 25;
constexpr std::size_t kRowTextGroupBytes = kRowTextColumns + 1;
constexpr std::size_t kRowSpeedGroupBytes = 6;

// One row's pieces, each ready to be stored whole; bytes past a piece's own are overwritten by
// the piece after it.
struct RowPieces {
  char line[8];                 // the line group, then two spare bytes
  RowBytes16 name[2];           // the name group's bytes 0-15 and 10-25
  char speed[8];                // the speed group, then spare bytes
  RowBytes16 location[2];       // as the name
  std::uint64_t logOn, logOff;  // the times' characters as shown, as stored; the rest spare
  std::size_t speedLength;      // of the speed group: 6, or 7 in a wider Speed column
  std::size_t logOnLength, logOffLength;
};

// The line group of every line number: its digits, spaces up to 4 columns, a space each side.
struct RowLineGroups {
  char groups[256][8];
};
constexpr RowLineGroups kRowLineGroups = [] {
  RowLineGroups table{};
  for (int line = 0; line < 256; ++line) {
    char* g = table.groups[line];
    for (char& c : table.groups[line]) c = ' ';
    int digits = line >= 100 ? 3 : line >= 10 ? 2 : 1;
    for (int i = digits, rest = line; i > 0; --i, rest /= 10)
      g[i] = static_cast<char>('0' + rest % 10);
  }
  return table;
}();

// Which bytes of a text group are the text's own, for each length: 0xFF for bytes 0 to
// length-1, zero for the rest (byte 25, the group's space, is never the text's).
struct RowColumnMasks {
  std::uint8_t keep[kRowTextColumns + 1][32];
};
constexpr RowColumnMasks kRowColumnMasks = [] {
  RowColumnMasks masks{};
  for (std::size_t length = 0; length <= kRowTextColumns; ++length) {
    for (std::size_t i = 0; i < length; ++i) masks.keep[length][i] = 0xFF;
  }
  return masks;
}();

// Caller texts reach other callers' terminals: a control byte (below 0x20) becomes a space, so
// that no caller can put escape sequences or line breaks into the bulletin. Taking the larger
// of each byte and a space does it in one instruction, and makes a space of every byte zeroed
// before, as those past a text's length are.
template <typename Bytes>
inline Bytes Shown(Bytes bytes) {
  const Bytes spaces = Bytes{} + ' ';
  return bytes > spaces ? bytes : spaces;
}

// Bit i set where byte i of a comparison's result is set: one instruction on x86-64, so that a
// writer finds the bytes it must treat apart in a block at once.
template <typename Marks>
inline unsigned MarkBits(Marks marks) {
  static_assert(sizeof(Marks) == 16);
#if defined(__SSE2__)
  __m128i m;
  std::memcpy(&m, &marks, sizeof m);
  return static_cast<unsigned>(_mm_movemask_epi8(m));
#else
  unsigned bits = 0;
  for (int i = 0; i < 16; ++i) bits |= (static_cast<unsigned>(marks[i]) & 1u) << i;
  return bits;
#endif
}

// Sixteen bytes of the record from `offset`, which the caller keeps inside it.
inline RowBytes16 RecordBytes16(const CallerRecord& record, std::size_t offset) {
  RowBytes16 bytes;
  std::memcpy(&bytes, record.bytes + offset, sizeof bytes);
  return bytes;
}

// The record's last sixteen bytes as shown: the log-on time's characters from byte 4 (106),
// the log-off time's from byte 10 (112).
constexpr std::size_t kRowTailOffset = kCallerRecordBytes - 16;
constexpr std::size_t kRowTailLogOn = kCallerLogOnOffset + 1 - kRowTailOffset;
constexpr std::size_t kRowTailLogOff = kCallerLogOffOffset + 1 - kRowTailOffset;
inline RowBytes16 ShownTail(const CallerRecord& record) {
  return Shown(RecordBytes16(record, kRowTailOffset));
}

// The text whose length byte is at `offset`: at most 25 characters, then spaces to the 26th
// byte (the group's space). Both blocks lie inside the record: bytes offset+1 to offset+26.
inline void TextGroup(RowBytes16 group[2], const CallerRecord& record, std::size_t offset) {
  static_assert(kCallerLocationOffset + 1 + 10 + 16 <= kCallerRecordBytes);
  std::size_t length = record.bytes[offset];
  if (length > kRowTextColumns) length = kRowTextColumns;
  RowBytes16 first, second, keepFirst, keepSecond;
  std::memcpy(&first, record.bytes + offset + 1, sizeof first);
  std::memcpy(&second, record.bytes + offset + 11, sizeof second);
  std::memcpy(&keepFirst, kRowColumnMasks.keep[length], sizeof keepFirst);
  std::memcpy(&keepSecond, kRowColumnMasks.keep[length] + 10, sizeof keepSecond);
  group[0] = Shown(first & keepFirst);
  group[1] = Shown(second & keepSecond);
}

typedef std::uint8_t RowBytes8 __attribute__((vector_size(8)));

// Eight bytes of the record from `offset` as shown, as a word whose first byte is the one at
// `offset` plus `skip`: the bytes skipped leave the word, so that it never reads past the record.
inline std::uint64_t ShownWord(const CallerRecord& record, std::size_t offset, int skip) {
  RowBytes8 bytes;
  std::memcpy(&bytes, record.bytes + offset, sizeof bytes);
  bytes = Shown(bytes);
  std::uint64_t word;
  std::memcpy(&word, &bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) {
    return word >> (8 * skip);
  } else {
    return word << (8 * skip);
  }
}

// The speed right-aligned in five columns (a 16-bit speed never has more digits) and a space.
constexpr void SpeedGroup(char group[8], std::uint16_t speed) {
  const unsigned s = speed;
  group[0] = s >= 10000 ? static_cast<char>('0' + s / 10000) : ' ';
  group[1] = s >= 1000 ? static_cast<char>('0' + s / 1000 % 10) : ' ';
  group[2] = s >= 100 ? static_cast<char>('0' + s / 100 % 10) : ' ';
  group[3] = s >= 10 ? static_cast<char>('0' + s / 10 % 10) : ' ';
  group[4] = static_cast<char>('0' + s % 10);
  group[5] = ' ';
  group[6] = ' ';
  group[7] = ' ';
}

// The speed group of each tallied speed, made by the compiler: most callers have one of them,
// and a look-up is a few instructions where the digits are some fifty.
struct RowSpeedGroups {
  char groups[kTalliedSpeedCount][8];
};
constexpr RowSpeedGroups kRowSpeedGroups = [] {
  RowSpeedGroups table{};
  for (int i = 0; i < kTalliedSpeedCount; ++i) SpeedGroup(table.groups[i], TalliedSpeeds[i]);
  return table;
}();

inline void AnySpeedGroup(char group[8], std::uint16_t speed) {
  const int counter = SpeedCounter(speed);
  if (counter != kTalliedSpeedCount) {
    std::memcpy(group, kRowSpeedGroups.groups[counter], 8);
  } else {
    SpeedGroup(group, speed);
  }
}

// Where the text a row shows as the name lies: the handle's, with handles shown and the record
// having one; else the name's.
inline std::size_t ShownNameOffset(const CallerRecord& record, bool handles) {
  return handles && CallerHasHandle(record) ? kCallerHandleOffset : kCallerNameOffset;
}

// Pre: CallerRecordPossible(record), so that the times lie inside their fields (they are cut to
// them all the same, so that no record can make a row longer than its room). `nameOffset` is
// the name's or the handle's (ShownNameOffset).
[[gnu::always_inline]] inline RowPieces RowPiecesOf(const CallerRecord& record,
                                                    std::size_t nameOffset = kCallerNameOffset) {
  static_assert(kCallerHandleOffset + 1 + 10 + 16 <= kCallerRecordBytes);
  RowPieces p;
  std::memcpy(p.line, kRowLineGroups.groups[CallerLine(record)], sizeof p.line);
  TextGroup(p.name, record, nameOffset);
  AnySpeedGroup(p.speed, CallerSpeed(record));
  p.speedLength = kRowSpeedGroupBytes;
  TextGroup(p.location, record, kCallerLocationOffset);
  // Log-on: bytes 106-113, of which the first 5 at most are its own. Log-off: bytes 112-117,
  // taken as bytes 110-117 less the first two, so that the word ends with the record.
  p.logOn = ShownWord(record, kCallerLogOnOffset + 1, 0);
  p.logOff = ShownWord(record, kCallerRecordBytes - 8, 2);
  p.logOnLength = record.bytes[kCallerLogOnOffset];
  p.logOffLength = record.bytes[kCallerLogOffOffset];
  if (p.logOnLength > kCallerLogOnCapacity) p.logOnLength = kCallerLogOnCapacity;
  if (p.logOffLength > kCallerLogOffCapacity) p.logOffLength = kCallerLogOffCapacity;
  return p;
}

// Room for the longest row: six switches of less than kAnsiColourRoom bytes and a plain row of
// at most 79 (78 and a wider Speed column), and the whole stores, which reach less than
// kAnsiColourRoom bytes past its end.
constexpr std::size_t kRowRoom = 6 * kAnsiColourRoom + 80 + kAnsiColourRoom;

// The colour switches before a row's six groups in the ANSI report; the plain report has none.
struct RowSwitchBytes {
  char bytes[6][kAnsiColourRoom];  // each stored whole; `lengths` of them are the switch
  std::size_t lengths[6];
};

// The 40-column row: the line group, the name's first 20 columns and a space, the speed group,
// the log-on time and the line end (38 columns with a 5-character time); its four switches are
// the first four of RowSwitchBytes.
constexpr std::size_t kNarrowNameColumns = 20;

// The row at `to`, behind `switches` when given; returns its end. Each piece is stored whole, in
// order, and the next overwrites the spare bytes of the one before.
template <bool kWithSwitches, bool kNarrow = false>
[[gnu::always_inline]] inline char* PutRow(char* to, const RowPieces& p,
                                           const RowSwitchBytes* switches) {
  // A group behind its switch: `stored` bytes go at once, of which `kept` are the group's.
  auto put = [&](int group, const void* bytes, std::size_t stored, std::size_t kept) {
    if constexpr (kWithSwitches) {
      std::memcpy(to, switches->bytes[group], kAnsiColourRoom);
      to += switches->lengths[group];
    }
    std::memcpy(to, bytes, stored);
    to += kept;
  };
  // A text group as its two blocks: bytes 0-15, then 10-25 over them.
  auto putText = [&](int group, const RowBytes16(&blocks)[2]) {
    put(group, &blocks[0], sizeof blocks[0], 0);
    std::memcpy(to + 10, &blocks[1], sizeof blocks[1]);
    to += kRowTextGroupBytes;
  };
  put(0, p.line, sizeof p.line, kRowLineGroupBytes);
  if constexpr (kNarrow) {
    put(1, &p.name[0], sizeof p.name[0], 0);
    std::memcpy(to + 10, &p.name[1], sizeof p.name[1]);
    to[kNarrowNameColumns] = ' ';
    to += kNarrowNameColumns + 1;
    put(2, p.speed, sizeof p.speed, p.speedLength);
    put(3, &p.logOn, sizeof p.logOn, 0);
    to[p.logOnLength] = '\r';
    to[p.logOnLength + 1] = '\n';
    return to + p.logOnLength + 2;
  }
  putText(1, p.name);
  put(2, p.speed, sizeof p.speed, p.speedLength);
  putText(3, p.location);
  put(4, &p.logOn, sizeof p.logOn, 0);
  to[p.logOnLength] = ' ';
  to += p.logOnLength + 1;
  put(5, &p.logOff, sizeof p.logOff, 0);
  to[p.logOffLength] = '\r';
  to[p.logOffLength + 1] = '\n';
  return to + p.logOffLength + 2;
}
