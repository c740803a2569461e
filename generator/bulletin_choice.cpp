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

bool ChoosesRows(const BulletinChoice& choice) {
  return choice.last != 0 || choice.excludedCount != 0 || choice.everySpeed ||
         choice.screenRows != 0 || choice.form.narrow || choice.form.handles ||
         choice.labels.count != 0 || choice.mergeMinutes != 0;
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

}  // namespace

BulletinStatistics RunChosenCallerLoop(CallerFile& file, const BulletinChoice& choice,
                                       SpeedTally& tally, RowSink* const* sinks, int sinkCount,
                                       const BoardStats* board) {
  EverySpeedTally* every = nullptr;
  if (choice.everySpeed || choice.labels.count != 0) {
    every = &chosenRows.every;
    *every = EverySpeedTally{};
  }
  const BulletinStatistics statistics = StatisticsOf(choice, tally, every, board);
  auto list = [&](const CallerRecord& record) {
    std::uint16_t speed = CallerSpeed(record);
    AddCaller(tally, speed);
    if (every != nullptr) AddEverySpeed(*every, speed);
    for (int i = 0; i < sinkCount; ++i) sinks[i]->Row(record);
  };
  auto unlisted = [&](const CallerRecord& record) {
    if (!choice.jsonEveryCaller) return;
    for (int i = 0; i < sinkCount; ++i) sinks[i]->UnlistedRow(record);
  };
  const bool excludes = choice.excludedCount != 0;
  auto shown = [&](const CallerRecord& record) {
    return CallerSpeed(record) != 0 && !CallerHidden(record) &&
           !(excludes && IsExcluded(record, choice));
  };
  // With --merge-within, rows come out of the merge step, in file order, each as one record.
  const bool merged = choice.mergeMinutes != 0;
  if (merged) BeginCallerMerge(choice.mergeMinutes);

  if (choice.last == 0 && choice.screenRows == 0) {
    CallerRecord row;
    ForEachCaller(file, [&](const CallerRecord& record) {
      if (!shown(record)) return;
      if (!merged) {
        list(record);
      } else if (MergeCaller(record, row)) {
        list(row);
      }
    });
    while (merged && TakeMergedRow(row)) list(row);
    return statistics;
  }
  // Each row goes into the slot after the newest kept one, which the ring moves past only for a
  // listed row; the last N listed are the N slots before it, and the slot it moved to holds the
  // one that just fell out of them.
  const std::size_t most = MostListed(choice, board);
  // Only the newest rows are listed: the file is read from its end as far back as they lie,
  // and forward from there. Not for a JSON that tells every caller.
  if (!choice.jsonEveryCaller) {
    if (merged) {
      BeginMergeBack(choice.mergeMinutes, most);
      ReadCallerFileFromEnd(file, [&](const CallerRecord& record) {
        return shown(record) ? MergeBack(record) : TailVerdict::More;
      });
    } else {
      std::size_t newest = 0;
      ReadCallerFileFromEnd(file, [&](const CallerRecord& record) {
        if (shown(record) && ++newest >= most) return TailVerdict::Enough;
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
    if (listed > most) unlisted(chosenRows.kept[next]);
  };
  if (merged) {
    ForEachCaller(file, [&](const CallerRecord& record) {
      if (shown(record) && MergeCaller(record, chosenRows.kept[next])) keep();
    });
    while (TakeMergedRow(chosenRows.kept[next])) keep();
  } else {
    ForEachCaller(file, [&](const CallerRecord& record) {
      if (!shown(record)) return;
      chosenRows.kept[next] = record;
      keep();
    });
  }
  std::size_t kept = listed < most ? static_cast<std::size_t>(listed) : most;
  std::size_t fit = kept;
  if (choice.screenRows != 0) fit = RowsThatFit(choice, next, slots, kept, every, board);
  for (std::size_t i = (next + slots - kept) % slots; kept > 0; --kept) {
    if (kept > fit) {
      unlisted(chosenRows.kept[i]);
    } else {
      list(chosenRows.kept[i]);
    }
    if (++i == slots) i = 0;
  }
  return statistics;
}
