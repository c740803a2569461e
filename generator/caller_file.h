// lastcall.bbs: 118-byte records read front to back, their fields, and the report row made from
// each record.
#pragma once

#include <cstdint>
#include <string_view>

#include "generator/caller_row.h"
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
// False for a record no BBS can have written: a length byte beyond its field (a name above 71
// characters, a location above 25, a log-on time above 5, a log-off time above 6), as in a
// damaged file or one whose records are shifted.
bool CallerRecordPossible(const CallerRecord& record);
// The name's 72 bytes hold the name and then the handle, each a length byte and at most 35
// characters. Both as stored (code page 437, control bytes and all), for comparing.
constexpr std::size_t kCallerNameRoom = 35;
std::string_view CallerName(const CallerRecord& record);
std::string_view CallerHandle(const CallerRecord& record);
// The handle as the outputs show caller texts: control bytes as spaces.
Text<kCallerNameRoom> CallerHandleText(const CallerRecord& record);

// Records are read in blocks; a whole number of records keeps most refills to one read.
constexpr std::size_t kCallerReadBufferBytes = kCallerRecordBytes * 512;

// What the reading left out of the bulletin.
struct CallerFileDamage {
  std::uint64_t impossibleRecords = 0;  // records CallerRecordPossible refuses
  std::uint64_t firstImpossibleOffset = 0;
  std::size_t partialBytes = 0;  // an incomplete record at the end that stayed incomplete
  std::uint64_t partialOffset = 0;
};

struct CallerFile {
  String path;  // as opened, for the run-time error report
  pc::FileHandle handle = pc::kNoFile;
  std::uint64_t length = 0;
  std::uint64_t position = 0;
  std::size_t readStart = 0;  // next unread byte of readBuffer
  std::size_t readEnd = 0;    // end of what the last reads brought
  CallerFileDamage damage;
  std::uint8_t readBuffer[kCallerReadBufferBytes];
};

// A closed file with nothing read, as before its open.
void ResetCallerFile(CallerFile& file);
// A failure of either ends the program with the run-time error report, naming the file.
void OpenCallerFile(CallerFile& file, std::string_view path);
// The next record a BBS can have written, in file order; false at the end. Impossible records
// and an incomplete rest that stays so (after the wait for a record being written) are left
// out, and noted in `file.damage`.
bool ReadNextCaller(CallerFile& file, CallerRecord& record);

CallerRow MakeCallerRow(const CallerRecord& record);
