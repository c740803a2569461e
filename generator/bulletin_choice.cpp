// The bulletin's choice of rows and lines in one place: names left out, the last N callers kept
// in a ring while the file is read, the title row, and the loop that feeds every output.
#include "generator/bulletin_choice.h"

#include "generator/caller_merge.h"
#include "generator/text_ops.h"

namespace {

constexpr std::string_view kProgramTitle =
    "                 Morvex Software Quorlister Generator v";

// The name or the handle has a key left out. Inline: --exclude asks it of every record.
[[gnu::always_inline]] inline bool HasAnyKey(std::string_view name, std::string_view handle,
                                             const BulletinChoice& choice) {
  for (int i = 0; i < choice.excludedCount; ++i) {
    if (HasNameKey(name, choice.excluded[i]) || HasNameKey(handle, choice.excluded[i])) return true;
  }
  return false;
}

// The records --last keeps: a ring of the last ones listed, filled as the file is read, with
// one slot more for the record being read; the count of every speed, and each label's, taken
// from it. All are set up by the loop that uses them: nothing to put back.
struct ChosenRowsState {
  CallerRecord kept[kMaxLastCallers + 1];
  EverySpeedTally every;
  std::uint32_t labelCounts[kMaxSpeedLabels];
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
  if (!choice.titleGiven) {
    row = kProgramTitle;
    row += version;
    return row;
  }
  // The title reaches callers' terminals as the caller texts do: no control byte in it.
  String blanked;
  for (char c : choice.title.view()) blanked += static_cast<std::uint8_t>(c) < 0x20 ? ' ' : c;
  std::string_view title = WithoutSurroundingSpaces(blanked);
  if (title.size() > kTitleRowWidth) title = title.substr(0, kTitleRowWidth);
  for (std::size_t i = 0; i < (kTitleRowWidth - title.size()) / 2; ++i) row.Append(' ');
  row += title;
  return row;
}

bool ChoosesRows(const BulletinChoice& choice) {
  return choice.last != 0 || choice.excludedCount != 0 || choice.everySpeed ||
         choice.labels.count != 0 || choice.mergeMinutes != 0;
}

BulletinStatistics RunChosenCallerLoop(CallerFile& file, const BulletinChoice& choice,
                                       SpeedTally& tally, RowSink* const* sinks, int sinkCount) {
  // Every speed is counted for --all-speeds, and for the labels, whose counts come from it.
  EverySpeedTally* every = nullptr;
  if (choice.everySpeed || choice.labels.count != 0) {
    every = &chosenRows.every;
    *every = EverySpeedTally{};
  }
  BulletinStatistics statistics = {.tally = &tally,
                                   .everySpeed = choice.everySpeed ? every : nullptr};
  auto list = [&](const CallerRecord& record) {
    std::uint16_t speed = CallerSpeed(record);
    AddCaller(tally, speed);
    if (every != nullptr) ++every->counts[speed];
    for (int i = 0; i < sinkCount; ++i) sinks[i]->Row(record);
  };
  auto shown = [&](const CallerRecord& record) {
    return CallerSpeed(record) != 0 && !CallerHidden(record) && !IsExcluded(record, choice);
  };
  // With `last`, each row goes to the slot after the newest kept one, which the ring moves past
  // only for a listed row; the last N listed are the N slots before it.
  const std::size_t slots = std::size_t{choice.last} + 1;
  std::size_t next = 0;
  std::uint64_t listed = 0;
  auto keep = [&] {
    ++listed;
    if (++next == slots) next = 0;
  };
  // A row out of the merge step (in file order, as one record): listed, or kept for `last`.
  auto take = [&](const CallerRecord& row) {
    if (choice.last == 0) {
      list(row);
      return;
    }
    chosenRows.kept[next] = row;
    keep();
  };

  if (choice.mergeMinutes != 0) {
    BeginCallerMerge(choice.mergeMinutes);
    CallerRecord record, row;
    while (ReadNextCaller(file, record)) {
      if (shown(record) && MergeCaller(record, row)) take(row);
    }
    while (TakeMergedRow(row)) take(row);
  } else if (choice.last != 0) {
    // Each record is read straight into the ring's next slot.
    while (ReadNextCaller(file, chosenRows.kept[next])) {
      if (shown(chosenRows.kept[next])) keep();
    }
  } else {
    CallerRecord record;
    while (ReadNextCaller(file, record)) {
      if (shown(record)) list(record);
    }
  }
  if (choice.last != 0) {
    std::size_t kept = listed < choice.last ? static_cast<std::size_t>(listed) : choice.last;
    for (std::size_t i = (next + slots - kept) % slots; kept > 0; --kept) {
      list(chosenRows.kept[i]);
      if (++i == slots) i = 0;
    }
  }
  if (choice.labels.count != 0) {
    for (int i = 0; i < choice.labels.count; ++i) {
      chosenRows.labelCounts[i] = every->counts[choice.labels.labels[i].speed];
    }
    statistics.labels = &choice.labels;
    statistics.labelCounts = chosenRows.labelCounts;
  }
  return statistics;
}
