// The bulletin's choice of rows and lines in one place: names left out, the last N callers kept
// in a ring while the file is read, the title row, and the loop that feeds every output.
#include "generator/bulletin_choice.h"

#include <array>

#include "generator/report_writer.h"
#include "generator/text_ops.h"

namespace {

constexpr std::string_view kProgramTitle =
    "                 Morvex Software Quorlister Generator v";
constexpr std::string_view kNarrowProgramTitle = "Morvex Quorlister Generator v";

// Letters in one case: ASCII, and the code page's letters that have both cases in it (Ç ü é ä
// å æ ö ñ and their capitals). The code page's other accented letters have no capital in it,
// and its Greek letters serve as mathematical signs: they stay as they are.
constexpr std::array<std::uint8_t, 256> kFolded = [] {
  std::array<std::uint8_t, 256> folded{};
  for (int c = 0; c < 256; ++c) folded[c] = static_cast<std::uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) folded[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  constexpr std::uint8_t kPairs[][2] = {{0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E},
                                        {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};
  for (const auto& pair : kPairs) folded[pair[0]] = pair[1];
  return folded;
}();

bool HasKey(std::string_view stored, const NameKey& key) {
  stored = WithoutSurroundingSpaces(stored);
  if (stored.size() != key.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (kFolded[static_cast<std::uint8_t>(stored[i])] != static_cast<std::uint8_t>(key[i])) {
      return false;
    }
  }
  return true;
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

bool MakeNameKey(std::string_view text, NameKey& key) {
  text = WithoutSurroundingSpaces(text);
  if (text.empty() || text.size() > NameKey::capacity()) return false;
  key.clear();
  for (char c : text) key.Append(static_cast<char>(kFolded[static_cast<std::uint8_t>(c)]));
  return true;
}

bool IsExcluded(const CallerRecord& record, const BulletinChoice& choice) {
  std::string_view name = CallerName(record), handle = CallerHandle(record);
  for (int i = 0; i < choice.excludedCount; ++i) {
    if (HasKey(name, choice.excluded[i]) || HasKey(handle, choice.excluded[i])) return true;
  }
  return false;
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
         choice.screenRows != 0 || choice.form.narrow || choice.form.handles;
}

namespace {

// The most callers a choice with `last` or `screenRows` lists: `last`, and no more than a
// screen of `screenRows` can hold with no count line at all.
std::size_t MostListed(const BulletinChoice& choice) {
  std::size_t most = choice.last;
  if (choice.screenRows != 0) {
    const SpeedTally none{};
    const std::size_t bare = AnsiReportLineEnds({.tally = &none}, choice.form, 0);
    const std::size_t lines = choice.screenRows - 1u;
    const std::size_t room = lines > bare ? lines - bare : 0;
    if (most == 0 || room < most) most = room;
  }
  return most;
}

// How many of the `kept` newest records (the ring's, the newest just before `next`) fit a
// screen of choice.screenRows: each one more adds its row and perhaps a count line, so the
// first that passes the screen ends the count. `every` is a tally to use, all zero.
std::size_t RowsThatFit(const BulletinChoice& choice, std::size_t next, std::size_t slots,
                        std::size_t kept, EverySpeedTally* every) {
  SpeedTally tally{};
  const BulletinStatistics statistics = {.tally = &tally, .everySpeed = every};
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
                                       SpeedTally& tally, RowSink* const* sinks, int sinkCount) {
  EverySpeedTally* every = nullptr;
  if (choice.everySpeed) {
    every = &chosenRows.every;
    *every = EverySpeedTally{};
  }
  const BulletinStatistics statistics = {.tally = &tally, .everySpeed = every};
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
  auto shown = [&](const CallerRecord& record) {
    return CallerSpeed(record) != 0 && !CallerHidden(record) && !IsExcluded(record, choice);
  };

  if (choice.last == 0 && choice.screenRows == 0) {
    CallerRecord record;
    while (ReadNextCaller(file, record)) {
      if (shown(record)) list(record);
    }
    return statistics;
  }
  // Each record is read straight into the slot after the newest kept one, which the ring moves
  // past only for a listed record; the last N listed are the N slots before it, and the slot
  // it moved to holds the one that just fell out of them.
  const std::size_t most = MostListed(choice);
  const std::size_t slots = most + 1;
  std::size_t next = 0;
  std::uint64_t listed = 0;
  while (ReadNextCaller(file, chosenRows.kept[next])) {
    if (!shown(chosenRows.kept[next])) continue;
    ++listed;
    if (++next == slots) next = 0;
    if (listed > most) unlisted(chosenRows.kept[next]);
  }
  std::size_t kept = listed < most ? static_cast<std::size_t>(listed) : most;
  std::size_t fit = kept;
  if (choice.screenRows != 0) fit = RowsThatFit(choice, next, slots, kept, every);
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
