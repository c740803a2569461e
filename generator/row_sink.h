// What each output of the bulletin is handed, in this order: the heading once, every listed
// caller in file order, the statistics once. Which callers and lines there are is decided
// before (bulletin_choice.h); an output only formats.
#pragma once

#include <string_view>

#include "common/report_colours.h"
#include "generator/caller_file.h"
#include "generator/speed_labels.h"
#include "generator/speed_tally.h"
#include "platform/pc.h"

// How the rows are laid out, in every output that shows the bulletin's lines.
struct RowForm {
  bool narrow = false;   // the bulletin for 40-column terminals
  bool handles = false;  // a caller's handle, where the record has one, in place of the name
  SpeedColumn speedColumn = {};  // the labels of the rows' speeds and the column's width
};

struct BulletinHeading {
  std::string_view titleRow;  // as the reports show it, its centring spaces included
  // As the 80-column bulletin shows it, for what has no columns: the JSON, the page's name.
  std::string_view wideTitleRow = {};
  const ReportColours* colours;
  bool safeAnsi = false;  // the ANSI report homes the cursor and ends with every attribute reset
  RowForm form;
  pc::DateTime madeAt = {};      // the time of the run, for the outputs that tell it
  std::string_view footer = {};  // the sysop's line under the web copy, code page 437
  bool everyCaller = false;      // the JSON has the callers not listed too, each marked
};

// A row comes as the record it shows (a merged row as the merge's record), where the reading
// put it: its bytes are the one form of a row, which each output renders as it shows rows
// (record_row.h has the columns the reports and the web copy show), and nothing is copied for
// it. It holds until Row returns.
struct RowSink {
  virtual void Header(const BulletinHeading& heading) = 0;
  virtual void Row(const CallerRecord& record) = 0;
  // An eligible caller the bulletin does not list (the choice keeps only the newest), in file
  // order among the rows, for an output that lists every eligible caller; only where the
  // heading says `everyCaller`.
  virtual void UnlistedRow(const CallerRecord&) {}
  virtual void Statistics(const BulletinStatistics& statistics) = 0;

 protected:
  ~RowSink() = default;
};

// Several outputs, each handed every row in turn: what the one loop over the records
// (ListCallers) is given when more than the reports are written.
struct RowSinks {
  RowSink* const* sinks;
  int count;
  void Row(const CallerRecord& record) {
    for (int i = 0; i < count; ++i) sinks[i]->Row(record);
  }
  void UnlistedRow(const CallerRecord& record) {
    for (int i = 0; i < count; ++i) sinks[i]->UnlistedRow(record);
  }
};
