// The bulletin's choice of rows and lines in one place: names left out, the last N callers kept
// in a ring while the file is read, the title row, and the loop that feeds every output.
#include "generator/bulletin_choice.h"

#include "generator/caller_merge.h"
#include "generator/report_writer.h"
#include "generator/text_ops.h"

namespace {

constexpr std::string_view kProgramTitle =
    "                 Morvex Software Quorlister Generator v";
constexpr std::string_view kNarrowProgramTitle = "Morvex Quorlister Generator v";

// The name or the handle has a key left out. Inline: --exclude asks it of every record.
[[gnu::always_inline]] inline bool HasAnyKey(std::string_view name, std::string_view handle,
                                             const BulletinChoice& choice) {
  for (int i = 0; i < choice.excludedCount; ++i) {
    if (HasNameKey(name, choice.excluded[i]) || HasNameKey(handle, choice.excluded[i])) return true;
  }
  return false;
}

// The records --last keeps: a ring of the last ones listed, filled as the file is read, with
// one slot more for the record being read; and the count of every speed. Both are set up by
// the loop that uses them: nothing to put back.
struct ChosenRowsState {
  CallerRecord kept[kMaxLastCallers + 1];
  EverySpeedTally every;
};
ChosenRowsState chosenRows;

}  // namespace

bool IsExcludedName(std::string_view name, std::string_view handle, const BulletinChoice& choice) {
  return HasAnyKey(name, handle, choice);
}

bool IsExcluded(const CallerRecord& record, const BulletinChoice& choice) {
  return HasAnyKey(CallerName(record), CallerHandle(record), choice);
}

Text<kTitleRowWidth> TitleRow(const BulletinChoice& choice, std::string_view version) {
  Text<kTitleRowWidth> row;
  if (!choice.titleGiven && !choice.form.narrow) {
    row = kProgramTitle;
    row += version;
    return row;
  }
  // The title reaches callers' terminals as the caller texts do: no control byte in it.
  String blanked;
  if (choice.titleGiven) {
    for (char c : choice.title.view()) blanked += static_cast<std::uint8_t>(c) < 0x20 ? ' ' : c;
  } else {
    blanked = kNarrowProgramTitle;
    blanked += version;
  }
  const std::size_t width = RuleLength(choice.form);
  std::string_view title = WithoutSurroundingSpaces(blanked);
  if (title.size() > width) title = title.substr(0, width);
  for (std::size_t i = 0; i < (width - title.size()) / 2; ++i) row.Append(' ');
  row += title;
  return row;
}

namespace {

// The most callers a choice with `last` or `screenRows` lists: `last`, and no more than a
// screen of `screenRows` can hold with no count line at all (the board's blocks included).
std::size_t MostListed(const BulletinChoice& choice, const BoardStats* board) {
  std::size_t most = choice.last;
  if (choice.screenRows != 0) {
    const SpeedTally none{};
    const std::size_t bare = AnsiReportLineEnds({.tally = &none, .board = board}, choice.form, 0);
    const std::size_t lines = choice.screenRows - 1u;
    const std::size_t room = lines > bare ? lines - bare : 0;
    if (most == 0 || room < most) most = room;
  }
  return most;
}

// What the statistics are written from: the tally, every speed's count (`every`, given for
// --all-speeds and for the labels, whose lines count from it) and the board's blocks.
BulletinStatistics StatisticsOf(const BulletinChoice& choice, const SpeedTally& tally,
                                const EverySpeedTally* every, const BoardStats* board) {
  BulletinStatistics statistics = {
      .tally = &tally, .everySpeed = choice.everySpeed ? every : nullptr, .board = board};
  if (choice.labels.count != 0) {
    statistics.labels = &choice.labels;
    statistics.counted = every;
  }
  return statistics;
}

// How many of the `kept` newest records (the ring's, the newest just before `next`) fit a
// screen of choice.screenRows: each one more adds its row and perhaps a count line, so the
// first that passes the screen ends the count. `every` is a tally to use, all zero.
std::size_t RowsThatFit(const BulletinChoice& choice, std::size_t next, std::size_t slots,
                        std::size_t kept, EverySpeedTally* every, const BoardStats* board) {
  SpeedTally tally{};
  const BulletinStatistics statistics = StatisticsOf(choice, tally, every, board);
  std::size_t fit = 0;
  for (std::size_t i = next; fit < kept; ++fit) {
    i = (i == 0 ? slots : i) - 1;
    const std::uint16_t speed = CallerSpeed(chosenRows.kept[i]);
    AddCaller(tally, speed);
    if (every != nullptr) AddEverySpeed(*every, speed);
    if (AnsiReportLineEnds(statistics, choice.form, fit + 1) > choice.screenRows - 1u) break;
  }
  if (every != nullptr) *every = EverySpeedTally{};
  return fit;
}

// The speed of a record the bulletin may list, else 0: a caller with a speed, not hidden, and,
// `kExcludes`, with no name the choice leaves out.
template <bool kExcludes>
[[gnu::always_inline]] inline std::uint16_t EligibleSpeed(const CallerRecord& record,
                                                          const BulletinChoice& choice) {
  const std::uint16_t speed = CallerSpeed(record);
  if (speed == 0 || CallerHidden(record)) return 0;
  if constexpr (kExcludes) {
    if (IsExcluded(record, choice)) return 0;
  }
  return speed;
}

// A listed row: counted (every speed apart too, `kEvery`) and handed to the rows.
template <bool kEvery, typename Rows>
[[gnu::always_inline]] inline void ListRow(Rows& rows, LoopTally& counts, EverySpeedTally* every,
                                           const CallerRecord& record, std::uint16_t speed) {
  CountCaller(counts, speed);
  if constexpr (kEvery) AddEverySpeed(*every, speed);
  rows.Row(record);
}

// Every record the choice lets the bulletin list, in file order, straight to the rows: the
// bulletin as always is this with the reports' rows and neither test. `rows` is a value here,
// so that its cursor stays in registers through the whole file.
template <bool kExcludes, bool kEvery, typename Rows>
Rows ListInFileOrder(CallerFile& file, const BulletinChoice& choice, Rows rows, LoopTally& counts,
                     EverySpeedTally* every) {
  ForEachCaller(
      file, [&](const CallerRecord& record) __attribute__((always_inline)) {
        const std::uint16_t speed = EligibleSpeed<kExcludes>(record, choice);
        if (speed != 0) ListRow<kEvery>(rows, counts, every, record, speed);
      });
  return rows;
}

// The same with the choice's tests made for it once.
template <typename Rows>
Rows ListInFileOrder(CallerFile& file, const BulletinChoice& choice, const Rows& rows,
                     LoopTally& counts, EverySpeedTally* every) {
  const bool excludes = choice.excludedCount != 0;
  if (every == nullptr) {
    return excludes ? ListInFileOrder<true, false>(file, choice, rows, counts, every)
                    : ListInFileOrder<false, false>(file, choice, rows, counts, every);
  }
  return excludes ? ListInFileOrder<true, true>(file, choice, rows, counts, every)
                  : ListInFileOrder<false, true>(file, choice, rows, counts, every);
}

// The rows merged or kept for the newest, their tests made for each row: the loop's state
// but for the file.
template <typename Rows>
struct Listing {
  Rows& rows;
  const BulletinChoice& choice;
  EverySpeedTally* every;
  LoopTally counts;
  bool Eligible(const CallerRecord& record) const {
    return (choice.excludedCount != 0 ? EligibleSpeed<true>(record, choice)
                                      : EligibleSpeed<false>(record, choice)) != 0;
  }
  void List(const CallerRecord& record) {
    const std::uint16_t speed = CallerSpeed(record);
    if (every != nullptr) {
      ListRow<true>(rows, counts, every, record, speed);
    } else {
      ListRow<false>(rows, counts, every, record, speed);
    }
  }
  void Unlisted(const CallerRecord& record) {
    if (choice.jsonEveryCaller) rows.UnlistedRow(record);
  }
};

// Every caller's rows merged (--merge-within), in file order.
template <typename Rows>
void ListMerged(CallerFile& file, Listing<Rows>& listing) {
  BeginCallerMerge(listing.choice.mergeMinutes);
  CallerRecord row;
  ForEachCaller(file, [&](const CallerRecord& record) {
    if (listing.Eligible(record) && MergeCaller(record, row)) listing.List(row);
  });
  while (TakeMergedRow(row)) listing.List(row);
}

// Only the newest rows are listed (--last, --rows): the file is read from its end as far back
// as they lie, and forward from there (not for a JSON that tells every caller, which reads it
// whole). Each row goes into the slot after the newest kept one, which the ring moves past only
// for a listed row; the last N listed are the N slots before it, and the slot it moved to holds
// the one that just fell out of them.
template <typename Rows>
void ListNewest(CallerFile& file, Listing<Rows>& listing, const BoardStats* board) {
  const BulletinChoice& choice = listing.choice;
  const bool merged = choice.mergeMinutes != 0;
  if (merged) BeginCallerMerge(choice.mergeMinutes);
  const std::size_t most = MostListed(choice, board);
  if (!choice.jsonEveryCaller) {
    if (merged) {
      BeginMergeBack(choice.mergeMinutes, most);
      ReadCallerFileFromEnd(file, [&](const CallerRecord& record) {
        return listing.Eligible(record) ? MergeBack(record) : TailVerdict::More;
      });
    } else {
      std::size_t newest = 0;
      ReadCallerFileFromEnd(file, [&](const CallerRecord& record) {
        if (listing.Eligible(record) && ++newest >= most) return TailVerdict::Enough;
        return TailVerdict::More;
      });
    }
  }
  const std::size_t slots = most + 1;
  std::size_t next = 0;
  std::uint64_t listed = 0;
  auto keep = [&] {
    ++listed;
    if (++next == slots) next = 0;
    if (listed > most) listing.Unlisted(chosenRows.kept[next]);
  };
  if (merged) {
    ForEachCaller(file, [&](const CallerRecord& record) {
      if (listing.Eligible(record) && MergeCaller(record, chosenRows.kept[next])) keep();
    });
    while (TakeMergedRow(chosenRows.kept[next])) keep();
  } else {
    ForEachCaller(file, [&](const CallerRecord& record) {
      if (!listing.Eligible(record)) return;
      chosenRows.kept[next] = record;
      keep();
    });
  }
  std::size_t kept = listed < most ? static_cast<std::size_t>(listed) : most;
  std::size_t fit = kept;
  if (choice.screenRows != 0) fit = RowsThatFit(choice, next, slots, kept, listing.every, board);
  for (std::size_t i = (next + slots - kept) % slots; kept > 0; --kept) {
    if (kept > fit) {
      listing.Unlisted(chosenRows.kept[i]);
    } else {
      listing.List(chosenRows.kept[i]);
    }
    if (++i == slots) i = 0;
  }
}

}  // namespace

template <typename Rows>
BulletinStatistics ListCallers(CallerFile& file, const BulletinChoice& choice, SpeedTally& tally,
                               Rows& rows, const BoardStats* board) {
  EverySpeedTally* every = nullptr;
  if (choice.everySpeed || choice.labels.count != 0) {
    every = &chosenRows.every;
    *every = EverySpeedTally{};
  }
  const BulletinStatistics statistics = StatisticsOf(choice, tally, every, board);
  if (choice.last == 0 && choice.screenRows == 0 && choice.mergeMinutes == 0) {
    LoopTally counts;
    rows = ListInFileOrder(file, choice, rows, counts, every);
    AddLoopTally(tally, counts);
    return statistics;
  }
  Listing<Rows> listing{rows, choice, every, {}};
  if (choice.last != 0 || choice.screenRows != 0) {
    ListNewest(file, listing, board);
  } else {
    ListMerged(file, listing);
  }
  AddLoopTally(tally, listing.counts);
  return statistics;
}

// The two kinds of rows the loop is made for: the reports' own, and any outputs in turn.
template BulletinStatistics ListCallers(CallerFile&, const BulletinChoice&, SpeedTally&,
                                        ReportRows&, const BoardStats*);
template BulletinStatistics ListCallers(CallerFile&, const BulletinChoice&, SpeedTally&, RowSinks&,
                                        const BoardStats*);
