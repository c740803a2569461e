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

std::uint32_t BucketOf(std::string_view key) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (char c : key) hash = (hash ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return hash & (kMergeBuckets - 1);
}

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
