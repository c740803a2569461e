// lastcall.bbs: 118-byte records read front to back, the fixed-width rows made from them and
// the tally of callers per speed.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

constexpr std::size_t kCallerRecordBytes = 118;

struct CallerRecord {
  std::uint8_t bytes[kCallerRecordBytes];
};

// Field access into a record (offsets as the BBS writes them).
std::uint8_t CallerLine(const CallerRecord& record);
std::uint16_t CallerSpeed(const CallerRecord& record);
bool CallerHidden(const CallerRecord& record);  // logged on invisibly

// The texts as the reports show them: caller texts with every control byte (below 0x20) as a
// space, so that no caller can steer another caller's terminal.
struct CallerRow {
  Text<4> LineText;
  Text<25> NameText;
  std::uint16_t Speed;
  Text<25> LocationText;
  // As stored; a length byte past the field reads on to the record's end and no further.
  Text<12> LogOnText;
  Text<6> LogOffText;
};

// Records are read in blocks; a whole number of records keeps most refills to one read.
constexpr std::size_t kCallerReadBufferBytes = kCallerRecordBytes * 512;

struct CallerFile {
  pc::FileHandle handle = pc::kNoFile;
  std::uint64_t length = 0;
  std::uint64_t position = 0;
  std::size_t readStart = 0;  // next unread byte of readBuffer
  std::size_t readEnd = 0;    // end of what the last reads brought
  std::uint8_t readBuffer[kCallerReadBufferBytes];
};

// A closed file with nothing read, as before its open.
void ResetCallerFile(CallerFile& file);
// A failure of any of these ends the program with the run-time error report.
void OpenCallerFile(CallerFile& file, std::string_view path);
bool CallerFileAtEnd(const CallerFile& file);
void ReadNextCaller(CallerFile& file, CallerRecord& record);

CallerRow MakeCallerRow(const CallerRecord& record);

constexpr int kTalliedSpeedCount = 17;
extern const std::uint16_t TalliedSpeeds[kTalliedSpeedCount];

struct SpeedTally {
  std::uint32_t counts[kTalliedSpeedCount];
  std::uint32_t total;
};
void AddCaller(SpeedTally& tally, std::uint16_t speed);
