// lastcall.bbs read in blocks of whole records, and the texts of a record as stored.
#include "generator/caller_file.h"

#include <cstring>

namespace {

// Every wait of a run over the caller file comes out of one second: for a file that changed
// just now to stand still (a BBS that rewrites it in place, a node appending), and for a
// record being written at its end. Each is watched in short steps.
constexpr std::uint16_t kWaitStepMs = 20;
constexpr int kWaitBudgetMs = 1000;
// A file whose size and time of change have stood this long is not being written.
constexpr int kSettledMs = 200;

pc::FileStamp StampOf(const CallerFile& file) {
  pc::FileStamp stamp;
  if (std::uint16_t error = pc::FileStampOf(file.handle, stamp)) {
    pc::RunError(error, "ReadNextCaller", file.path);
  }
  return stamp;
}

// How long the file has stood by the clock, up to kSettledMs. A time of change ahead of the
// clock (a share whose clock is ahead) counts as settled, never as recent.
int StoodMs(const pc::FileStamp& stamp) {
  const std::int64_t age = pc::FileClockNow() - stamp.modified;
  if (age < 0 || age >= std::int64_t{kSettledMs} * 1000000) return kSettledMs;
  return static_cast<int>(age / 1000000);
}

// One step of the run's wait; false when none is left.
bool WaitAStep(CallerFile& file) {
  if (file.waitedMs >= kWaitBudgetMs) return false;
  const int step =
      kWaitBudgetMs - file.waitedMs < kWaitStepMs ? kWaitBudgetMs - file.waitedMs : kWaitStepMs;
  pc::Delay(static_cast<std::uint16_t>(step));
  file.waitedMs += step;
  // A Ctrl-C or an end asked for while waiting ends the run now, not after the wait.
  pc::CheckBreak();
  return true;
}

// Watches the file until its size and time of change have stood for kSettledMs, `stood` of
// them already; `stamp` is then what they are. False when the wait ran out first.
bool AwaitStillFile(CallerFile& file, pc::FileStamp& stamp, int stood) {
  while (stood < kSettledMs) {
    if (!WaitAStep(file)) return false;
    const pc::FileStamp now = StampOf(file);
    if (now == stamp) {
      stood += kWaitStepMs;
    } else {
      stamp = now;
      stood = 0;
    }
  }
  return true;
}

// On a multi-node BBS another node may be appending its record while we read: a file that ends
// in part of a record is given the rest of the wait, in short steps, to grow to the whole
// record. The length is then taken as it stands; what stays short is left out (a node that
// crashed mid-write, a file trimmed by hand), so that the bulletin goes on without it.
void AwaitRestOfRecord(CallerFile& file) {
  for (;;) {
    std::uint64_t size = 0;
    if (std::uint16_t error = pc::FileSize(file.handle, size)) {
      pc::RunError(error, "ReadNextCaller", file.path);
    }
    if (size > file.length) file.length = size;
    if (file.length - file.position >= kCallerRecordBytes || !WaitAStep(file)) return;
  }
}

void OpenHandle(CallerFile& file) {
  if (std::uint16_t error = pc::FileOpenRead(file.path, file.handle)) {
    pc::RunError(error, "OpenCallerFile", file.path);
  }
}

// From the file's start again, on a handle of its own: the name may hold another file by now.
void ReopenCallerFile(CallerFile& file) {
  pc::FileClose(file.handle);
  file.handle = pc::kNoFile;
  OpenHandle(file);
  file.position = 0;
  file.readStart = 0;
  file.readEnd = 0;
}

// `count` bytes of the file from `offset`, read on after a short read: fewer only where the
// file ends sooner.
std::size_t ReadAt(CallerFile& file, std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  if (std::uint16_t error = pc::FileSeek(file.handle, offset)) {
    pc::RunError(error, "ReadNextCaller", file.path);
  }
  std::size_t done = 0;
  for (std::size_t got = 1; got != 0 && done < count; done += got) {
    if (std::uint16_t error = pc::FileRead(file.handle, bytes + done, count - done, got)) {
      pc::RunError(error, "ReadNextCaller", file.path);
    }
  }
  return done;
}

// The tear search over the file from `from` to its length.
TearSearch SearchFrom(CallerFile& file, std::uint64_t from) {
  TearSearch search;
  BeginTearSearch(search, file.length, from);
  auto* bytes = reinterpret_cast<std::uint8_t*>(file.readBuffer);
  std::uint64_t offset = from;  // of bytes[0] in the file
  std::size_t kept = 0;
  while (offset + kept < file.length) {
    std::uint64_t wanted = file.length - offset - kept;
    if (wanted > kCallerReadBufferBytes - kept) wanted = kCallerReadBufferBytes - kept;
    const std::size_t got =
        ReadAt(file, offset + kept, bytes + kept, static_cast<std::size_t>(wanted));
    if (got == 0) break;  // shorter by now: the check after the read sees it
    const std::size_t size = kept + got;
    SearchForTear(search, bytes, size, offset);
    // A record that starts in the last 117 bytes lies whole in the next range.
    kept = size < kCallerRecordBytes - 1 ? size : kCallerRecordBytes - 1;
    std::memmove(bytes, bytes + size - kept, kept);
    offset += size - kept;
  }
  return search;
}

// The whole records from `from` up to `to` as a reader takes them there, one after the other:
// how many, and how many of them CallerRecordPossible refuses.
void CountRecords(CallerFile& file, std::uint64_t from, std::uint64_t to, std::uint64_t& whole,
                  std::uint64_t& impossible) {
  while (to - from >= kCallerRecordBytes) {
    std::uint64_t count = (to - from) / kCallerRecordBytes;
    if (count > kCallerReadBufferRecords) count = kCallerReadBufferRecords;
    const std::size_t got = ReadAt(file, from, reinterpret_cast<std::uint8_t*>(file.readBuffer),
                                   static_cast<std::size_t>(count * kCallerRecordBytes));
    if (got < kCallerRecordBytes) return;  // shorter by now: the check after the read sees it
    for (std::size_t i = 0; i < got / kCallerRecordBytes; ++i) {
      ++whole;
      if (!CallerRecordPossible(file.readBuffer[i])) ++impossible;
    }
    from += got / kCallerRecordBytes * kCallerRecordBytes;
  }
}

// A file that is no whole number of records is read once through before its records are
// taken: whose records it holds, and where it tears.
void SurveyCallerFile(CallerFile& file) {
  const TearSearch search = SearchFrom(file, 0);
  const Tear tear = TearFound(search);
  if (NotCallerRecords(search.wholeRecords, search.impossibleRecords)) {
    // Counted from the start, the records after a tear lie out of place: counted again where
    // the reading takes them, aligned to the end, enough of them that a BBS can write clear
    // the file (a crashed node's fragment near its start).
    std::uint64_t whole = 0, impossible = 0;
    if (tear.found) {
      CountRecords(file, 0, tear.offset, whole, impossible);
      CountRecords(file, tear.offset + tear.bytes, file.length, whole, impossible);
    }
    const bool cleared = whole >= 8 && !NotCallerRecords(whole, impossible);
    if (!cleared) {
      file.damage.notCallerRecords = true;
      return;
    }
  }
  file.damage.tear = tear;
  // Records after a fragment are whole: no node is writing there.
  if (file.damage.tear.found) file.awaitRest = false;
  ReopenCallerFile(file);
}

// The read's start: the file as it stands once it stands still (at once where it has just
// stood still and not changed since). One that has changed since, or is empty, is watched from
// now whatever its time of change says: a file truncated to be written again shows its new
// size before its new time.
void SettleRead(CallerFile& file) {
  file.begun = true;
  file.readFrom = StampOf(file);
  if (!file.settled || file.readFrom != file.stoodAs) {
    const bool watch = file.settled || file.readFrom.size == 0;
    const int stood = watch ? 0 : StoodMs(file.readFrom);
    if (stood < kSettledMs && !AwaitStillFile(file, file.readFrom, stood)) {
      file.damage.stillChanging = true;
    }
  }
  file.settled = false;
  file.length = file.readFrom.size;
  file.awaitRest = true;
}

// The read's start, and the whole file surveyed where needed.
void BeginRead(CallerFile& file) {
  SettleRead(file);
  if (file.length % kCallerRecordBytes != 0) SurveyCallerFile(file);
}

// Past the tear: its bytes dropped from the buffer, and read and dropped beyond it.
void SkipTear(CallerFile& file) {
  const std::uint64_t to = file.damage.tear.offset + file.damage.tear.bytes;
  auto* bytes = reinterpret_cast<std::uint8_t*>(file.readBuffer);
  while (file.position < to) {
    if (file.readStart == file.readEnd) {
      std::uint64_t wanted = to - file.position;
      if (wanted > kCallerReadBufferBytes) wanted = kCallerReadBufferBytes;
      std::size_t got = 0;
      if (std::uint16_t error =
              pc::FileRead(file.handle, bytes, static_cast<std::size_t>(wanted), got)) {
        pc::RunError(error, "ReadNextCaller", file.path);
      }
      file.readStart = 0;
      file.readEnd = got;
      if (got == 0) {
        file.length = file.position;  // shorter by now: the check after the read sees it
        return;
      }
    }
    std::uint64_t drop = to - file.position;
    if (drop > file.readEnd - file.readStart) drop = file.readEnd - file.readStart;
    file.readStart += static_cast<std::size_t>(drop);
    file.position += drop;
  }
  // The records after it from the buffer's start, each at a record's place.
  std::memmove(bytes, bytes + file.readStart, file.readEnd - file.readStart);
  file.readEnd -= file.readStart;
  file.readStart = 0;
}

// Makes sure a whole record is buffered; false when the file holds no further whole record.
bool BufferRecord(CallerFile& file) {
  if (file.readEnd - file.readStart >= kCallerRecordBytes) return true;
  // Less than a record is buffered only at a block's end, and at the file's.
  if (file.awaitRest && file.length - file.position < kCallerRecordBytes) {
    AwaitRestOfRecord(file);
  }
  std::size_t kept = file.readEnd - file.readStart;
  auto* bytes = reinterpret_cast<std::uint8_t*>(file.readBuffer);
  std::memmove(bytes, bytes + file.readStart, kept);
  file.readStart = 0;
  file.readEnd = kept;
  // A read may give fewer bytes than asked before the end (a share, a signal): only one that
  // gives none is the end.
  for (std::size_t got = 1; got != 0 && file.readEnd < kCallerRecordBytes;) {
    if (std::uint16_t error = pc::FileRead(file.handle, bytes + file.readEnd,
                                           kCallerReadBufferBytes - file.readEnd, got)) {
      pc::RunError(error, "ReadNextCaller", file.path);
    }
    file.readEnd += got;
  }
  if (file.readEnd >= kCallerRecordBytes) return true;
  // The records end here; a rest that did not grow to a whole record is left out.
  if (file.readEnd > 0) {
    file.damage.partialBytes = file.readEnd;
    file.damage.partialOffset = file.position;
  }
  file.length = file.position;
  return false;
}

// The records are over. A file of whole records is judged by them all, as they were taken; so
// is the part read of a file read from its end, whose records lie where the reading put them.
void EndOfRecords(CallerFile& file) {
  if ((file.readFrom.size % kCallerRecordBytes == 0 || file.fromEnd) &&
      NotCallerRecords(file.taken, file.damage.impossibleRecords)) {
    file.damage.notCallerRecords = true;
  }
}

// ------------------------------------------------------------------ reading from the end

// Looks through the file from `from` to its length for the tear, as the survey of a file read
// whole does (but for the judgment of whose records it holds, which the records read give).
// Records aligned to the start throughout: the rest at the end is a record being written, or
// left, as in a file read whole. A tear found: where it lies, or, with no record aligned to the
// start before it in the part, the first record aligned to the end after it; the records
// before that are looked through when the reading gets there.
void SurveyPart(CallerFile& file, std::uint64_t from) {
  const TearSearch search = SearchFrom(file, from);
  const Tear tear = TearFound(search);
  file.partFrom = from;
  file.endAlignedFrom = 0;
  file.damage.tear = Tear{};
  if (!tear.found) {
    file.backEnd = file.length - file.length % kCallerRecordBytes;
    return;
  }
  file.awaitRest = false;  // records after a fragment are whole: no node is writing there
  if (tear.offset > from || from == 0) {
    file.damage.tear = tear;
  } else {
    file.endAlignedFrom = tear.offset + tear.bytes;
  }
}

void BeginReadFromEnd(CallerFile& file) {
  SettleRead(file);
  file.fromEnd = true;
  file.backEnd = file.length;
  file.partFrom = 0;
  file.endAlignedFrom = 0;
  if (file.length % kCallerRecordBytes != 0) {
    // The first block's worth of the end, as the first take reads.
    SurveyPart(file,
               file.length > kCallerReadBufferBytes ? file.length - kCallerReadBufferBytes : 0);
  }
}

// At most `room` characters of the length-prefixed text at `offset`.
std::string_view StoredText(const CallerRecord& record, std::size_t offset, std::size_t room) {
  std::size_t length = record.bytes[offset];
  if (length > room) length = room;
  return std::string_view(reinterpret_cast<const char*>(record.bytes + offset + 1), length);
}

}  // namespace

std::string_view CallerName(const CallerRecord& record) {
  return StoredText(record, kCallerNameOffset, kCallerNameRoom);
}

std::string_view CallerHandle(const CallerRecord& record) {
  if (record.bytes[kCallerNameOffset] > kCallerNameRoom) return {};
  return StoredText(record, kCallerHandleOffset, kCallerNameRoom);
}

bool CallerHasHandle(const CallerRecord& record) {
  for (char c : CallerHandle(record)) {
    if (static_cast<std::uint8_t>(c) > ' ') return true;
  }
  return false;
}

bool CallerTimeShaped(const std::uint8_t* field) {
  auto digit = [](std::uint8_t c) { return c >= '0' && c <= '9'; };
  if (field[0] != 5 || field[3] != ':') return false;
  if (!digit(field[1]) || !digit(field[2]) || !digit(field[4]) || !digit(field[5])) return false;
  const int hour = (field[1] - '0') * 10 + (field[2] - '0');
  return hour <= 23 && field[4] <= '5';
}

void BeginTearSearch(TearSearch& search, std::uint64_t length, std::uint64_t from) {
  search = TearSearch{};
  search.length = length;
  search.next = from;
  search.frontEnds[0] = search.frontEnds[1] = from;
  search.frontEnd = from;
}

void SearchForTear(TearSearch& search, const std::uint8_t* bytes, std::size_t size,
                   std::uint64_t offset) {
  if (offset + size > search.length) size = static_cast<std::size_t>(search.length - offset);
  if (size < kCallerRecordBytes || offset + size - kCallerRecordBytes < search.next) return;
  const std::uint64_t last = offset + size - kCallerRecordBytes;  // the last start that fits
  const std::uint64_t backPhase = search.length % kCallerRecordBytes;
  // The records aligned to the start, each whole one counted.
  for (std::uint64_t at =
           (search.next + kCallerRecordBytes - 1) / kCallerRecordBytes * kCallerRecordBytes;
       at <= last; at += kCallerRecordBytes) {
    ++search.wholeRecords;
    if (!CallerRecordPossible(*reinterpret_cast<const CallerRecord*>(bytes + (at - offset)))) {
      ++search.impossibleRecords;
    }
  }
  // A shaped record wherever one starts, in file order: found by its log-on time's length byte.
  for (std::uint64_t at = search.next; at <= last; ++at) {
    const std::uint8_t* from = bytes + (at - offset) + kCallerLogOnOffset;
    const void* found = std::memchr(from, 5, static_cast<std::size_t>(last - at + 1));
    if (found == nullptr) break;
    at += static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(found) - from);
    const std::uint8_t* record = bytes + (at - offset);
    if (!CallerRecordShaped(record)) continue;
    const std::uint64_t phase = at % kCallerRecordBytes;
    if (phase == 0) {
      if (!search.otherSeen) {
        search.frontEnds[1] = search.frontEnds[0];
        search.frontEnds[0] = at + kCallerRecordBytes;
      }
    } else if (!search.otherSeen) {
      // The start's alignment holds up to the last of its records that ends before this one.
      search.otherSeen = true;
      search.frontEnd = search.frontEnds[0] <= at ? search.frontEnds[0] : search.frontEnds[1];
    }
    // Records are looked at by their starts: one of the end's alignment after one of another
    // begins after it, overlapping or not.
    if (phase != backPhase) {
      search.backFound = false;
    } else if (!search.backFound) {
      search.backFound = true;
      search.backStart = at;
    }
  }
  search.next = last + 1;
}

Tear TearFound(const TearSearch& search) {
  Tear tear;
  if (!search.otherSeen) return tear;
  const std::uint64_t back = search.backFound ? search.backStart : search.length;
  tear.found = true;
  tear.offset = search.frontEnd;
  tear.bytes = back - search.frontEnd;
  return tear;
}

bool NotCallerRecords(std::uint64_t wholeRecords, std::uint64_t impossibleRecords) {
  return wholeRecords >= 8 && impossibleRecords * 4 >= wholeRecords * 3;
}

bool AnyLeftOut(const CallerFileDamage& damage) {
  return damage.impossibleRecords > 0 || damage.partialBytes > 0 || damage.tear.found ||
         damage.stillChanging || damage.notCallerRecords || damage.fragmentBytes > 0;
}

void ResetCallerFile(CallerFile& file) {
  file.path.clear();
  file.handle = pc::kNoFile;
  file.length = 0;
  file.position = 0;
  file.readStart = 0;
  file.readEnd = 0;
  file.begun = false;
  file.settled = false;
  file.stoodAs = pc::FileStamp{};
  file.readFrom = pc::FileStamp{};
  file.waitedMs = 0;
  file.awaitRest = false;
  file.taken = 0;
  file.fromEnd = false;
  file.backEnd = 0;
  file.partFrom = 0;
  file.endAlignedFrom = 0;
  file.damage = CallerFileDamage{};
}

void OpenCallerFile(CallerFile& file, std::string_view path) {
  ResetCallerFile(file);
  file.path = path;
  OpenHandle(file);
}

CallerRecords TakeCallerRecordsBack(CallerFile& file) {
  if (!file.begun) BeginReadFromEnd(file);
  for (;;) {
    const Tear& tear = file.damage.tear;
    // Where the records of the stretch the next block lies in begin.
    std::uint64_t low = 0;
    if (tear.found && file.backEnd > tear.offset) {
      // After the tear, aligned to the end; past it, the records before it, aligned to the start.
      low = tear.offset + tear.bytes;
      if (file.backEnd <= low) {
        file.backEnd = tear.offset;
        continue;
      }
    } else if (file.endAlignedFrom != 0) {
      low = file.endAlignedFrom + (file.backEnd - file.endAlignedFrom) % kCallerRecordBytes;
      if (file.backEnd - low < kCallerRecordBytes) {
        // The records known lie behind: twice the part looked through, and again.
        const std::uint64_t part = 2 * (file.length - file.partFrom);
        SurveyPart(file, part < file.length ? file.length - part : 0);
        continue;
      }
    }
    std::uint64_t count = (file.backEnd - low) / kCallerRecordBytes;
    if (count == 0) return {};
    if (count > kCallerReadBufferRecords) count = kCallerReadBufferRecords;
    const std::uint64_t from = file.backEnd - count * kCallerRecordBytes;
    const std::size_t got = ReadAt(file, from, reinterpret_cast<std::uint8_t*>(file.readBuffer),
                                   static_cast<std::size_t>(count * kCallerRecordBytes));
    // A file shorter by now gives the records it still holds; the check after the read sees it.
    file.backEnd = from;
    return {.first = file.readBuffer, .count = got / kCallerRecordBytes, .offset = from};
  }
}

void ReadCallerFileFrom(CallerFile& file, std::uint64_t offset) {
  file.readStart = 0;
  file.readEnd = 0;
  file.taken = 0;
  if (offset == 0) {
    // The whole file after all: read as a forward read reads it, surveyed whole where needed.
    file.fromEnd = false;
    file.damage.tear = Tear{};
    file.awaitRest = true;
    file.position = 0;
    if (std::uint16_t error = pc::FileSeek(file.handle, 0)) {
      pc::RunError(error, "ReadNextCaller", file.path);
    }
    if (file.length % kCallerRecordBytes != 0) SurveyCallerFile(file);
    return;
  }
  if (std::uint16_t error = pc::FileSeek(file.handle, offset)) {
    pc::RunError(error, "ReadNextCaller", file.path);
  }
  file.position = offset;
  if (file.endAlignedFrom != 0) {
    file.damage.fragmentBytes = file.length % kCallerRecordBytes;
    file.damage.fragmentBefore = offset;
  }
}

CallerRecords TakeCallerRecords(CallerFile& file, std::size_t most) {
  if (!file.begun) BeginRead(file);
  if (file.damage.notCallerRecords) return {};
  const Tear& tear = file.damage.tear;
  if (tear.found && file.position == tear.offset) SkipTear(file);
  // The records before a tear end at it; those after it at the file's end.
  const std::uint64_t end = tear.found && file.position < tear.offset ? tear.offset : file.length;
  if (file.position >= end || !BufferRecord(file)) {
    EndOfRecords(file);
    return {};
  }
  // Every whole record buffered, up to the end: a record that starts before it is the
  // file's, as a single read took it.
  std::uint64_t inLength = (end - file.position + kCallerRecordBytes - 1) / kCallerRecordBytes;
  std::size_t count = (file.readEnd - file.readStart) / kCallerRecordBytes;
  if (count > inLength) count = static_cast<std::size_t>(inLength);
  if (count > most) count = most;
  const CallerRecords records = {.first = file.readBuffer + file.readStart / kCallerRecordBytes,
                                 .count = count,
                                 .offset = file.position};
  file.readStart += count * kCallerRecordBytes;
  file.position += count * kCallerRecordBytes;
  file.taken += count;
  return records;
}

void LeaveOutImpossibleRecord(CallerFile& file, std::uint64_t offset) {
  if (file.damage.impossibleRecords++ == 0) file.damage.firstImpossibleOffset = offset;
}

bool ReadNextCaller(CallerFile& file, CallerRecord& record) {
  for (CallerRecords one; (one = TakeCallerRecords(file, 1)).count != 0;) {
    if (CallerRecordPossible(*one.first)) {
      record = *one.first;
      return true;
    }
    LeaveOutImpossibleRecord(file, one.offset);
  }
  return false;
}

bool ReadCallerFileAgain(CallerFile& file) {
  if (!file.begun) return false;
  pc::FileStamp now = StampOf(file);
  if (now == file.readFrom) return false;
  // It changed while it was read: watched standing still from now, whatever its time of
  // change says (a truncated file's new size may show before its new time).
  if (!AwaitStillFile(file, now, 0)) {
    file.damage.stillChanging = true;
    return false;
  }
  ReopenCallerFile(file);
  file.taken = 0;
  file.damage = CallerFileDamage{};
  // Begun again by the next take, forward or from the end, with no wait: it stands still.
  file.begun = false;
  file.settled = true;
  file.stoodAs = now;
  file.fromEnd = false;
  return true;
}
