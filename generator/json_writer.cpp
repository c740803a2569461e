// The JSON copy, written as the rows come: one object per caller on a line of its own, the texts
// converted from code page 437 and escaped, the time of the run in ISO 8601 with its offset.
#include "generator/json_writer.h"

#include "generator/board_files.h"
#include "generator/output_file.h"
#include "generator/record_row.h"
#include "generator/report_writer.h"
#include "generator/text_ops.h"
#include "platform/pc.h"

namespace {

// Control bytes never reach here (the caller texts have them as spaces); quote and backslash do.
constexpr Escape kJsonEscapes[] = {{'"', "\\\""}, {'\\', "\\\\"}};

struct JsonCopy final : RowSink {
  void Header(const BulletinHeading& heading) override;
  void Row(const CallerRecord& record) override;
  void UnlistedRow(const CallerRecord& record) override;
  void Statistics(const BulletinStatistics& statistics) override;
};

// All zero until a run asks for the JSON, so that a run without it never touches it.
struct JsonCopyState {
  OutputFile out;
  EscapedGlyphs glyphs;
  bool anyCaller = false;
  bool everyCaller = false;             // each caller says whether the bulletin lists it
  const SpeedLabels* labels = nullptr;  // the labels the speeds have
};
JsonCopyState jsonCopy;
JsonCopy jsonCopyWriter;

void ResetJsonCopy() {
  ResetOutput(jsonCopy.out);
  jsonCopy.anyCaller = false;
  jsonCopy.everyCaller = false;
  jsonCopy.labels = nullptr;
}
const bool registered = (pc::RegisterStateReset(&ResetJsonCopy), true);

void Put(std::string_view text) { PutOutput(jsonCopy.out, text); }

// The members of an object, written straight into the output's block, where room for the
// longest object is made first: names, texts (converted and escaped) and numbers.
char* BeginObject(std::size_t room) {
  ReserveOutput(jsonCopy.out, room);
  return jsonCopy.out.buffer + jsonCopy.out.fill;
}

void EndObject(char* at) { jsonCopy.out.fill = static_cast<std::size_t>(at - jsonCopy.out.buffer); }

// `separator` then "name": "text"
char* Member(char* at, std::string_view separator, std::string_view name, std::string_view text) {
  at = CopyShort(at, separator);
  *at++ = '"';
  at = CopyShort(at, name);
  at = CopyShort(at, "\": \"");
  at = PutEscaped(at, text, jsonCopy.glyphs);
  *at++ = '"';
  return at;
}

char* NumberMember(char* at, std::string_view separator, std::string_view name,
                   std::int64_t value) {
  at = CopyShort(at, separator);
  *at++ = '"';
  at = CopyShort(at, name);
  at = CopyShort(at, "\": ");
  return CopyShort(at, DecimalText(value));
}

// The longest object with every character of its texts escaped, and its names and numbers.
constexpr std::size_t kObjectRoom =
    (2 * kCallerNameRoom + 25 + 12 + 6) * sizeof(EscapedGlyph::bytes) + 256;

// Two digits, with a leading zero.
Text<2> TwoDigits(unsigned value) {
  Text<2> text;
  text.Append(static_cast<char>('0' + value / 10 % 10));
  text.Append(static_cast<char>('0' + value % 10));
  return text;
}

// 2024-05-17T21:04:09+02:00
Text<32> IsoTime(const pc::DateTime& t) {
  Text<32> text;
  text += MinuteText(t, 'T');
  text += ':';
  text += TwoDigits(t.second);
  int offset = t.utcOffsetMinutes;
  text += offset < 0 ? '-' : '+';
  unsigned magnitude = static_cast<unsigned>(offset < 0 ? -offset : offset);
  text += TwoDigits(magnitude / 60);
  text += ':';
  text += TwoDigits(magnitude % 60);
  return text;
}

// The bytes the JSON does not give as themselves: quote, backslash and all above ASCII.
inline unsigned JsonEscapedBits(RowBytes16 bytes) {
  const RowBytes16 none = {};
  return MarkBits(bytes >= none + 0x7F || bytes == none + '"' || bytes == none + '\\');
}

// A text of the record as the JSON gives it, straight from the record's bytes: at most `room`
// characters of the one whose length byte is at `offset`, control bytes as spaces, without the
// spaces that end it, escaped. Reads kBlocks blocks of 16 from offset + 1, all in the record.
template <std::size_t kBlocks>
[[gnu::always_inline]] inline char* RecordText(char* at, const CallerRecord& record,
                                               std::size_t offset, std::size_t room) {
  static_assert(kBlocks * 16 <= 64);
  const std::size_t length = record.bytes[offset] < room ? record.bytes[offset] : room;
  const RowBytes16 none = {};
  constexpr RowBytes16 kIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  RowBytes16 blocks[kBlocks];
  std::uint64_t shown = 0, escaped = 0;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    const RowBytes16 bytes = RecordBytes16(record, offset + 1 + 16 * i);
    // Bytes past the length as spaces, which the end's spaces go with.
    blocks[i] =
        kIndex + static_cast<std::uint8_t>(16 * i) < none + static_cast<std::uint8_t>(length)
            ? Shown(bytes)
            : none + ' ';
    shown |= std::uint64_t{MarkBits(blocks[i] != none + ' ')} << 16 * i;
    escaped |= std::uint64_t{JsonEscapedBits(blocks[i])} << 16 * i;
  }
  const std::size_t kept = shown == 0 ? 0 : 64 - static_cast<std::size_t>(std::countl_zero(shown));
  escaped &= kept == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << kept) - 1;
  if (escaped == 0) {
    for (std::size_t i = 0; i < kBlocks; ++i) std::memcpy(at + 16 * i, &blocks[i], 16);
    return at + kept;
  }
  char text[16 * kBlocks + 16];
  for (std::size_t i = 0; i < kBlocks; ++i) std::memcpy(text + 16 * i, &blocks[i], 16);
  std::memset(text + 16 * kBlocks, ' ', 16);
  return PutEscapedRuns(at, text, kept, escaped, jsonCopy.glyphs);
}

// A time as stored, every character of its length (at most to the record's end) with control
// bytes as spaces: `n` bytes of the record's last 16 shown (`tail`) from `from`.
[[gnu::always_inline]] inline char* TimeText(char* at, const char (&tail)[32], std::size_t from,
                                             std::size_t n, unsigned tailEscaped) {
  const unsigned escaped = tailEscaped >> from & ((1u << n) - 1);
  std::memcpy(at, tail + from, 16);
  if (escaped == 0) return at + n;
  return PutEscapedRuns(at, tail + from, n, escaped, jsonCopy.glyphs);
}

// A number of at most five digits from a group whose digits end at `end` (of 8 bytes, spaces
// before the digits): the digits alone.
[[gnu::always_inline]] inline char* GroupDigits(char* at, const char (&group)[8],
                                                std::size_t digits, std::size_t end) {
  std::uint64_t word;
  std::memcpy(&word, group, sizeof word);
  const int skip = static_cast<int>(end - digits);
  if constexpr (std::endian::native == std::endian::little) {
    word >>= 8 * skip;
  } else {
    word <<= 8 * skip;
  }
  std::memcpy(at, &word, sizeof word);
  return at + digits;
}

constexpr Piece<16> kFirstCallerPiece("\n    {\"line\": ");
constexpr Piece<16> kNextCallerPiece(",\n    {\"line\": ");
constexpr Piece<16> kNamePiece(", \"name\": \"");
constexpr Piece<16> kHandlePiece("\", \"handle\": \"");
constexpr Piece<16> kSpeedPiece("\", \"speed\": ");
constexpr Piece<16> kLocationPiece(", \"location\": \"");
constexpr Piece<16> kLogOnPiece("\", \"logOn\": \"");
constexpr Piece<16> kLogOffPiece("\", \"logOff\": \"");
constexpr Piece<32> kListedPiece("\", \"listed\": true}");
constexpr Piece<32> kUnlistedPiece("\", \"listed\": false}");
constexpr Piece<16> kCallerEndPiece("\"}");

// One caller's object, straight from the record's bytes into the output's block: its line, its
// name (up to 35 characters, as stored) and handle both, the speed (and its label), the location
// as the bulletin shows it, the times as stored.
void PutCaller(const CallerRecord& record, bool listed) {
  char* at = BeginObject(kObjectRoom);
  at = PutPiece(at, jsonCopy.anyCaller ? kNextCallerPiece : kFirstCallerPiece);
  jsonCopy.anyCaller = true;
  const unsigned line = CallerLine(record);
  at = GroupDigits(at, kRowLineGroups.groups[line],
                   line >= 100  ? 3
                   : line >= 10 ? 2
                                : 1,
                   1 + (line >= 100  ? 3
                        : line >= 10 ? 2
                                     : 1));
  at = PutPiece(at, kNamePiece);
  at = RecordText<3>(at, record, kCallerNameOffset, kCallerNameRoom);
  at = PutPiece(at, kHandlePiece);
  // A name of more than 35 characters runs into the handle's bytes: no handle then.
  if (record.bytes[kCallerNameOffset] <= kCallerNameRoom) {
    at = RecordText<3>(at, record, kCallerHandleOffset, kCallerNameRoom);
  }
  at = PutPiece(at, kSpeedPiece);
  const std::uint16_t speed = CallerSpeed(record);
  char speedGroup[8];
  AnySpeedGroup(speedGroup, speed);
  at = GroupDigits(at, speedGroup,
                   speed >= 10000  ? 5
                   : speed >= 1000 ? 4
                   : speed >= 100  ? 3
                   : speed >= 10   ? 2
                                   : 1,
                   5);
  if (jsonCopy.labels != nullptr) {
    int label = SpeedLabelIndex(*jsonCopy.labels, speed);
    if (label >= 0) at = Member(at, ", ", "label", jsonCopy.labels->labels[label].text);
  }
  at = PutPiece(at, kLocationPiece);
  at = RecordText<2>(at, record, kCallerLocationOffset, kRowTextColumns);
  // The times as stored: a length byte past its field reads on to the record's end, no further.
  char tail[32];
  const RowBytes16 tailBytes = ShownTail(record);
  std::memcpy(tail, &tailBytes, 16);
  std::memset(tail + 16, ' ', 16);
  const unsigned tailEscaped = JsonEscapedBits(tailBytes);
  auto timeLength = [&](std::size_t offset) {
    const std::size_t room = kCallerRecordBytes - offset - 1;
    return record.bytes[offset] < room ? record.bytes[offset] : room;
  };
  at = PutPiece(at, kLogOnPiece);
  at = TimeText(at, tail, kRowTailLogOn, timeLength(kCallerLogOnOffset), tailEscaped);
  at = PutPiece(at, kLogOffPiece);
  at = TimeText(at, tail, kRowTailLogOff, timeLength(kCallerLogOffOffset), tailEscaped);
  if (jsonCopy.everyCaller) {
    at = PutPiece(at, listed ? kListedPiece : kUnlistedPiece);
  } else {
    at = PutPiece(at, kCallerEndPiece);
  }
  EndObject(at);
}

void JsonCopy::Header(const BulletinHeading& heading) {
  jsonCopy.everyCaller = heading.everyCaller;
  jsonCopy.labels = heading.form.speedColumn.labels;
  Put("{\n");
  char* at = BeginObject(kObjectRoom);
  at = NumberMember(at, "  ", "format", 2);
  // The title row is at most the rules' 76 characters.
  at = Member(at, ",\n  ", "title", WithoutSurroundingSpaces(heading.wideTitleRow));
  at = Member(at, ",\n  ", "time", IsoTime(heading.madeAt));
  at = CopyShort(at, ",\n  \"callers\": [");
  EndObject(at);
}

void JsonCopy::Row(const CallerRecord& record) { PutCaller(record, true); }

void JsonCopy::UnlistedRow(const CallerRecord& record) { PutCaller(record, false); }

// A list of numbers on one line: [0, 12, 7].
template <typename Each>
void NumberList(Each each) {
  char* at = BeginObject(kObjectRoom);
  *at++ = '[';
  bool any = false;
  each([&](std::int64_t value) {
    at = CopyShort(at, any ? ", " : "");
    any = true;
    at = CopyShort(at, DecimalText(value));
  });
  *at++ = ']';
  EndObject(at);
}

// The board's own statistics, each member only where its file was read.
void BoardObject(const BoardStats& board) {
  bool anyMember = false;
  auto next = [&] {
    Put(anyMember ? ",\n    " : "\n    ");
    anyMember = true;
  };
  Put("  \"board\": {");
  if (board.sysInfo.state == BoardFileState::Read) {
    next();
    char* at = BeginObject(kObjectRoom);
    EndObject(NumberMember(at, "", "totalCalls", board.totalCalls));
  }
  if (board.timeLog.state == BoardFileState::Read) {
    next();
    Text<10> date;
    char* at = BeginObject(kObjectRoom);
    at = UsageSinceDate(board, date) ? Member(at, "", "usageSince", date)
                                     : CopyShort(at, "\"usageSince\": null");
    EndObject(CopyShort(at, ",\n    \"busyPerHour\": "));
    NumberList([&](auto put) {
      for (std::uint16_t minutes : board.busyPerHour) put(minutes);
    });
  }
  if (board.userOn.state == BoardFileState::Read) {
    next();
    Put("\"online\": [");
    for (int i = 0; i < board.onlineCount; ++i) {
      const OnlineNode& node = board.online[i];
      char* at = BeginObject(kObjectRoom);
      at = CopyShort(at, i == 0 ? "\n      {" : ",\n      {");
      at = Member(at, "", "name", node.name);
      at = Member(at, ", ", "handle", node.handle);
      at = NumberMember(at, ", ", "line", node.line);
      *at++ = '}';
      EndObject(at);
    }
    Put(board.onlineCount != 0 ? "\n    ]" : "]");
  }
  Put(anyMember ? "\n  },\n" : "},\n");
}

void JsonCopy::Statistics(const BulletinStatistics& statistics) {
  Put(jsonCopy.anyCaller ? "\n  ],\n  \"speeds\": [" : "],\n  \"speeds\": [");
  bool any = false;
  auto entry = [&any](std::string_view speed, std::uint32_t count) {
    char* at = BeginObject(kObjectRoom);
    at = CopyShort(at, any ? ",\n    {\"speed\": " : "\n    {\"speed\": ");
    any = true;
    at = CopyShort(at, speed);
    at = NumberMember(at, ", ", "callers", count);
    *at++ = '}';
    EndObject(at);
  };
  // A label's line: its text, its speeds and their callers.
  auto labelEntry = [&](const CountLine& line) {
    char* at = BeginObject(kObjectRoom);
    at = CopyShort(at, any ? ",\n    {" : "\n    {");
    any = true;
    at = Member(at, "", "label", statistics.labels->labels[line.label].text);
    EndObject(CopyShort(at, ", \"speeds\": "));
    NumberList([&](auto put) { ForEachLabelledSpeed(statistics, line.label, put); });
    at = BeginObject(kObjectRoom);
    at = NumberMember(at, ", ", "callers", line.count);
    *at++ = '}';
    EndObject(at);
  };
  ForEachCountLine(statistics, [&](const CountLine& line) {
    if (line.label >= 0) {
      labelEntry(line);
    } else {
      entry(DecimalText(line.speed), line.count);
    }
  });
  // The callers whose speed has no count line, so that the entries add up to the total.
  if (std::uint32_t others = CallersWithoutCountLine(statistics)) entry("null", others);
  Put(any ? "\n  ],\n" : "],\n");
  if (statistics.board != nullptr) BoardObject(*statistics.board);
  char* at = BeginObject(kObjectRoom);
  at = NumberMember(at, "  ", "total", statistics.tally->total);
  at = CopyShort(at, "\n}\n");
  EndObject(at);
}

}  // namespace

RowSink& BeginJsonCopy(std::string_view path) {
  AbandonOutput(jsonCopy.out);  // a read begun again begins its outputs again
  ResetJsonCopy();
  MakeEscapedGlyphs(jsonCopy.glyphs, kJsonEscapes, std::size(kJsonEscapes));
  BeginOutput(jsonCopy.out, path, "WriteJson", /*onItsOwn=*/true);
  return jsonCopyWriter;
}

OutputFile& JsonCopyOutput() { return jsonCopy.out; }
