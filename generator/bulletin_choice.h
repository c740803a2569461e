// What the bulletin shows, decided once before any output is written: which callers are listed
// (never a hidden one; no name left out; only the last N), which statistics lines, the title
// row and the ANSI report's framing; and the one loop over the records that hands those rows
// to every output.
#pragma once

#include <cstdint>
#include <string_view>

#include "generator/caller_file.h"
#include "generator/name_key.h"
#include "generator/row_sink.h"
#include "generator/speed_labels.h"
#include "generator/speed_tally.h"
#include "platform/text.h"

constexpr std::uint16_t kMaxLastCallers = 32767;
constexpr int kMaxExcludedNames = 64;
constexpr std::size_t kTitleRowWidth = 76;      // the rules' width
constexpr std::uint8_t kFewestScreenRows = 11;  // room for the bulletin without a caller
constexpr std::uint8_t kMostScreenRows = 200;

// The default shows what the bulletin always showed. A caller is eligible where the bulletin may
// list it: a record a BBS can have written, of a caller with a speed, not hidden, whose name
// and handle the choice does not leave out; it is listed where the choice lists it (the newest
// only, with `last` or `screenRows`), and shown as an output displays it.
struct BulletinChoice {
  std::uint16_t last = 0;  // only the last N listed callers, 1..kMaxLastCallers; 0 lists all
  // Only the newest callers whose bulletin fits a screen of this many rows with the prompt
  // below it, kFewestScreenRows..kMostScreenRows; 0: no such limit. With `last` the fewer win.
  std::uint8_t screenRows = 0;
  RowForm form;  // 40 columns, handles
  int excludedCount = 0;
  NameKey excluded[kMaxExcludedNames];  // callers whose name or handle has one of these keys
  bool everySpeed = false;  // a statistics line for each speed present, not only the tallied
  bool titleGiven = false;
  String title;  // the board's name in code page 437, in place of the program's title
  bool safeAnsi = false;
  bool jsonEveryCaller = false;  // the JSON has every eligible caller, listed or not
  SpeedLabels labels;            // texts shown in place of these speeds, counted by text
  bool boardStats = false;       // the board's own statistics files, as blocks of the statistics
  // A caller who logs on again at most this many minutes after logging off stays on one row;
  // 0 merges none.
  std::uint16_t mergeMinutes = 0;
};

bool IsExcluded(const CallerRecord& record, const BulletinChoice& choice);
// The same for a name and a handle as stored elsewhere (a node of the board's files).
bool IsExcludedName(std::string_view name, std::string_view handle, const BulletinChoice& choice);
// The title row of every output: the program's title and version, or the board's name
// (control bytes as spaces, cut to the rules' width) centred over the rules, of 76 columns or
// of the 40-column bulletin's 38.
Text<kTitleRowWidth> TitleRow(const BulletinChoice& choice, std::string_view version);

// The one loop over the records, for every output and every choice: each caller the choice
// lists, in file order, tallied and handed to `rows`: the reports' own (ReportRows, when they
// are the only output, in their usual form), or every output in turn (RowSinks). A caller's
// records the choice merges come as one row, in the place of the newest. With `last` or
// `screenRows`, the file is read from its end as far back as the newest rows lie, then forward
// from there (the whole file with `jsonEveryCaller`), keeping only the last rows listed, so a
// file another node appends to meanwhile gives the last N of the records read; of those, the
// newest that fit the screen with the board's blocks (`board`, when given). With
// `jsonEveryCaller`, each eligible caller not listed goes to the rows' UnlistedRow, in file
// order before the rows. Returns what the statistics are written from (with every speed's
// count where the choice wants it, and the labels').
template <typename Rows>
BulletinStatistics ListCallers(CallerFile& file, const BulletinChoice& choice, SpeedTally& tally,
                               Rows& rows, const BoardStats* board = nullptr);
