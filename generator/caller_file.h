// lastcall.bbs: 118-byte records read front to back, and their fields.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pc.h"
#include "platform/text.h"

constexpr std::size_t kCallerRecordBytes = 118;

struct CallerRecord {
  std::uint8_t bytes[kCallerRecordBytes];
};

// Record layout as the BBS writes it: each text a length byte and its characters.
constexpr std::size_t kCallerLineOffset = 0;
constexpr std::size_t kCallerNameOffset = 1;
constexpr std::size_t kCallerNameRoom = 35;  // the name and then the handle share 72 bytes
constexpr std::size_t kCallerHandleOffset = kCallerNameOffset + 1 + kCallerNameRoom;
constexpr std::size_t kCallerLocationOffset = 73;
constexpr std::size_t kCallerSpeedOffset = 99;
constexpr std::size_t kCallerLogOnOffset = 105;
constexpr std::size_t kCallerLogOffOffset = 111;
constexpr std::size_t kCallerAttributeOffset = 117;
static_assert(kCallerHandleOffset + 1 + kCallerNameRoom == kCallerLocationOffset,
              "name, handle, location");
// The most characters each text field holds: its size less the length byte.
constexpr std::uint8_t kCallerNameCapacity = kCallerLocationOffset - kCallerNameOffset - 1;  // 71
constexpr std::uint8_t kCallerLocationCapacity =
    kCallerSpeedOffset - kCallerLocationOffset - 1;                                           // 25
constexpr std::uint8_t kCallerLogOnCapacity = kCallerLogOffOffset - kCallerLogOnOffset - 1;   // 5
constexpr std::uint8_t kCallerLogOffCapacity = kCallerRecordBytes - kCallerLogOffOffset - 1;  // 6
constexpr std::size_t kCallerLogOffStoredLength = 5;  // what the BBS writes; the attribute follows

// Field access into a record. Inline: the caller loop asks every record.
inline std::uint8_t CallerLine(const CallerRecord& record) {
  return record.bytes[kCallerLineOffset];
}
inline std::uint16_t CallerSpeed(const CallerRecord& record) {
  unsigned low = record.bytes[kCallerSpeedOffset];
  unsigned high = record.bytes[kCallerSpeedOffset + 1];
  return static_cast<std::uint16_t>(low | high << 8);
}
// Logged on invisibly. With a longer log-off time the last byte belongs to the time, not to the
// attribute.
inline bool CallerHidden(const CallerRecord& record) {
  return record.bytes[kCallerLogOffOffset] <= kCallerLogOffStoredLength &&
         (record.bytes[kCallerAttributeOffset] & 1) != 0;
}
// False for a record no BBS can have written: a length byte beyond its field (a name above 71
// characters, a location above 25, a log-on time above 5, a log-off time above 6), as in a
// damaged file or one whose records are shifted.
inline bool CallerRecordPossible(const CallerRecord& record) {
  return record.bytes[kCallerNameOffset] <= kCallerNameCapacity &&
         record.bytes[kCallerLocationOffset] <= kCallerLocationCapacity &&
         record.bytes[kCallerLogOnOffset] <= kCallerLogOnCapacity &&
         record.bytes[kCallerLogOffOffset] <= kCallerLogOffCapacity;
}
// The name's 72 bytes hold the name and then the handle, each a length byte and at most 35
// characters. Both as stored (code page 437, control bytes and all), for comparing. A name
// whose length byte is above 35 runs into the handle's bytes: its first 35 characters, and no
// handle.
std::string_view CallerName(const CallerRecord& record);
std::string_view CallerHandle(const CallerRecord& record);
// A handle with something to show: a character other than a space or a control byte.
bool CallerHasHandle(const CallerRecord& record);

// Records are read in blocks; a whole number of records keeps most refills to one read.
constexpr std::size_t kCallerReadBufferRecords = 512;
constexpr std::size_t kCallerReadBufferBytes = kCallerRecordBytes * kCallerReadBufferRecords;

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
  // Bytes of readBuffer: the next unread one, always at a record's start (an incomplete rest
  // is moved to the front before a read), and the end of what the last reads brought.
  std::size_t readStart = 0;
  std::size_t readEnd = 0;
  CallerFileDamage damage;
  CallerRecord readBuffer[kCallerReadBufferRecords];
};

// A closed file with nothing read, as before its open.
void ResetCallerFile(CallerFile& file);
// A failure of either ends the program with the run-time error report, naming the file.
void OpenCallerFile(CallerFile& file, std::string_view path);

// Whole records, in file order, where the reading put them: they hold until the next take.
struct CallerRecords {
  const CallerRecord* first = nullptr;
  std::size_t count = 0;     // none: the end of the records
  std::uint64_t offset = 0;  // of the first in the file
};
// The next records of the file, at most `most`, possible or not; none at the end. An
// incomplete rest that stays so (after the wait for a record being written) is left out, and
// noted in `file.damage`.
CallerRecords TakeCallerRecords(CallerFile& file, std::size_t most = kCallerReadBufferRecords);
// Notes in `file.damage` a record taken that CallerRecordPossible refuses, at `offset`:
// garbage as a row would be worse than no row, so it is neither shown nor counted.
void LeaveOutImpossibleRecord(CallerFile& file, std::uint64_t offset);

// The next record a BBS can have written, in file order; false at the end. Impossible records
// and an incomplete rest are left out, as above.
bool ReadNextCaller(CallerFile& file, CallerRecord& record);
