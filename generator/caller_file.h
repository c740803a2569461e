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

// A record's time field as every BBS writing this file writes it: length 5, "HH:MM" with an hour
// of 00-23 and a minute of 00-59. Not a rule for taking a record (an odd time is still shown as
// stored): only the evidence of where records lie, in a file that is no whole number of them.
bool CallerTimeShaped(const std::uint8_t* field);
// Possible, with both times so shaped: a record as a BBS writes it, where it is read from.
inline bool CallerRecordShaped(const std::uint8_t* record) {
  return record[kCallerLogOnOffset] == 5 && record[kCallerLogOffOffset] == 5 &&
         CallerTimeShaped(record + kCallerLogOnOffset) &&
         CallerTimeShaped(record + kCallerLogOffOffset) &&
         record[kCallerNameOffset] <= kCallerNameCapacity &&
         record[kCallerLocationOffset] <= kCallerLocationCapacity;
}

// ------------------------------------------------------------------ where a file tears
// A node that dies K bytes into its record leaves them; the records other nodes append after
// them lie K bytes off the start's alignment, and aligned to the file's end instead. The search
// looks at the bytes a reader has, in file order from any offset on, at every place a record
// can start: records shaped as a BBS writes them say which alignment holds where. The tear is
// the stretch between the last shaped record aligned to the start that ends before any of
// another alignment begins, and the first shaped record aligned to the end that begins after
// the last of any other alignment began.
struct TearSearch {
  std::uint64_t length = 0;    // the file's, no whole number of records
  std::uint64_t next = 0;      // where the next record to look at may start
  bool otherSeen = false;      // a shaped record not aligned to the start
  std::uint64_t frontEnds[2];  // the ends of the last two shaped start-aligned ones, newest first
  std::uint64_t frontEnd = 0;  // of the last one before the first of another alignment
  bool backFound = false;      // a shaped end-aligned one after the last of any other alignment
  std::uint64_t backStart = 0;
  // The whole records aligned to the start, and how many of those are impossible.
  std::uint64_t wholeRecords = 0;
  std::uint64_t impossibleRecords = 0;
};
void BeginTearSearch(TearSearch& search, std::uint64_t length, std::uint64_t from = 0);
// Looks at each record starting from search.next on that lies whole within `bytes`, which are
// the file's from `offset` on (offset <= search.next; a reader going on keeps the last 117
// bytes of the range before).
void SearchForTear(TearSearch& search, const std::uint8_t* bytes, std::size_t size,
                   std::uint64_t offset);
// What the search found: no record of another alignment (`found` false: a rest at the end, if
// any, is what a node is still writing or left), or the bytes between the records aligned to
// the start and those aligned to the end, exactly the fragment when fewer than a record's.
struct Tear {
  bool found = false;
  std::uint64_t offset = 0;  // of the first byte left out
  std::uint64_t bytes = 0;   // left out; the rest of the file when nothing aligned to its end
  bool exact() const { return found && bytes < kCallerRecordBytes; }
};
Tear TearFound(const TearSearch& search);
// Nearly every record is impossible (three in four, of eight or more): the file holds another
// BBS's records, not this one's.
bool NotCallerRecords(std::uint64_t wholeRecords, std::uint64_t impossibleRecords);

// ------------------------------------------------------------------ reading
// Records are read in blocks; a whole number of records keeps most refills to one read.
constexpr std::size_t kCallerReadBufferRecords = 512;
constexpr std::size_t kCallerReadBufferBytes = kCallerRecordBytes * kCallerReadBufferRecords;

// What the reading left out of the bulletin.
struct CallerFileDamage {
  std::uint64_t impossibleRecords = 0;  // records CallerRecordPossible refuses
  std::uint64_t firstImpossibleOffset = 0;
  std::size_t partialBytes = 0;  // an incomplete record at the end that stayed incomplete
  std::uint64_t partialOffset = 0;
  Tear tear;                      // a crashed node's fragment, or a stretch around it
  bool stillChanging = false;     // changed while read, and still changing when the wait was over
  bool notCallerRecords = false;  // another BBS's file: nothing of it shown
  // Read from its end: the fragment of a file that is no whole number of records, which the
  // part read does not hold: its size the rest the length leaves, before that part.
  std::size_t fragmentBytes = 0;
  std::uint64_t fragmentBefore = 0;
};
// Something the file holds is missing from the bulletin, or might be.
bool AnyLeftOut(const CallerFileDamage& damage);

struct CallerFile {
  String path;  // as opened, for the run-time error report
  pc::FileHandle handle = pc::kNoFile;
  std::uint64_t length = 0;
  std::uint64_t position = 0;
  // Bytes of readBuffer: the next unread one, always at a record's start (an incomplete rest
  // is moved to the front before a read), and the end of what the last reads brought.
  std::size_t readStart = 0;
  std::size_t readEnd = 0;
  bool begun = false;       // the read's start: settled, surveyed
  bool settled = false;     // the file has just stood still as `stoodAs`: the next start
  pc::FileStamp stoodAs;    // waits for nothing unless it has changed since
  pc::FileStamp readFrom;   // the file as the read began
  int waitedMs = 0;         // of the one budget for the waits of a run
  bool awaitRest = false;   // an incomplete rest may be a record being written
  std::uint64_t taken = 0;  // records taken
  // Read from its end (TakeCallerRecordsBack): the records before `backEnd` are yet to be
  // taken back. From `partFrom` on, the file has been looked through for a tear; where none
  // was found there but its records lie aligned to its end, they do so from `endAlignedFrom`
  // on, and what lies before is looked through when the reading gets there (0: the records'
  // places are known to the start).
  bool fromEnd = false;
  std::uint64_t backEnd = 0;
  std::uint64_t partFrom = 0;
  std::uint64_t endAlignedFrom = 0;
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
// The next records of the file, at most `most`, possible or not; none at the end. The first
// take waits for a file that changed just now to stand still, and looks through a file that is
// no whole number of records for a tear and for another BBS's records (then there are none to
// take); a file of whole records is judged by the records taken, at their end. A tear is
// skipped; an incomplete rest at the end that stays so after the wait for a record being
// written is left out. What is left out is noted in `file.damage`.
CallerRecords TakeCallerRecords(CallerFile& file, std::size_t most = kCallerReadBufferRecords);
// Notes in `file.damage` a record taken that CallerRecordPossible refuses, at `offset`:
// garbage as a row would be worse than no row, so it is neither listed nor counted.
void LeaveOutImpossibleRecord(CallerFile& file, std::uint64_t offset);

// Every record a BBS can have written, in file order, as visit(record) where the reading put it
// (it holds until visit returns); impossible records and an incomplete rest are left out, as
// above. Inline: a caller loop runs it over every record.
template <typename Visit>
void ForEachCaller(CallerFile& file, Visit visit) {
  for (CallerRecords records; (records = TakeCallerRecords(file)).count != 0;) {
    const CallerRecord* const end = records.first + records.count;
    for (const CallerRecord* record = records.first; record != end; ++record) {
      if (!CallerRecordPossible(*record)) {
        const auto index = static_cast<std::uint64_t>(record - records.first);
        LeaveOutImpossibleRecord(file, records.offset + index * kCallerRecordBytes);
        continue;
      }
      visit(*record);
    }
  }
}

// The next record a BBS can have written, in file order; false at the end. Impossible records
// and an incomplete rest are left out, as above.
bool ReadNextCaller(CallerFile& file, CallerRecord& record);

// ------------------------------------------------------------------ reading from the end
// A run that lists only the newest callers reads the file back from its end, a block at a time,
// until the records it wants lie behind it, and then forward from the oldest of them as any
// read goes: what lies before is never read, and what it lacks is not told. In a file that is
// no whole number of records, the part read back is looked through for the tear (further back
// as the reading goes on); a fragment not found there lies before it, its size from the length.

// The records before those taken back so far, at most a block of them in file order, and none
// at the start. The first take begins the read as a forward one does (the wait for a file that
// changed just now to stand still).
CallerRecords TakeCallerRecordsBack(CallerFile& file);
// From the record at `offset`, one that TakeCallerRecordsBack gave (or 0), the file is read
// forward by TakeCallerRecords as from its start: the same waits at its end, what is left out
// counted from there on.
void ReadCallerFileFrom(CallerFile& file, std::uint64_t offset);

// What a reader from the end makes of the records it is given, the newest first.
enum class TailVerdict {
  More,       // the records so far do not hold what it wants
  Enough,     // from this record on they do
  FromStart,  // it cannot tell from the end: the whole file is read
};
// Reads the file back from its end and then forward from the record where `verdict(record)`
// (asked of each record a BBS can have written, newest first) says Enough, or from its start.
// A part nearly all of impossible records (as another BBS's file is) is read further back, so
// that the records read are judged as those of a file read whole are.
template <typename Verdict>
void ReadCallerFileFromEnd(CallerFile& file, Verdict verdict) {
  std::uint64_t taken = 0, impossible = 0;
  bool enough = false;
  for (CallerRecords records; (records = TakeCallerRecordsBack(file)).count != 0;) {
    for (std::size_t i = records.count; i-- > 0;) {
      ++taken;
      if (!CallerRecordPossible(records.first[i])) {
        ++impossible;
      } else if (!enough) {
        const TailVerdict v = verdict(records.first[i]);
        if (v == TailVerdict::FromStart) {
          ReadCallerFileFrom(file, 0);
          return;
        }
        enough = v == TailVerdict::Enough;
      }
      if (enough && !NotCallerRecords(taken, impossible)) {
        ReadCallerFileFrom(file, records.offset + i * kCallerRecordBytes);
        return;
      }
    }
  }
  ReadCallerFileFrom(file, 0);
}

// After the last record: true when the file changed while it was read (a BBS rewriting it in
// place, a node appending) and has stood still since; it is then open again with nothing read
// and nothing left out, for the whole read again. False when it did not change, or when it
// still changed at the end of the run's wait (noted in `file.damage`: what was read stands).
bool ReadCallerFileAgain(CallerFile& file);
