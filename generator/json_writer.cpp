// The JSON copy, written as the rows come: one object per caller on a line of its own, the texts
// converted from code page 437 and escaped, the time of the run in ISO 8601 with its offset.
#include "generator/json_writer.h"

#include "generator/board_files.h"
#include "generator/caller_row.h"
#include "generator/output_file.h"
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

// A text's columns are padded with spaces for the reports' layout: not part of the text.
std::string_view WithoutPadding(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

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

// One caller's object: its name (up to 35 characters, as stored) and handle both, the location
// as the bulletin shows it, the times as stored.
void PutCaller(const CallerRecord& record, bool listed) {
  const CallerRow row = MakeCallerRow(record);
  char* at = BeginObject(kObjectRoom);
  at = CopyShort(at, jsonCopy.anyCaller ? ",\n    {" : "\n    {");
  jsonCopy.anyCaller = true;
  at = NumberMember(at, "", "line", CallerLine(record));
  at = Member(at, ", ", "name", WithoutPadding(CallerNameText(record)));
  at = Member(at, ", ", "handle", WithoutPadding(CallerHandleText(record)));
  at = NumberMember(at, ", ", "speed", row.Speed);
  if (jsonCopy.labels != nullptr) {
    int label = SpeedLabelIndex(*jsonCopy.labels, row.Speed);
    if (label >= 0) at = Member(at, ", ", "label", jsonCopy.labels->labels[label].text);
  }
  at = Member(at, ", ", "location", WithoutPadding(row.LocationText));
  at = Member(at, ", ", "logOn", row.LogOnText);
  at = Member(at, ", ", "logOff", row.LogOffText);
  if (jsonCopy.everyCaller)
    at = CopyShort(at, listed ? ", \"listed\": true" : ", \"listed\": false");
  *at++ = '}';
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
