// The merge window: the rows not yet handed on, in the order of their newest records, and each
// caller's last row, found by name through a hash table, while it may still take a record.
#include "generator/caller_merge.h"

#include <cstring>

#include "generator/name_key.h"

namespace {

constexpr int kMinutesPerDay = 24 * 60;
constexpr std::size_t kMergeBuckets = 65536;  // a power of two, twice the window and more
constexpr std::int32_t kNone = -1;

// A name key as a slot holds it: plain bytes, so that the window needs no constructor and a run
// that merges nothing never touches its pages.
struct SlotKey {
  std::uint8_t length;
  char chars[NameKey::capacity()];
  bool operator==(const NameKey& key) const {
    return length == key.size() && std::memcmp(chars, key.chars, length) == 0;
  }
};

// A row held: the newest record with the first log-on put in, and its place in the order.
struct MergeSlot {
  CallerRecord row;
  SlotKey key;
  std::int32_t older, newer;  // the order of the rows; `older` links the free slots
  std::int32_t nextInBucket;  // the open rows of one bucket
  bool open;                  // the caller's last row, which a record may still join
};

// Set up by BeginCallerMerge; a run that merges nothing never touches its pages.
struct CallerMergeState {
  std::uint16_t minutes;
  std::int32_t oldest, newest;  // the rows held, by their newest records
  std::int32_t freeSlots;       // given back; then the slots never used, from `used` on
  std::int32_t used;
  std::size_t count;
  std::int32_t buckets[kMergeBuckets];
  MergeSlot slots[kMergeWindowRows];
};
CallerMergeState callerMerge;

std::uint32_t NameHash(std::string_view key) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : key) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash;
}
std::uint32_t BucketOf(std::string_view key) { return NameHash(key) & (kMergeBuckets - 1); }

std::int32_t FindOpen(const NameKey& key) {
  for (std::int32_t s = callerMerge.buckets[BucketOf(key)]; s != kNone;
       s = callerMerge.slots[s].nextInBucket) {
    if (callerMerge.slots[s].key == key) return s;
  }
  return kNone;
}

// The row can take no further record: its caller called again too late, or it leaves.
void Close(std::int32_t slot) {
  MergeSlot& s = callerMerge.slots[slot];
  if (!s.open) return;
  s.open = false;
  std::int32_t* link = &callerMerge.buckets[BucketOf(std::string_view(s.key.chars, s.key.length))];
  while (*link != slot) link = &callerMerge.slots[*link].nextInBucket;
  *link = s.nextInBucket;
}

void Unlink(std::int32_t slot) {
  MergeSlot& s = callerMerge.slots[slot];
  (s.older == kNone ? callerMerge.oldest : callerMerge.slots[s.older].newer) = s.newer;
  (s.newer == kNone ? callerMerge.newest : callerMerge.slots[s.newer].older) = s.older;
}

void LinkNewest(std::int32_t slot) {
  MergeSlot& s = callerMerge.slots[slot];
  s.older = callerMerge.newest;
  s.newer = kNone;
  (callerMerge.newest == kNone ? callerMerge.oldest : callerMerge.slots[callerMerge.newest].newer) =
      slot;
  callerMerge.newest = slot;
}

// The oldest row, handed on and its slot given back.
void TakeOldest(CallerRecord& row) {
  const std::int32_t slot = callerMerge.oldest;
  row = callerMerge.slots[slot].row;
  Close(slot);
  Unlink(slot);
  callerMerge.slots[slot].older = callerMerge.freeSlots;
  callerMerge.freeSlots = slot;
  --callerMerge.count;
}

std::int32_t NewSlot() {
  if (callerMerge.freeSlots == kNone) return callerMerge.used++;
  std::int32_t slot = callerMerge.freeSlots;
  callerMerge.freeSlots = callerMerge.slots[slot].older;
  return slot;
}

bool Digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// The minutes since midnight of an "HH:MM" time whose length byte is at `offset`, or -1 for
// any other text.
int ClockMinutes(const CallerRecord& record, std::size_t offset) {
  const std::uint8_t* t = record.bytes + offset;
  if (t[0] != 5 || !Digit(t[1]) || !Digit(t[2]) || t[3] != ':' || !Digit(t[4]) || !Digit(t[5])) {
    return -1;
  }
  int hours = (t[1] - '0') * 10 + (t[2] - '0');
  int minutes = (t[4] - '0') * 10 + (t[5] - '0');
  if (hours > 23 || minutes > 59) return -1;
  return hours * 60 + minutes;
}

// The minutes from one time of day to the next: an earlier one is the next day's.
int MinutesAfter(int earlier, int later) {
  return later >= earlier ? later - earlier : later + kMinutesPerDay - earlier;
}

}  // namespace

void BeginCallerMerge(std::uint16_t minutes) {
  callerMerge.minutes = minutes;
  callerMerge.oldest = callerMerge.newest = callerMerge.freeSlots = kNone;
  callerMerge.used = 0;
  callerMerge.count = 0;
  for (std::int32_t& bucket : callerMerge.buckets) bucket = kNone;
}

bool MergeCaller(const CallerRecord& record, CallerRecord& row) {
  NameKey key;
  const bool named = MakeNameKey(CallerName(record), key);
  const int logOn = ClockMinutes(record, kCallerLogOnOffset);
  // Only records whose both times are a time of day can be merged.
  const bool timed = logOn >= 0 && ClockMinutes(record, kCallerLogOffOffset) >= 0;
  const std::int32_t open = named ? FindOpen(key) : kNone;
  if (open != kNone) {
    MergeSlot& s = callerMerge.slots[open];
    const int logOff = ClockMinutes(s.row, kCallerLogOffOffset);
    if (timed && MinutesAfter(logOff, logOn) <= callerMerge.minutes) {
      // The newest record, with the row's first log-on, in the newest record's place.
      std::uint8_t firstLogOn[kCallerLogOffOffset - kCallerLogOnOffset];
      std::memcpy(firstLogOn, s.row.bytes + kCallerLogOnOffset, sizeof firstLogOn);
      s.row = record;
      std::memcpy(s.row.bytes + kCallerLogOnOffset, firstLogOn, sizeof firstLogOn);
      Unlink(open);
      LinkNewest(open);
      return false;
    }
    // A record can only join its caller's last row.
    Close(open);
  }
  bool handedOn = false;
  if (callerMerge.count == kMergeWindowRows) {
    TakeOldest(row);
    handedOn = true;
  }
  const std::int32_t slot = NewSlot();
  MergeSlot& s = callerMerge.slots[slot];
  s.row = record;
  s.open = named && timed;
  if (s.open) {
    s.key.length = static_cast<std::uint8_t>(key.size());
    std::memcpy(s.key.chars, key.chars, key.size());
    std::int32_t& bucket = callerMerge.buckets[BucketOf(key)];
    s.nextInBucket = bucket;
    bucket = slot;
  }
  LinkNewest(slot);
  ++callerMerge.count;
  return handedOn;
}

bool TakeMergedRow(CallerRecord& row) {
  if (callerMerge.count == 0) return false;
  TakeOldest(row);
  return true;
}

// ------------------------------------------------------------------ told from the end
// Read back, a record joins the row of its caller's next record when the merge would have put
// that one into its row: both times of day, the log-on at most the minutes after this one's
// log-off, and its row still in the window when the next came, which is so when fewer than
// kMergeWindowRows rows had records in between. A row is whole once its caller's record before
// it is seen not to join (or none can any more: the window's rows lie between). The rows are
// counted as their newest records are read, which is the order the merge hands them on in.

namespace {

constexpr std::size_t kBackSlots = std::size_t{1} << 16;  // a power of two
constexpr std::size_t kBackMostCallers = kBackSlots / 4 * 3;
constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
// Rows still open this far back (callers who call again within the minutes all the time) are
// no longer looked for from the end: reading forward from the start costs less than more of
// this.
constexpr std::uint32_t kBackMostRecords = 4 * kMergeWindowRows;

// A caller's record read back last so far, the oldest of theirs; a slot of another reading
// back (another generation) is free.
struct BackSlot {
  std::uint32_t generation;
  SlotKey key;
  std::uint32_t index;        // of the records read back, the newest 0
  std::uint32_t row;          // its row, counted from the newest, 0 first
  std::uint32_t rowsThrough;  // rows counted up to it, its own included
  std::int16_t logOn;         // minutes, or -1: no record before it can join it
};

// Set up by BeginMergeBack; a run that does not read back merged rows never touches its pages.
struct MergeBackState {
  std::uint32_t generation;  // of the slots in use; a new one frees them all at once
  std::uint16_t minutes;
  std::size_t most;
  std::uint32_t records;  // listed records read back
  std::uint32_t rows;
  std::size_t callers;
  std::size_t pending;  // of the newest `most` rows, those whose first record may lie further back
  std::int32_t pendingSlot[kMergeWindowRows];  // a pending row's caller; -1: whole
  BackSlot slots[kBackSlots];
};
MergeBackState mergeBack;

// The caller's slot, free or theirs; -1 when the table has no room for another caller.
std::int32_t BackSlotOf(const NameKey& key) {
  for (std::uint32_t slot = NameHash(key);; ++slot) {
    BackSlot& s = mergeBack.slots[slot & (kBackSlots - 1)];
    if (s.generation != mergeBack.generation) {
      if (mergeBack.callers == kBackMostCallers) return -1;
      ++mergeBack.callers;
      s.generation = mergeBack.generation;
      s.key.length = static_cast<std::uint8_t>(key.size());
      std::memcpy(s.key.chars, key.chars, key.size());
      s.index = kNoIndex;
      return static_cast<std::int32_t>(slot & (kBackSlots - 1));
    }
    if (s.key == key) return static_cast<std::int32_t>(slot & (kBackSlots - 1));
  }
}

void Whole(std::uint32_t row) {
  if (row < mergeBack.most && mergeBack.pendingSlot[row] >= 0) {
    mergeBack.pendingSlot[row] = -1;
    --mergeBack.pending;
  }
}

}  // namespace

void BeginMergeBack(std::uint16_t minutes, std::size_t most) {
  ++mergeBack.generation;  // from 1: the slots' zeros are no generation
  mergeBack.minutes = minutes;
  mergeBack.most = most < kMergeWindowRows ? most : kMergeWindowRows;
  mergeBack.records = 0;
  mergeBack.rows = 0;
  mergeBack.callers = 0;
  mergeBack.pending = 0;
}

TailVerdict MergeBack(const CallerRecord& record) {
  const std::uint32_t index = mergeBack.records++;
  if (index == kBackMostRecords) return TailVerdict::FromStart;
  NameKey key;
  const bool named = MakeNameKey(CallerName(record), key);
  const int logOn = ClockMinutes(record, kCallerLogOnOffset);
  const int logOff = ClockMinutes(record, kCallerLogOffOffset);
  const bool timed = logOn >= 0 && logOff >= 0;
  const std::int32_t slot = named ? BackSlotOf(key) : -1;
  if (named && slot < 0) return TailVerdict::FromStart;
  BackSlot* next =
      slot >= 0 && mergeBack.slots[slot].index != kNoIndex ? &mergeBack.slots[slot] : nullptr;
  bool joins = false;
  if (next != nullptr) {
    if (timed && next->logOn >= 0 && MinutesAfter(logOff, next->logOn) <= mergeBack.minutes) {
      // Rows with records in between: at least those whose newest lies there, at most one a
      // record.
      const std::uint32_t fewest = mergeBack.rows - next->rowsThrough;
      const std::uint32_t most = index - next->index - 1;
      if (most < kMergeWindowRows) {
        joins = true;
      } else if (fewest < kMergeWindowRows) {
        return TailVerdict::FromStart;
      }
    }
    if (!joins) Whole(next->row);
  }
  std::uint32_t row;
  if (joins) {
    row = next->row;
  } else {
    row = mergeBack.rows++;
    // A row whose record cannot be joined is whole at once.
    if (row < mergeBack.most && named && timed) {
      mergeBack.pendingSlot[row] = slot;
      ++mergeBack.pending;
    } else if (row < mergeBack.most) {
      mergeBack.pendingSlot[row] = -1;
    }
  }
  if (slot >= 0) {
    BackSlot& s = mergeBack.slots[slot];
    s.index = index;
    s.row = row;
    s.rowsThrough = mergeBack.rows;
    s.logOn = static_cast<std::int16_t>(timed ? logOn : -1);
  }
  // A pending row's first record lies further back only within the window: once that many
  // rows lie between, it is whole.
  if ((index & 1023) == 0) {
    for (std::uint32_t r = 0; r < mergeBack.most && r < mergeBack.rows; ++r) {
      const std::int32_t s = mergeBack.pendingSlot[r];
      if (s >= 0 && mergeBack.rows - mergeBack.slots[s].rowsThrough >= kMergeWindowRows) Whole(r);
    }
  }
  return mergeBack.rows >= mergeBack.most && mergeBack.pending == 0 ? TailVerdict::Enough
                                                                    : TailVerdict::More;
}
