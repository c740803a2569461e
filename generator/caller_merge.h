// One row for a caller who called again soon: a caller's records whose log-on lies at most some
// minutes after that caller's previous log-off become one row, with the first log-on and the
// newest record's log-off, line, speed and location, in the newest record's place. A step of its
// own: it takes listed records in file order from whichever reader, and gives the rows in file
// order of their newest records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "generator/caller_file.h"

constexpr std::uint16_t kMaxMergeMinutes = 1440;  // a day
// A caller's previous row is looked for among this many rows before: more than any board has
// in a day, and the most a run holds back before it hands a row on.
constexpr std::size_t kMergeWindowRows = 32767;

// A new merge for the run: no row held.
void BeginCallerMerge(std::uint16_t minutes);
// The next listed record. A row the window no longer holds, the oldest, is put in `row`: true
// then. A record merged into its caller's row gives that row the record's place.
bool MergeCaller(const CallerRecord& record, CallerRecord& row);
// After the last record: the rows still held, oldest first, one a call; false when none is left.
bool TakeMergedRow(CallerRecord& row);

// The same rows told from the file's end, for a run that lists only the newest `most` of them:
// the listed records are given newest first, and each is told whether the newest `most` rows
// lie whole (every record of theirs) from it on, as the merge above makes them from the
// records read forward from there.
void BeginMergeBack(std::uint16_t minutes, std::size_t most);
// Enough once they do; FromStart where it cannot be told from the end without holding more
// callers than it can, where rows far apart could merge or not after how many rows lie between,
// or where rows still open lie four windows back (then the whole file is read).
TailVerdict MergeBack(const CallerRecord& record);
